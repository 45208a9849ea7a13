/*
 * Builds the Egret parameter window by hand: a tab widget with printing, Bluetooth, Ethernet and
 * Wi-Fi pages whose controls start at fixed design positions and are laid out again for the model
 * and font. EgretSettings holds the item lists, the model's switches, and the read and write.
 * Values pass through an EgretControls snapshot that controls() fills from the widgets and
 * showControls() puts back. The rows_ table and the parallel rowWidgets_ list drive the vertical
 * layout of the printing page. The block is read on the first show only. A Wi-Fi scan runs as a
 * job that a shared cancel flag can end early.
 */
#include "parameters/ui/T_frmParaSet_Egret.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "catalogue/ModelCatalogue.h"
#include "connection/TDevNewPrt.h"
#include "context/AppContext.h"
#include "context/TZarvVar.h"
#include "core/TextFiles.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"
#include "parameters/ui/ItemCombos.h"
#include "parameters/ui/QtRowControl.h"

namespace zarvo {

namespace {

// Design positions of the printing rows (the layout moves them vertically).
constexpr int kLabelX = 12, kLabelW = 172, kControlX = 190, kControlW = 200, kExtraX = 398, kExtraW = 168;
// Design rows start 10 pixels down and step by 32, so the third printing row sits at y = 10 + 2 *
// 32 = 74.
constexpr int kDesignRow = 32, kRowsTop = 10;
// The Bluetooth group: its left and width decide the form's width.
constexpr int kGroupX = 12, kGroupW = 400;
// Address parts are 44 wide with a 6-pixel gap, so the edits of one row start at x 190, 240, 290,
// 340 and so on.
constexpr int kPartW = 44, kPartGap = 6;

std::string textOf(AppContext& ctx, const std::string& key) { return ctx.Text(key); }

// Puts the child `name` of `parent` at (x, y) with width w; the height comes from the widget's
// size hint at that moment, and InitLanguage or LayoutRows adjusts it again once the font is
// known.
template <typename W>
W* place(QWidget* parent, const char* name, int x, int y, int w) {
    W* widget = named<W>(parent, name);
    widget->move(x, y);
    widget->resize(w, widget->sizeHint().height());
    return widget;
}

// Copies each edit's text in order into an array of the same size, which is the form of the
// EgretControls address fields.
template <std::size_t N>
std::array<std::string, N> texts(const std::array<QLineEdit*, N>& edits) {
    std::array<std::string, N> out;
    for (std::size_t i = 0; i < N; ++i) out[i] = edits[i]->text().toStdString();
    return out;
}

// Writes values[i] into edits[i]; both arrays have the same size N, fixed at compile time.
template <std::size_t N>
void setTexts(const std::array<QLineEdit*, N>& edits, const std::array<std::string, N>& values) {
    for (std::size_t i = 0; i < N; ++i) edits[i]->setText(q(values[i]));
}

// An address row of the network pages: a label and N edits.
template <std::size_t N>
void addressRow(QWidget* page, const char* label, const char* prefix, std::array<QLineEdit*, N>& edits, int top) {
    named<QLabel>(page, label)->setGeometry(kLabelX, top, kLabelW, 24);
    for (std::size_t i = 0; i < N; ++i) {
        const std::string name = prefix + std::to_string(i + 1);
        edits[i] =
            place<QLineEdit>(page, name.c_str(), kControlX + static_cast<int>(i) * (kPartW + kPartGap), top, kPartW);
        // Rows of six edits allow two characters per part, every other row three, e.g. each part
        // of a four-edit address row takes up to 3 characters.
        edits[i]->setMaxLength(N == 6 ? 2 : 3);
    }
}

void comboRow(QWidget* page, const char* label, QComboBox*& combo, const char* name, int top) {
    named<QLabel>(page, label)->setGeometry(kLabelX, top, kLabelW, 24);
    combo = place<QComboBox>(page, name, kControlX, top, kControlW);
}

// Unlike the ItemCombos selection, an out-of-range index (such as -1) keeps the current item
// instead of falling back to item 0.
void select(QComboBox* combo, int index) {
    if (index >= 0 && index < combo->count()) combo->setCurrentIndex(index);
}

}  // namespace

T_frmParaSet_Egret::T_frmParaSet_Egret(AppContext& ctx, QWidget* parent)
    : JobDialog(parent),
      ctx_(ctx),
      logic_(std::make_unique<EgretSettings>(
          ctx.globals, CatalogueList(ctx.settings, "Egret_WithBT"),
          [&ctx](const std::string& key) { return ctx.Text(key); },
          [&ctx](const std::string& line) { ctx.DebugLog(line); })),
      rows_([&ctx](const std::string& line) { ctx.DebugLog(line); }),
      scanCancel_(std::make_shared<std::atomic<bool>>(false)),
      scan_(std::make_shared<ScanOutcome>()) {
    setObjectName("T_frmParaSet_Egret");
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The logic is constructed first because the build steps read its items and model. The rows
    // come after the controls because they look widgets up by name. InitLanguage runs last, so the
    // captions and the font reach every control.
    buildControls();
    buildRows();
    InitLanguage();
}

T_frmParaSet_Egret::~T_frmParaSet_Egret() {
    // The cancel flag is set before stopJobs, so a running scan's cancel check already reports
    // true while the jobs are being stopped.
    scanCancel_->store(true);
    stopJobs();
}

// ---- building ---------------------------------------------------------------------------------

void T_frmParaSet_Egret::buildControls() {
    PagecA = named<QTabWidget>(this, "PagecA");
    PagecA->move(0, 0);
    tabsUserParaA = named<QWidget>(PagecA, "tabsUserParaA");
    tabsUserParaB = named<QWidget>(PagecA, "tabsUserParaB");
    tabsUserParaBt = named<QWidget>(PagecA, "tabsUserParaBt");
    gpbEthernetSetting = named<QWidget>(PagecA, "gpbEthernetSetting");
    gpbWIFISetting = named<QWidget>(PagecA, "gpbWIFISetting");
    // Five pages are added; tabsUserParaB is never filled and FormShow hides its tab.
    for (QWidget* page : {tabsUserParaA, tabsUserParaB, tabsUserParaBt, gpbEthernetSetting, gpbWIFISetting})
        PagecA->addTab(page, QString());
    buildPrintingPage();
    buildBluetoothPage();
    buildNetworkPages();
    buildButtons();
}

void T_frmParaSet_Egret::buildPrintingPage() {
    const EgretItems& items = logic_->items();
    const EgretModel& model = logic_->model();
    // Printing parameters: label, control and an extra note per row.
    QWidget* a = tabsUserParaA;
    int y = kRowsTop;
    // Each call places a label and a control on the current y and then moves y down one design
    // row. A note placed beside a row therefore uses y - kDesignRow to land on the row just added.
    auto row = [&](const char* label, auto*& control, const char* name) {
        named<QLabel>(a, label)->setGeometry(kLabelX, y, kLabelW, 24);
        using W = std::remove_pointer_t<std::remove_reference_t<decltype(control)>>;
        control = place<W>(a, name, kControlX, y, kControlW);
        y += kDesignRow;
    };
    row("lblDensity", cmbDensity, "cmbDensity");
    row("lblDetectMode", cmbDetectMode, "cmbDetectMode");
    row("lblPrintSpeed", cmbPrintSpeed, "cmbPrintSpeed");
    row("lblPrintToStop", txtPrintToStop, "txtPrintToStop");
    named<QLabel>(a, "Label16")->setGeometry(kExtraX, y - kDesignRow, kExtraW, 24);
    row("lblReleasePaper", cmbReleasePaper, "cmbReleasePaper");
    txtSupport_ReleasePaper = place<QLineEdit>(a, "txtSupport_ReleasePaper", kExtraX, y - kDesignRow, kExtraW);
    // The tip gets its own line below the release-paper row, wide enough to span the control and
    // extra columns (200 + 168 + 8 = 376 pixels). That line is not made through row(), so y is
    // advanced by hand after it.
    txtTip_ReleasePaper = place<QLineEdit>(a, "txtTip_ReleasePaper", kControlX, y, kControlW + kExtraW + 8);
    y += kDesignRow;
    row("edtlbl_Codepage", cmbCodepage, "cmbCodepage");
    row("lblProtocol", cmbProtocol, "cmbProtocol");
    row("lblLanague", cmbLanague, "cmbLanague");
    row("lblRepeatPrint", cmbRepeatPrint, "cmbRepeatPrint");
    row("lblBoxPosition", cmbBoxPosition, "cmbBoxPosition");
    row("lblBootPositioning", cmbBootPositioning, "cmbBootPositioning");
    row("finetuneHeatingTime", cmbFinetuneHeatingTime, "cmbFinetuneHeatingTime");
    named<QLabel>(a, "finetunerate")->setGeometry(kExtraX, y - kDesignRow, 40, 24);
    row("lblFeedHeight", txtFeedHeight, "txtFeedHeight");
    named<QLabel>(a, "Label2")->setGeometry(kExtraX, y - kDesignRow, kExtraW, 24);
    // Both notes are read-only and frameless on the window colour, so they read like labels while
    // still showing long text.
    for (QLineEdit* note : {txtSupport_ReleasePaper, txtTip_ReleasePaper}) {
        note->setReadOnly(true);
        note->setFrame(false);
        note->setStyleSheet("background: palette(window);");
    }
    for (QLabel* label : a->findChildren<QLabel*>()) label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    FillCombo(cmbDensity, model.densityItems);
    FillCombo(cmbDetectMode, items.detectMode);
    FillCombo(cmbPrintSpeed, model.speedItems);
    FillCombo(cmbReleasePaper, items.antiAdhesive);
    FillCombo(cmbCodepage, items.codepage);
    FillCombo(cmbProtocol, items.commandLanguage);
    FillCombo(cmbLanague, items.displayLanguage);
    FillCombo(cmbRepeatPrint, items.reprint);
    // Both lid combos take the same list: the full positioning items for valued-lid models, the
    // plain ones otherwise.
    if (model.valuedLid) {
        FillCombo(cmbBoxPosition, items.positioning);
        FillCombo(cmbBootPositioning, items.positioning);
    } else {
        FillCombo(cmbBoxPosition, items.plainPositioning);
        FillCombo(cmbBootPositioning, items.plainPositioning);
    }
    FillCombo(cmbFinetuneHeatingTime, items.heat);
}

void T_frmParaSet_Egret::buildBluetoothPage() {
    // Bluetooth page.
    gpbBT = named<QGroupBox>(tabsUserParaBt, "gpbBT");
    gpbBT->setGeometry(kGroupX, kRowsTop, kGroupW, 130);
    named<QLabel>(gpbBT, "lblBTName")->setGeometry(12, 28, 120, 24);
    txtBTName = place<QLineEdit>(gpbBT, "txtBTName", 136, 28, 150);
    txtBTName->setMaxLength(10);
    named<QLabel>(gpbBT, "lblBTNameLen")->setGeometry(292, 28, 100, 24);
    named<QLabel>(gpbBT, "lblBTPWD")->setGeometry(12, 62, 120, 24);
    txtBTPWD = place<QLineEdit>(gpbBT, "txtBTPWD", 136, 62, 150);
    txtBTPWD->setMaxLength(4);
    MaskSecret(txtBTPWD);
    named<QLabel>(gpbBT, "lblBTPWDLen")->setGeometry(292, 62, 100, 24);
    chkSimplePairing = named<QCheckBox>(gpbBT, "chkSimplePairing");
    chkSimplePairing->setGeometry(12, 96, 370, 24);
}

void T_frmParaSet_Egret::buildNetworkPages() {
    const EgretItems& items = logic_->items();
    // Ethernet page.
    QWidget* e = gpbEthernetSetting;
    comboRow(e, "lblNetSwitch", cmbNetSwitch, "cmbNetSwitch", kRowsTop);
    comboRow(e, "lblDHCP", cmbDHCP, "cmbDHCP", kRowsTop + 34);
    addressRow(e, "lblIPAddress", "txtIP", txtIP, kRowsTop + 68);
    addressRow(e, "lblSubnet", "txtSubnet", txtSubnet, kRowsTop + 102);
    addressRow(e, "lblDefautGateway", "txtGateway", txtGateway, kRowsTop + 136);
    addressRow(e, "lblMac", "txtMac", txtMac, kRowsTop + 170);
    // The MAC parts only show values from the printer; they are also left out of the key filter
    // and of settling.
    for (QLineEdit* m : txtMac) m->setReadOnly(true);
    FillCombo(cmbNetSwitch, items.offOn);
    FillCombo(cmbDHCP, items.dhcp);

    // Wi-Fi page.
    QWidget* w = gpbWIFISetting;
    comboRow(w, "lblWSwitch", cmbWSwitch, "cmbWSwitch", kRowsTop);
    comboRow(w, "lblWiifiMode", cmbWifiMode, "cmbWifiMode", kRowsTop + 32);
    comboRow(w, "lblWName", cmbWifiSTA_WifiName, "cmbWifiSTA_WifiName", kRowsTop + 64);
    // The network name combo is editable, so a name a scan did not find can be typed; controls()
    // therefore reads its text, not an index.
    cmbWifiSTA_WifiName->setEditable(true);
    btnWifiSTA_WifiName_Scan = named<QPushButton>(w, "btnWifiSTA_WifiName_Scan");
    // The scan button is 2 pixels taller than the combo it sits beside.
    btnWifiSTA_WifiName_Scan->setGeometry(kExtraX, kRowsTop + 65, 120, cmbWifiSTA_WifiName->height() + 2);
    named<QLabel>(w, "lblWPWD")->setGeometry(kLabelX, kRowsTop + 96, kLabelW, 24);
    txtWPWD = place<QLineEdit>(w, "txtWPWD", kControlX, kRowsTop + 96, kControlW);
    MaskSecret(txtWPWD);
    comboRow(w, "lblWifiAP_PwdNeeded", cmbWifiAP_PwdNeeded, "cmbWifiAP_PwdNeeded", kRowsTop + 128);
    comboRow(w, "lblWDHCP", cmbWifiDhcp, "cmbWifiDhcp", kRowsTop + 160);
    addressRow(w, "lblWIP", "txtWIP", txtWIP, kRowsTop + 192);
    addressRow(w, "lblWSN", "txtWSN", txtWSN, kRowsTop + 224);
    addressRow(w, "lblWGate", "txtWGate", txtWGate, kRowsTop + 256);
    addressRow(w, "lblWMAC", "txtWMAC", txtWMAC, kRowsTop + 288);
    for (QLineEdit* m : txtWMAC) m->setReadOnly(true);
    named<QLabel>(w, "lblWifiVersion")->setGeometry(kLabelX, kRowsTop + 320, kLabelW, 24);
    txtWifiVersion = named<QLabel>(w, "txtWifiVersion");
    txtWifiVersion->setGeometry(kControlX, kRowsTop + 320, kControlW + kExtraW, 24);
    FillCombo(cmbWSwitch, items.offOn);
    FillCombo(cmbWifiMode, items.wifiMode);
    FillCombo(cmbWifiDhcp, items.offOn);
    FillCombo(cmbWifiAP_PwdNeeded, items.apPassword);
    for (QWidget* page : {e, w})
        for (QLabel* label : page->findChildren<QLabel*>()) label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void T_frmParaSet_Egret::buildButtons() {
    // Button bar.
    pnlTool = named<QWidget>(this, "pnlTool");
    btnSet = named<QPushButton>(pnlTool, "btnSet");
    btnClose = named<QPushButton>(pnlTool, "btnClose");
    // Design size: the bar is 12 * 2 + 400 + 150 = 574 wide at y 460, and the pages take 454
    // pixels above it. Outside debug mode LayoutRows replaces both.
    pnlTool->setGeometry(0, 460, kGroupX * 2 + kGroupW + 150, 40);
    PagecA->resize(pnlTool->width(), 454);

    // Numeric edits take digits and '-' only; some are settled on leaving.
    std::vector<QLineEdit*> numeric = {txtPrintToStop, txtFeedHeight};
    // The Ethernet and Wi-Fi address parts join the two printing edits in the key filter.
    for (auto* group : {&txtIP, &txtSubnet, &txtGateway, &txtWIP, &txtWSN, &txtWGate})
        numeric.insert(numeric.end(), group->begin(), group->end());
    for (QLineEdit* edit : numeric) edit->installEventFilter(this);
    // On leaving an edit, clamped edits are corrected by EgretSettings::CheckValue within [low,
    // high]. Unclamped ones only turn a blank text into "0": "  " becomes "0", while "300" stays
    // as typed.
    auto settle = [this](QLineEdit* edit, int low, int high, bool clamp) {
        connect(edit, &QLineEdit::editingFinished, this, [edit, low, high, clamp] {
            const std::string text = edit->text().toStdString();
            edit->setText(
                q(clamp ? EgretSettings::CheckValue(text, low, high) : (trim(text).empty() ? std::string("0") : text)));
        });
    };
    settle(txtPrintToStop, EgretSettings::kStopLow, EgretSettings::kStopHigh, true);
    settle(txtFeedHeight, EgretSettings::kFeedLow, EgretSettings::kFeedHigh, true);
    // Only the Ethernet address parts are settled; the Wi-Fi parts keep what is typed.
    for (auto* group : {&txtIP, &txtSubnet, &txtGateway})
        for (QLineEdit* edit : *group) settle(edit, 0, 0, false);

    connect(btnSet, &QPushButton::clicked, this, &T_frmParaSet_Egret::btnSetClick);
    connect(btnClose, &QPushButton::clicked, this, &T_frmParaSet_Egret::reject);
    connect(btnWifiSTA_WifiName_Scan, &QPushButton::clicked, this, &T_frmParaSet_Egret::btnWifiSTA_WifiName_ScanClick);
    auto onChange = [this](QComboBox* combo, void (T_frmParaSet_Egret::*handler)()) {
        connect(combo, &QComboBox::currentIndexChanged, this, handler);
    };
    // showControls also calls these handlers directly, because selecting the index that is already
    // current emits no change signal.
    onChange(cmbDHCP, &T_frmParaSet_Egret::cmbDHCPChange);
    onChange(cmbWifiDhcp, &T_frmParaSet_Egret::cmbWifiDhcpChange);
    onChange(cmbWifiMode, &T_frmParaSet_Egret::cmbWifiModeChange);
    onChange(cmbProtocol, &T_frmParaSet_Egret::cmbProtocolChange);
    onChange(cmbDetectMode, &T_frmParaSet_Egret::cmbDetectModeChange);
    onChange(cmbReleasePaper, &T_frmParaSet_Egret::cmbReleasePaperChange);
}

// The rows of the printing page, in display order, switched on or off by
// the model.
void T_frmParaSet_Egret::buildRows() {
    const EgretModel& m = logic_->model();
    auto w = [this](const char* name) { return tabsUserParaA->findChild<QWidget*>(name); };
    auto add = [&](const char* rowName, std::initializer_list<const char*> names, bool on) -> TObj_Ult_PrtPara& {
        // AddRow and the push onto rowWidgets_ must stay paired, since LayoutRows takes the
        // widgets of row i from rowWidgets_[i].
        TObj_Ult_PrtPara& row = rows_.AddRow(rowName, 0);
        rowWidgets_.emplace_back();
        for (const char* n : names) {
            row.AddControl(QtRowControl::of(w(n)));
            rowWidgets_.back().push_back(w(n));
        }
        row.visible = on;
        return row;
    };
    auto hide = [&](std::initializer_list<const char*> names) {
        for (const char* n : names) w(n)->hide();
    };
    add("Density", {"lblDensity", "cmbDensity"}, true);
    add("DetectMode", {"lblDetectMode", "cmbDetectMode"}, true);
    // A row the model lacks is hidden and never added, so it takes no space and can never be shown
    // again. A row added with on = false stays in the table, and the code page row can be switched
    // on later.
    if (m.noSpeed) hide({"lblPrintSpeed", "cmbPrintSpeed"});
    else add("PrintSpeed", {"lblPrintSpeed", "cmbPrintSpeed"}, true);
    add("PrintToStop", {"lblPrintToStop", "txtPrintToStop", "Label16"}, true);
    if (m.noAntiAdhesive) {
        hide({"lblReleasePaper", "cmbReleasePaper", "txtTip_ReleasePaper", "txtSupport_ReleasePaper"});
    } else {
        add("ReleasePaper", {"lblReleasePaper", "cmbReleasePaper", "txtSupport_ReleasePaper"}, true);
        add("ReleasePaperTip", {"txtTip_ReleasePaper"}, true);
    }
    if (m.noCodepage) hide({"edtlbl_Codepage", "cmbCodepage"});
    else codepageRow_ = &add("Codepage", {"edtlbl_Codepage", "cmbCodepage"}, m.codepageOn);
    add("Protocol", {"lblProtocol", "cmbProtocol"}, m.commandLanguage);
    add("Lanague", {"lblLanague", "cmbLanague"}, m.displayLanguage);
    add("RepeatPrint", {"lblRepeatPrint", "cmbRepeatPrint"}, m.reprint);
    add("BoxPosition", {"lblBoxPosition", "cmbBoxPosition"}, m.lid);
    add("BootPositioning", {"lblBootPositioning", "cmbBootPositioning"}, m.valuedLid);
    add("FinetuneHeatingTime", {"finetuneHeatingTime", "finetunerate", "cmbFinetuneHeatingTime"}, m.heat);
    add("FeedHeight", {"lblFeedHeight", "txtFeedHeight", "Label2"}, m.feedHeight);
    // Rows switched off keep their controls hidden in debug mode too.
    for (const auto& r : rows_.rows())
        if (!r->visible)
            for (const auto& c : r->controls()) c->setVisible(false);
}

void T_frmParaSet_Egret::InitLanguage() {
    setWindowTitle(q(textOf(ctx_, "_ParaSet")));
    for (const EgretCaption& c : EgretCaptions()) {
        const QString text = q(textOf(ctx_, c.key));
        QWidget* widget = findChild<QWidget*>(c.component);
        // Captions naming a component this form lacks are skipped.
        if (!widget) continue;
        // Pages are QWidgets too, so the tab test comes first: a caption naming a page sets its
        // tab text.
        if (const int tab = PagecA->indexOf(widget); tab >= 0) PagecA->setTabText(tab, text);
        else if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(text);
    }
    findChild<QLabel*>("edtlbl_Codepage")
        ->setText(q(textOf(ctx_, "Lang_All_00210218_11") + textOf(ctx_, "Lang_All_00010002_11")));
    findChild<QLabel*>("Label16")->setText("(-10~10)mm");
    findChild<QLabel*>("Label2")->setText("(0~2000)mm");
    findChild<QLabel*>("finetunerate")->setText(" %");
    // The release-paper combo can be changed only when the model supports the setting. Otherwise a
    // note is shown beside it, except on models that lack the row altogether.
    const bool supported = logic_->model().antiAdhesive;
    txtSupport_ReleasePaper->setText(q(textOf(ctx_, supported ? "Lang_Pos_00010004_11" : "Lang_Pos_00010003_11")));
    txtSupport_ReleasePaper->setVisible(!supported && !logic_->model().noAntiAdhesive);
    cmbReleasePaper->setEnabled(supported);
    // The tip stays empty until a read selects a value and cmbReleasePaperChange fills it.
    txtTip_ReleasePaper->clear();
    // The font is applied before the heights below are taken, so the size hints reflect it.
    ApplyLanguageFont(this, ctx_.localisation.font());
    // The network pages keep their design rows; their controls take the height of the font.
    // Labels sized to their text by the font keep the height of their row,
    // so that they stay centred beside their controls.
    const int rowHeight = cmbWSwitch->sizeHint().height();
    // Edits and combos take their own hint height, and labels take the combo height, so a caption
    // stays vertically centred beside its control.
    for (QWidget* page : {tabsUserParaBt, gpbEthernetSetting, gpbWIFISetting})
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget))
                widget->resize(widget->width(), widget->sizeHint().height());
            else if (qobject_cast<QLabel*>(widget)) widget->resize(widget->width(), rowHeight);
        }
    txtWifiVersion->resize(kControlW + kExtraW, rowHeight);
}

// Places the rows with their heights in the current font, then sizes the
// form; in debug mode the design positions stay.
void T_frmParaSet_Egret::LayoutRows() {
    if (ctx_.IsDebugMode()) return;
    // A row's height is the tallest size hint among its widgets, and every widget in the row is
    // stretched to it, e.g. a 22-pixel label beside a 26-pixel combo both become 26.
    for (std::size_t i = 0; i < rows_.rows().size(); ++i) {
        int height = 0;
        for (QWidget* widget : rowWidgets_[i]) height = std::max(height, widget->sizeHint().height());
        rows_.rows()[i]->height = height;
        for (QWidget* widget : rowWidgets_[i]) widget->resize(widget->width(), height);
    }
    // The rows are stacked from the Bluetooth group's top, which is kRowsTop in the design; the
    // returned bottom feeds the sizing.
    const int bottom = rows_.Layout(gpbBT->y());
    // The note stays hidden inside its row when the model supports the time.
    txtSupport_ReleasePaper->setVisible(!logic_->model().antiAdhesive && !logic_->model().noAntiAdhesive);
    // 25 pixels for the tab strip, or the strip's own height when the font makes it taller.
    const int strip = std::max(0, PagecA->tabBar()->sizeHint().height() + 4 - 25);
    // Only pages whose tabs are visible count, so FormShow must set tab visibility before calling
    // here. E.g. a page whose lowest child ends at 329 needs 330 + 10 + 25 = 365 pixels plus the
    // strip.
    int pagesNeed = 0;
    for (QWidget* page : {tabsUserParaBt, gpbEthernetSetting, gpbWIFISetting})
        if (PagecA->isTabVisible(PagecA->indexOf(page)))
            pagesNeed = std::max(pagesNeed, page->childrenRect().bottom() + 1 + kRowsTop + 25 + strip);
    const EgretFormSize size = EgretSizing(logic_->model(), bottom + strip, gpbBT->x(), gpbBT->width(), PagecA->y(),
                                           pnlTool->height(), pagesNeed);
    PagecA->resize(size.pageWidth, size.pageHeight);
    pnlTool->setGeometry(0, size.toolTop, size.clientWidth, pnlTool->height());
    // The buttons are right-aligned and centred in the bar. With a client width of 574, Close sits
    // at x 472 and Set at 372; a 26-pixel button hint gives a top of (40 - 26) / 2 = 7.
    const int buttonW = 90, buttonH = btnSet->sizeHint().height();
    btnClose->setGeometry(size.clientWidth - buttonW - 12, (pnlTool->height() - buttonH) / 2, buttonW, buttonH);
    btnSet->setGeometry(btnClose->x() - buttonW - 10, btnClose->y(), buttonW, buttonH);
    // The window cannot be resized, since its sizes were computed for the current model and font.
    setFixedSize(size.clientWidth, size.clientHeight);
}

// ---- events ----------------------------------------------------------------------------------

void T_frmParaSet_Egret::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows neither lay out again nor read again.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void T_frmParaSet_Egret::FormShow() {
    raise();
    activateWindow();
    const EgretModel& m = logic_->model();
    PagecA->setCurrentIndex(0);
    // tabsUserParaB is always hidden; the other tabs follow the model's switches.
    PagecA->setTabVisible(PagecA->indexOf(tabsUserParaB), false);
    PagecA->setTabVisible(PagecA->indexOf(gpbEthernetSetting), m.ethernet);
    PagecA->setTabVisible(PagecA->indexOf(gpbWIFISetting), m.wifi);
    PagecA->setTabVisible(PagecA->indexOf(tabsUserParaBt), m.bluetooth);
    for (const char* name : {"btnWifiSTA_WifiName_Scan", "lblWifiVersion", "txtWifiVersion"})
        gpbWIFISetting->findChild<QWidget*>(name)->setVisible(m.wifiScan);
    // The layout must follow the tab visibility above, which it counts.
    LayoutRows();
    // The speed list is replaced only when the logic returns one. It is filled before the read so
    // that the read's speed index refers to this list.
    if (auto items = logic_->SpeedItems(ctx_.keyValue)) FillCombo(cmbPrintSpeed, *items);
    ReadParam();
}

void T_frmParaSet_Egret::ReadParam() {
    // The current controls go into the read, and the same snapshot is then shown.
    EgretControls c = controls();
    const EgretSettings::Outcome out = logic_->Read(ctx_.keyValue, c);
    showControls(c);
    // The tip is set here because showControls blocks the change handler while it selects the
    // release-paper value.
    if (out.antiAdhesiveRead) cmbReleasePaperChange();
    showMessages(out.messages);
    // Without the printer's values a Set would write the form's design values.
    if (out.failed || out.openFailed) btnSet->setEnabled(false);
}

void T_frmParaSet_Egret::btnSetClick() {
    // The values are taken fresh from the controls. The messages are shown before the window
    // closes, and it closes only when the outcome asks for it.
    const EgretSettings::Outcome out = logic_->Set(ctx_.keyValue, controls());
    showMessages(out.messages);
    if (out.close) finish(QDialog::Accepted);
}

void T_frmParaSet_Egret::reject() {
    // btnClose is connected here; the scan is told to stop before the base class handles the
    // rejection.
    scanCancel_->store(true);
    JobDialog::reject();
}

// Closing ends a running scan early; the window closes once it has ended.
void T_frmParaSet_Egret::closeEvent(QCloseEvent* event) {
    scanCancel_->store(true);
    JobDialog::closeEvent(event);
}

bool T_frmParaSet_Egret::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // A printable character that CheckImportNumber refuses is swallowed. Keys with empty or
        // non-printable text, such as Backspace or the arrows, pass through.
        if (!text.isEmpty() && text.at(0).isPrint() && !EgretSettings::CheckImportNumber(text.at(0).unicode()))
            return true;
    }
    return JobDialog::eventFilter(watched, event);
}

void T_frmParaSet_Egret::showMessages(const std::vector<FormMessage>& messages) {
    for (const FormMessage& m : messages) {
        // Info messages go to MsgInfo; any other kind is shown as an error.
        if (m.kind == FormMessage::Kind::Info) ctx_.MsgInfo(m.text);
        else ctx_.MsgError(m.text);
    }
}

// ---- the Wi-Fi scan ------------------------------------------------------------------------

void T_frmParaSet_Egret::btnWifiSTA_WifiName_ScanClick() {
    // The shared printer holder is used when present. Otherwise the window makes its own holder
    // and keeps it in ownHolder_, so it outlives the job that uses it.
    TDevNewPrt* holder = ctx_.zarvVar ? &ctx_.zarvVar->devNewPrt : nullptr;
    if (!holder) {
        ownHolder_ = std::make_unique<TDevNewPrt>(ctx_.printerChannel);
        ownHolder_->portSetting = ctx_.printerChannel.portSetting;
        holder = ownHolder_.get();
    }
    // The flag is cleared so that a scan after an earlier cancel does not stop at once.
    scanCancel_->store(false);
    const bool debug = ctx_.IsDebugMode();
    auto text = [&ctx = ctx_](const std::string& key) { return ctx.Text(key); };
    // The job holds the cancel flag and the outcome through shared pointers and writes its result
    // into scan_, which jobEnded reads.
    const bool started = startJob("wifi_scan", [this, holder, debug, text, cancel = scanCancel_, out = scan_] {
        DevNewPrtScanPort port(*holder);
        *out = RunWifiScan(
            port, ctx_.clock, text, debug, [holder] { return holder->lastResult; },
            [cancel] { return cancel->load(); });
    });
    // When the job does not start, the button and the cursors are left as they were.
    if (!started) return;
    btnWifiSTA_WifiName_Scan->setEnabled(false);
    setCursor(Qt::WaitCursor);
    btnWifiSTA_WifiName_Scan->setCursor(Qt::WaitCursor);
}

// The button and the cursors are restored first, so they are back even when the window is closing.
void T_frmParaSet_Egret::jobEnded(const JobEnding&) {
    btnWifiSTA_WifiName_Scan->setEnabled(true);
    unsetCursor();
    btnWifiSTA_WifiName_Scan->unsetCursor();
    if (closeIfAsked()) return;
    showMessages(scan_->messages);
    // Without a reply only the scan's messages are shown, and the name list is kept.
    if (!scan_->reply) return;
    const std::vector<std::string> networks = ParseScanReply(*scan_->reply);
    // The typed name is passed so ApplyScan can keep it selected; a negative result leaves no item
    // selected.
    const ScanResult result = ApplyScan(networks, cmbWifiSTA_WifiName->currentText().toStdString());
    FillCombo(cmbWifiSTA_WifiName, result.items);
    if (result.selected >= 0) cmbWifiSTA_WifiName->setCurrentIndex(result.selected);
    else cmbWifiSTA_WifiName->setCurrentIndex(-1);
}

// ---- change handlers -----------------------------------------------------------------------

void T_frmParaSet_Egret::cmbDHCPChange() {
    // Index 0 disables all three Ethernet address groups; any other index enables them.
    const bool manual = cmbDHCP->currentIndex() != 0;
    for (auto* group : {&txtIP, &txtSubnet, &txtGateway})
        for (QLineEdit* edit : *group) edit->setEnabled(manual);
}

void T_frmParaSet_Egret::cmbWifiDhcpChange() {
    // The Wi-Fi choice depends on the item text "OFF", not on its index.
    const bool manual = cmbWifiDhcp->currentText() == "OFF";
    for (auto* group : {&txtWIP, &txtWSN, &txtWGate})
        for (QLineEdit* edit : *group) edit->setEnabled(manual);
}

void T_frmParaSet_Egret::cmbWifiModeChange() {
    // The scan button is shown only in "STA" mode, and only on models that scan at all.
    if (logic_->model().wifiScan) btnWifiSTA_WifiName_Scan->setVisible(cmbWifiMode->currentText() == "STA");
}

// The code page row follows the command language; a row switched after the
// first layout lays the page out again.
void T_frmParaSet_Egret::cmbProtocolChange() {
    if (!codepageRow_) return;
    const bool on = logic_->CodepageRowShown(cmbProtocol->currentIndex());
    // An unchanged state returns here, so no second layout is done.
    if (codepageRow_->visible == on) return;
    codepageRow_->visible = on;
    LayoutRows();
    // In debug mode LayoutRows returns at once, so the row's controls are shown or hidden
    // directly.
    if (ctx_.IsDebugMode())
        for (const auto& c : codepageRow_->controls()) c->setVisible(on);
}

void T_frmParaSet_Egret::cmbDetectModeChange() {
    // A negative result leaves the command language as it is.
    const int protocol = logic_->ProtocolForPaper(cmbDetectMode->currentIndex());
    if (protocol >= 0) cmbProtocol->setCurrentIndex(protocol);
}

void T_frmParaSet_Egret::cmbReleasePaperChange() {
    // releasePaperFlag_ is false while showControls selects the value, so the tip is not computed
    // during a load.
    if (releasePaperFlag_) txtTip_ReleasePaper->setText(q(logic_->AntiAdhesiveTip(cmbReleasePaper->currentIndex())));
}

// ---- controls ↔ values ----------------------------------------------------------------------

EgretControls T_frmParaSet_Egret::controls() const {
    // Empty combos report index -1; the network name is taken as text.
    EgretControls c;
    auto s = [](const QLineEdit* e) { return e->text().toStdString(); };
    c.btName = s(txtBTName);
    c.btPassword = s(txtBTPWD);
    c.simplePairing = chkSimplePairing->isChecked();
    c.detectMode = cmbDetectMode->currentIndex();
    c.boxPosition = cmbBoxPosition->currentIndex();
    c.bootPositioning = cmbBootPositioning->currentIndex();
    c.density = cmbDensity->currentIndex();
    c.protocol = cmbProtocol->currentIndex();
    c.speed = cmbPrintSpeed->currentIndex();
    c.heat = cmbFinetuneHeatingTime->currentIndex();
    c.wifiSwitch = cmbWSwitch->currentIndex();
    c.wifiMode = cmbWifiMode->currentIndex();
    c.wifiDhcp = cmbWifiDhcp->currentIndex();
    c.wifiApPassword = cmbWifiAP_PwdNeeded->currentIndex();
    c.wifiName = cmbWifiSTA_WifiName->currentText().toStdString();
    c.wifiPassword = s(txtWPWD);
    c.wifiVersion = txtWifiVersion->text().toStdString();
    c.wifiIp = texts(txtWIP);
    c.wifiMask = texts(txtWSN);
    c.wifiGateway = texts(txtWGate);
    c.wifiMac = texts(txtWMAC);
    c.displayLanguage = cmbLanague->currentIndex();
    c.reprint = cmbRepeatPrint->currentIndex();
    c.netSwitch = cmbNetSwitch->currentIndex();
    c.dhcp = cmbDHCP->currentIndex();
    c.ip = texts(txtIP);
    c.mask = texts(txtSubnet);
    c.gateway = texts(txtGateway);
    c.mac = texts(txtMac);
    c.stopPosition = s(txtPrintToStop);
    c.feedHeight = s(txtFeedHeight);
    c.releasePaper = cmbReleasePaper->currentIndex();
    c.codepage = cmbCodepage->currentIndex();
    return c;
}

void T_frmParaSet_Egret::showControls(const EgretControls& c) {
    txtBTName->setText(q(c.btName));
    txtBTPWD->setText(q(c.btPassword));
    chkSimplePairing->setChecked(c.simplePairing);
    select(cmbDetectMode, c.detectMode);
    select(cmbBoxPosition, c.boxPosition);
    select(cmbBootPositioning, c.bootPositioning);
    select(cmbDensity, c.density);
    select(cmbProtocol, c.protocol);
    select(cmbPrintSpeed, c.speed);
    select(cmbFinetuneHeatingTime, c.heat);
    select(cmbWSwitch, c.wifiSwitch);
    select(cmbWifiMode, c.wifiMode);
    select(cmbWifiDhcp, c.wifiDhcp);
    select(cmbWifiAP_PwdNeeded, c.wifiApPassword);
    cmbWifiSTA_WifiName->setEditText(q(c.wifiName));
    txtWPWD->setText(q(c.wifiPassword));
    txtWifiVersion->setText(q(c.wifiVersion));
    setTexts(txtWIP, c.wifiIp);
    setTexts(txtWSN, c.wifiMask);
    setTexts(txtWGate, c.wifiGateway);
    setTexts(txtWMAC, c.wifiMac);
    select(cmbLanague, c.displayLanguage);
    select(cmbRepeatPrint, c.reprint);
    select(cmbNetSwitch, c.netSwitch);
    select(cmbDHCP, c.dhcp);
    setTexts(txtIP, c.ip);
    setTexts(txtSubnet, c.mask);
    setTexts(txtGateway, c.gateway);
    setTexts(txtMac, c.mac);
    txtPrintToStop->setText(q(c.stopPosition));
    txtFeedHeight->setText(q(c.feedHeight));
    // This blocks cmbReleasePaperChange during the select; ReadParam fills the tip afterwards when
    // the read supplied the value.
    releasePaperFlag_ = false;
    select(cmbReleasePaper, c.releasePaper);
    releasePaperFlag_ = true;
    select(cmbCodepage, c.codepage);
    // The enabling handlers run explicitly, because select emits no signal when the index is
    // unchanged or out of range.
    cmbDHCPChange();
    cmbWifiDhcpChange();
    cmbWifiModeChange();
    // This can switch the code page row and lay the printing page out again.
    cmbProtocolChange();
}

}  // namespace zarvo
