/*
 * Builds the Kestrel and Plover key-value parameter forms as one dialog. FormCreate lays out the
 * tab pages from named widgets and registers each one in widgets_, and by kind in combos_, edits_
 * and radios_; InitLanguage, applyVisibility, showControls and takeControls all look controls up
 * by those names. KestrelSettings in logic_ holds the model and the control values: showControls
 * copies them into the widgets, and takeControls copies the widgets back before each logic call
 * that needs them. The first show localises the form, measures the release-paper row and sizes the
 * window, then tmA starts the read. Printer reads and writes run one at a time as jobs sharing
 * logic_ and outcome_, and jobEnded shows the result.
 */
#include "parameters/ui/T_frmParaSet_Kestrel.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/CatalogueKeys.h"
#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"
#include "parameters/FormInputs.h"
#include "parameters/ui/ItemCombos.h"
#include "parameters/ui/QtRowControl.h"
#include "parameters/ui/T_frmSnapshots.h"
#include "printers/ui/TIPInputHelper.h"
#include "protocol/ChannelTransport.h"

namespace zarvo {

namespace {

// Design geometry: the page control's place, the buttons' size and gap, and
// the design size kept in debug mode.
constexpr int kMargin = 8;
// Buttons are a fixed 88 pixels wide and 8 apart, so layOut can place them arithmetically.
constexpr int kButtonWidth = 88;
constexpr int kButtonGap = 8;
// In debug mode the window stays 700 × 620 and the page control gets 684 × 530 (620 - 90).
constexpr int kDesignWidth = 700;
constexpr int kDesignHeight = 620;
// The release-paper combo has a fixed width, so the tip beside it starts at a predictable x.
constexpr int kReleaseComboWidth = 140;
// The captions of labels and groups: this prefix and the component name.
constexpr const char* kCaptionKeyPrefix =
    "FormParaSet"
    "_Kestrel_";

// Lets through only the characters a key filter accepts (control keys always).
class KeyFilter : public QObject {
public:
    // accept_ is a per-character test taken from KestrelSettings.
    KeyFilter(QObject* parent, bool (*accept)(char32_t)) : QObject(parent), accept_(accept) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses are filtered; every other event goes to the base handler.
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Keys without text, such as arrows and modifiers, and the editing keys go through so the
        // field can still be edited.
        if (typed.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab)
            return false;
        // If any typed character fails the test, the whole key press is swallowed (true stops it).
        for (const QChar c : typed)
            if (!accept_(c.unicode())) return true;
        return false;
    }

private:
    bool (*accept_)(char32_t);
};

}  // namespace

T_frmParaSet_Kestrel::T_frmParaSet_Kestrel(AppContext& ctx, QWidget* parent)
    : T_frmParaSet_Kestrel(ctx, parent, KeyValueFormVariant::Kestrel, "T_frmParaSet_Kestrel") {}

// logic_ and outcome_ are shared pointers, so each job lambda holds its own reference to them.
T_frmParaSet_Kestrel::T_frmParaSet_Kestrel(AppContext& ctx, QWidget* parent, KeyValueFormVariant variant,
                                           const char* name)
    : JobDialog(parent),
      ctx_(ctx),
      variant_(variant),
      logic_(std::make_shared<KestrelSettings>(
          ctx.globals, KestrelInputsOf(ctx), [&ctx](const std::string& key) { return ctx.Text(key); }, variant)),
      outcome_(std::make_shared<KestrelSettings::Outcome>()),
      rows_([&ctx](const std::string& line) { ctx.DebugLog(line); }) {
    // The object name also names the jobs, since runJob passes it to startJob.
    setObjectName(name);
    setModal(true);
    // FormCreate fills combos and radio groups from logic_, so logic_ must be built first.
    FormCreate();
}

// Job lambdas capture this, so stopJobs is called before the members are destroyed.
T_frmParaSet_Kestrel::~T_frmParaSet_Kestrel() { stopJobs(); }

// Plover is the same form, built with the Plover variant and its own object name.
T_frmParaSet_Plover::T_frmParaSet_Plover(AppContext& ctx, QWidget* parent)
    : T_frmParaSet_Kestrel(ctx, parent, KeyValueFormVariant::Plover, "T_frmParaSet_Plover") {}

std::string T_frmParaSet_Kestrel::text(const std::string& key, const char* fallback) const {
    // An empty translation falls back to the given text.
    const std::string shown = ctx_.Text(key);
    return shown.empty() ? std::string(fallback) : shown;
}

// ---- building ------------------------------------------------------------------------------------

QLabel* T_frmParaSet_Kestrel::label(QWidget* parent, const char* name) {
    // Registered by name for later lookups; a second widget with the same name would replace the
    // first entry.
    auto* l = named<QLabel>(parent, name);
    widgets_[name] = l;
    return l;
}

QComboBox* T_frmParaSet_Kestrel::combo(QWidget* parent, const char* name) {
    auto* c = named<QComboBox>(parent, name);
    c->setEditable(false);
    c->setMinimumWidth(120);
    // Items come from the logic's choice of the same name, so every combo name needs a matching
    // choice.
    FillCombo(c, logic_->controls().choice(name).items);
    combos_[name] = c;
    widgets_[name] = c;
    return c;
}

QLineEdit* T_frmParaSet_Kestrel::edit(QWidget* parent, const char* name, int maxLength) {
    auto* e = named<QLineEdit>(parent, name);
    // maxLength caps how many characters can be typed.
    e->setMaxLength(maxLength);
    edits_[name] = e;
    widgets_[name] = e;
    return e;
}

// A radio group: a group box with one radio button per item of the logic's list.
QGroupBox* T_frmParaSet_Kestrel::radioGroup(QWidget* parent, const char* name) {
    auto* box = named<QGroupBox>(parent, name);
    auto* buttons = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    // Button ids are the item positions 0..n-1, matching choice.index in showControls and
    // takeControls.
    int id = 0;
    for (const std::string& item : logic_->controls().choice(name).items) {
        auto* radio = new QRadioButton(q(item), box);
        // Each radio is named after its group and position, e.g. g5_0, g5_1.
        radio->setObjectName(QString("%1_%2").arg(name).arg(id));
        buttons->addButton(radio, id++);
        layout->addWidget(radio);
    }
    radios_[name] = buttons;
    widgets_[name] = box;
    return box;
}

void T_frmParaSet_Kestrel::FormCreate() {
    // Pages are added in build order: printing, Bluetooth, Ethernet, serial, ZPL and release
    // paper; later code finds tabs by page widget, not by index.
    pagecA = named<QTabWidget>(this, "pagecA");
    pagecA->move(kMargin, kMargin);
    buildPrintingPage();
    buildBluetoothPage();
    buildNetworkPages();
    buildUserParaBPage();
    buildButtons();
    // The status bar is in no layout; layOut places it by hand at the bottom.
    StatusBar1 = named<QStatusBar>(this, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // Single-shot 10 ms timer; FormShow starts it so the read begins once the show event has
    // returned.
    tmA = named<QTimer>(this, "tmA");
    tmA->setSingleShot(true);
    tmA->setInterval(10);
    connect(tmA, &QTimer::timeout, this, &T_frmParaSet_Kestrel::tmATimer);
    // After a read, jobEnded starts this timer and the status text is cleared 5 seconds later.
    tmClear = named<QTimer>(this, "tmClear");
    tmClear->setSingleShot(true);
    tmClear->setInterval(5000);
    connect(tmClear, &QTimer::timeout, this, [this] { StatusBar1->clearMessage(); });
    // Visibility and values come from the logic's initial state until the first read completes.
    applyVisibility();
    showControls();
}

void T_frmParaSet_Kestrel::buildPrintingPage() {
    auto* page = named<QWidget>(pagecA, "tabsUserParaA");
    widgets_["tabsUserParaA"] = page;
    pagecA->addTab(page, QString());
    auto* grid = new QGridLayout;
    int row = 0;
    auto pair = [&](const char* lbl, QWidget* control, QWidget* extra = nullptr) {
        grid->addWidget(label(page, lbl), row, 0);
        grid->addWidget(control, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    auto* protocol = combo(page, "cmbProtocol");
    // activated fires only on a user's choice, not on setCurrentIndex, so showControls does not
    // re-enter these handlers.
    connect(protocol, QOverload<int>::of(&QComboBox::activated), this, &T_frmParaSet_Kestrel::cmbProtocolChange);
    pair("lblProtocol", protocol);
    auto* language = named<QGroupBox>(page, "gpbLanguage");
    widgets_["gpbLanguage"] = language;
    (new QVBoxLayout(language))->addWidget(combo(language, "cmbCodepage"));
    grid->addWidget(language, row++, 0, 1, 3);
    pair("lblDensity", combo(page, "cmbDensity"));
    pair("lblHeatAdj", combo(page, "cmbHeatAdj"));
    pair("lblPrintSpeed", combo(page, "cmbPrintSpeed"));
    auto* paper = combo(page, "cmbJudgePaperMode");
    connect(paper, QOverload<int>::of(&QComboBox::activated), this, &T_frmParaSet_Kestrel::cmbJudgePaperModeChange);
    pair("lblJudgePaperMode", paper);
    pair("lblPrintMode", combo(page, "cmbPrintMode"));
    pair("lblHeadType", combo(page, "cmbHeadType"));
    pair("lblRotation", combo(page, "cmbRotation"));

    auto* radios = new QVBoxLayout;
    for (const char* name : {"RadioGroup1", "g5", "gpbAutoPosition", "gpbPrintType", "gpbReprintWhenError"})
        radios->addWidget(radioGroup(page, name));
    radios->addStretch(1);

    auto* other = named<QGroupBox>(page, "gpbOther");
    widgets_["gpbOther"] = other;
    auto* otherGrid = new QGridLayout(other);
    int otherRow = 0;
    // Each number edit takes at most 5 characters; the flag picks which of the two KestrelSettings
    // key tests filters it, and leaving the field runs CheckValue.
    auto number = [&](const char* lbl, const char* name, const char* range, bool negative) {
        QLineEdit* e = edit(other, name, 5);
        e->installEventFilter(
            new KeyFilter(e, negative ? &KestrelSettings::CheckImportNumber_ : &KestrelSettings::CheckImportNumber));
        connect(e, &QLineEdit::editingFinished, this, [this, e] { CheckValue(e); });
        otherGrid->addWidget(label(other, lbl), otherRow, 0);
        otherGrid->addWidget(e, otherRow, 1);
        otherGrid->addWidget(label(other, range), otherRow, 2);
        ++otherRow;
    };
    number("lblTearOff", "txtTearOff", "lblTearOffRange", true);
    number("lblEdit1", "Edit1", "lblEdit1Range", true);
    number("lblEdit2", "Edit2", "lblEdit2Range", true);
    number("lblZPrintWidth", "txtZPrintWidth", "lblZPrintWidthRange", false);
    number("lblZPrintHeight", "txtZPrintHeight", "lblZPrintHeightRange", false);
    number("lblDRowOffset", "txtDRowOffset", "lblDRowOffsetRange", true);
    number("lblDColumnOffset", "txtDColumnOffset", "lblDColumnOffsetRange", true);

    // The field column and the radio column share the width 3 : 2.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(other);
    left->addStretch(1);
    columns->addLayout(left, 3);
    columns->addLayout(radios, 2);
    auto* all = new QVBoxLayout(page);
    all->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    all->addLayout(columns);
}

void T_frmParaSet_Kestrel::buildBluetoothPage() {
    auto* page = named<QWidget>(pagecA, "tabsUserParaBt");
    widgets_["tabsUserParaBt"] = page;
    pagecA->addTab(page, QString());
    gpbBT = named<QGroupBox>(page, "gpbBT");
    widgets_["gpbBT"] = gpbBT;
    auto* grid = new QGridLayout(gpbBT);
    // The name takes at most 10 characters; the masked password takes 4.
    QLineEdit* name = edit(gpbBT, "txtBTName", 10);
    name->installEventFilter(new KeyFilter(name, &KestrelSettings::CheckImportBTN));
    QLineEdit* password = edit(gpbBT, "txtBTPWD", 4);
    MaskSecret(password);
    password->installEventFilter(new KeyFilter(password, &KestrelSettings::CheckImportBTP));
    grid->addWidget(label(gpbBT, "lblBTName"), 0, 0);
    grid->addWidget(name, 0, 1, 1, 6);
    grid->addWidget(label(gpbBT, "lblBTNameLen"), 0, 7);
    grid->addWidget(label(gpbBT, "lblBTPWD"), 1, 0);
    grid->addWidget(password, 1, 1, 1, 6);
    grid->addWidget(label(gpbBT, "lblBTPWDLen"), 1, 7);
    grid->addWidget(label(gpbBT, "lblBTMac"), 2, 0);
    // Six read-only two-character MAC parts fill grid columns 1 to 6, which the name and password
    // fields span.
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* part = edit(gpbBT, ("txtBTMac" + std::to_string(i)).c_str(), 2);
        part->setReadOnly(true);
        part->setFixedWidth(34);
        grid->addWidget(part, 2, i);
    }
    grid->addWidget(label(gpbBT, "lblBtSimplePairing"), 3, 0);
    grid->addWidget(combo(gpbBT, "cmbBtSimplePairing"), 3, 1, 1, 6);
    auto* all = new QVBoxLayout(page);
    all->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    all->addWidget(gpbBT);
    all->addStretch(1);
}

void T_frmParaSet_Kestrel::buildNetworkPages() {
    auto* ethernet = named<QWidget>(pagecA, "tabsEthernetSetting");
    widgets_["tabsEthernetSetting"] = ethernet;
    pagecA->addTab(ethernet, QString());
    auto* grid = new QGridLayout;
    auto* dhcp = combo(ethernet, "cmbDHCP");
    connect(dhcp, QOverload<int>::of(&QComboBox::activated), this, &T_frmParaSet_Kestrel::cmbDHCPChange);
    grid->addWidget(label(ethernet, "lblDHCP"), 0, 0);
    grid->addWidget(dhcp, 0, 1, 1, 4);
    int row = 1;
    // IP, subnet and gateway each get four three-character parts in columns 1 to 4, and each set
    // of four is handed to a TIPInputHelper parented to the page.
    for (auto [lbl, prefix] : {std::pair{"lblIP", "txtIP"}, {"lblSubnet", "txtSubnet"}, {"lblGateway", "txtGateway"}}) {
        grid->addWidget(label(ethernet, lbl), row, 0);
        QLineEdit* parts[4];
        for (int i = 0; i < 4; ++i) {
            parts[i] = edit(ethernet, (std::string(prefix) + std::to_string(i + 1)).c_str(), 3);
            parts[i]->setFixedWidth(44);
            grid->addWidget(parts[i], row, i + 1);
        }
        new TIPInputHelper(parts[0], parts[1], parts[2], parts[3], ethernet);
        ++row;
    }
    grid->addWidget(label(ethernet, "lblMac"), row, 0);
    auto* macs = new QHBoxLayout;
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* part = edit(ethernet, ("txtMac" + std::to_string(i)).c_str(), 2);
        part->setReadOnly(true);
        part->setFixedWidth(34);
        macs->addWidget(part);
    }
    grid->addLayout(macs, row, 1, 1, 4);
    auto* all = new QVBoxLayout(ethernet);
    all->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    all->addLayout(grid);
    all->addStretch(1);

    auto* serial = named<QWidget>(pagecA, "tabsCOM");
    widgets_["tabsCOM"] = serial;
    pagecA->addTab(serial, QString());
    auto* com = new QGridLayout;
    int comRow = 0;
    // One label and combo per serial setting, in rows 0 to 3.
    for (auto [lbl, name] : {std::pair{"lblBaudrate", "cmbBaudrate"},
                             {"lblDataBits", "cmbDataBits"},
                             {"lblStopBits", "cmbStopBits"},
                             {"lblParity", "cmbParity"}}) {
        com->addWidget(label(serial, lbl), comRow, 0);
        com->addWidget(combo(serial, name), comRow++, 1);
    }
    auto* comAll = new QVBoxLayout(serial);
    comAll->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    comAll->addLayout(com);
    comAll->addStretch(1);

    auto* zpl = named<QWidget>(pagecA, "zpl");
    widgets_["zpl"] = zpl;
    // ZPL is the only tab with a fixed caption; InitLanguage does not set it.
    pagecA->addTab(zpl, "ZPL");
    auto* zplLayout = new QHBoxLayout(zpl);
    zplLayout->addWidget(label(zpl, "lblZPLControlCode"));
    zplLayout->addWidget(combo(zpl, "cmbZPLControlCode"));
}

// The anti-adhesive row is this form's one parameter row; it is laid out
// when the form is shown, once the language font gives the row its height.
void T_frmParaSet_Kestrel::buildUserParaBPage() {
    // This page has no layout: layOut places its widgets by hand through rows_.
    auto* page = named<QWidget>(pagecA, "tabsUserParaB");
    widgets_["tabsUserParaB"] = page;
    pagecA->addTab(page, QString());
    label(page, "lblReleasePaper")->move(kMargin, 0);
    auto* release = combo(page, "cmbReleasePaper");
    release->setFixedWidth(kReleaseComboWidth);
    connect(release, QOverload<int>::of(&QComboBox::activated), this, &T_frmParaSet_Kestrel::cmbReleasePaperChange);
    // The tip and support texts are labels despite their txt names, so InitLanguage can caption
    // them.
    label(page, "txtTip_ReleasePaper");
    label(page, "txtSupport_ReleasePaper");
}

void T_frmParaSet_Kestrel::buildButtons() {
    btnLoad = named<QPushButton>(this, "btnLoad");
    btnSave = named<QPushButton>(this, "btnSave");
    btnSet = named<QPushButton>(this, "btnSet");
    btnClose = named<QPushButton>(this, "btnClose");
    // The fixed width lets layOut compute every button position from kButtonWidth.
    for (QPushButton* b : {btnLoad, btnSave, btnSet, btnClose}) b->setFixedWidth(kButtonWidth);
    connect(btnSet, &QPushButton::clicked, this, &T_frmParaSet_Kestrel::btnSetClick);
    connect(btnClose, &QPushButton::clicked, this, &T_frmParaSet_Kestrel::close);
    connect(btnSave, &QPushButton::clicked, this, &T_frmParaSet_Kestrel::btnSaveClick);
    connect(btnLoad, &QPushButton::clicked, this, &T_frmParaSet_Kestrel::btnLoadClick);
    // A restored snapshot went through Set: the printer restarts, the form closes.
    const SnapshotButtons snapshots = MakeSnapshotButtons(
        this, ctx_, variant_ == KeyValueFormVariant::Plover ? ParameterForm::Plover : ParameterForm::Kestrel,
        [this] { close(); });
    btnRestoreSnapshot = snapshots.restore;
    btnCompareSnapshots = snapshots.compare;
}

void T_frmParaSet_Kestrel::applyVisibility() {
    const KestrelModel& m = logic_->model();
    // Flavour 1 shows heat adjustment and, with the family flag, the Edit rows, and hides simple
    // pairing.
    const bool f1 = m.flavour == 1;
    auto show = [this](std::initializer_list<const char*> names, bool visible) {
        // at throws for an unregistered name, so every name listed here must be built by the build
        // methods.
        for (const char* n : names) widgets_.at(n)->setVisible(visible);
    };
    auto tab = [this](const char* name, bool visible) {
        // A hidden tab keeps its index; it is found through its page widget.
        pagecA->setTabVisible(pagecA->indexOf(widgets_.at(name)), visible);
    };
    btnLoad->setVisible(m.printArea);
    btnSave->setVisible(m.printArea);
    show({"lblProtocol", "cmbProtocol"}, m.kestrel());
    show({"lblZPrintWidth", "txtZPrintWidth", "lblZPrintWidthRange", "lblZPrintHeight", "txtZPrintHeight",
          "lblZPrintHeightRange"},
         m.printArea);
    show({"lblDRowOffset", "txtDRowOffset", "lblDRowOffsetRange", "lblDColumnOffset", "txtDColumnOffset",
          "lblDColumnOffsetRange"},
         m.offset);
    show({"lblEdit1", "Edit1", "lblEdit1Range", "lblEdit2", "Edit2", "lblEdit2Range"}, f1 && m.family);
    show({"lblMac", "txtMac1", "txtMac2", "txtMac3", "txtMac4", "txtMac5", "txtMac6"}, m.ethernetMac);
    show({"lblHeatAdj", "cmbHeatAdj"}, f1);
    show({"lblHeadType", "cmbHeadType"}, m.headType);
    show({"lblBtSimplePairing", "cmbBtSimplePairing"}, !f1);
    show({"gpbLanguage"}, !m.onlyChinese);
    show({"lblDHCP", "cmbDHCP"}, m.dhcp);
    // Each address row is hidden together with its label and its four parts.
    for (auto [flag, lbl, prefix] : {std::tuple{m.ip, "lblIP", "txtIP"},
                                     {m.mask, "lblSubnet", "txtSubnet"},
                                     {m.gateway, "lblGateway", "txtGateway"}}) {
        widgets_.at(lbl)->setVisible(flag);
        for (int i = 1; i <= 4; ++i) widgets_.at(prefix + std::to_string(i))->setVisible(flag);
    }
    show({"lblBaudrate", "cmbBaudrate"}, m.baud);
    show({"lblDataBits", "cmbDataBits"}, m.dataBits);
    show({"lblStopBits", "cmbStopBits"}, m.stopBits);
    show({"lblParity", "cmbParity"}, m.parity);
    // These controls stay visible but are disabled when the model fixes their value.
    combos_.at("cmbCodepage")->setEnabled(!m.onlyChinese);
    combos_.at("cmbProtocol")->setEnabled(!m.protocolDisabled);
    widgets_.at("gpbPrintType")->setEnabled(!m.printTypeDisabled);
    tab("zpl", m.zplTab);
    tab("tabsEthernetSetting", m.ethernetTab);
    tab("tabsCOM", m.serialTab);
    tab("tabsUserParaBt", m.bluetooth);
    tab("tabsUserParaB", m.userParaBPage);
    // Print direction: the family's text-command printers in EPL.
    show({"lblRotation", "cmbRotation"}, logic_->rotationShown());
}

// ---- showing -------------------------------------------------------------------------------------

void T_frmParaSet_Kestrel::InitLanguage() {
    // Both forms share the controls and so their captions' keys.
    setWindowTitle(q(text("_ParaSet", "参数设置")));
    // Every label and group box gets the caption stored under the prefix plus its name; an empty
    // translation leaves the current text, and combos and edits are skipped.
    for (auto& [name, widget] : widgets_) {
        const std::string caption = ctx_.Text(std::string(kCaptionKeyPrefix) + name);
        if (auto* l = qobject_cast<QLabel*>(widget)) {
            if (!caption.empty()) l->setText(q(caption));
        } else if (auto* g = qobject_cast<QGroupBox*>(widget)) {
            if (!caption.empty()) g->setTitle(q(caption));
        }
    }
    auto tabText = [this](const char* name, const std::string& caption) {
        pagecA->setTabText(pagecA->indexOf(widgets_.at(name)), q(caption));
    };
    // These explicit captions come after the generic loop, so they override any caption it set.
    tabText("tabsUserParaA", text("Lang_All_00210091_11"));
    tabText("tabsEthernetSetting", text("Lang_All_00210091_12"));
    tabText("tabsCOM", text("Lang_All_00210091_14"));
    tabText("tabsUserParaBt", text("_BTSet"));
    tabText("tabsUserParaB", text("Lang_All_00210024_11"));
    gpbBT->setTitle(q(text("_BTSet")));
    static_cast<QLabel*>(widgets_.at("lblBTName"))->setText(q(text("_BTName")));
    static_cast<QLabel*>(widgets_.at("lblBTPWD"))->setText(q(text("_BTPWD")));
    static_cast<QLabel*>(widgets_.at("lblBTNameLen"))->setText(q(text("FormParaSet_Kestrel_lblBTNameLen")));
    static_cast<QLabel*>(widgets_.at("lblBTPWDLen"))->setText(q(text("FormParaSet_Sanderling_lblBTPWDLen")));
    static_cast<QLabel*>(widgets_.at("lblReleasePaper"))->setText(q(text("Lang_All_00210024_11")));
    static_cast<QLabel*>(widgets_.at("txtSupport_ReleasePaper"))->setText(q(text("Lang_Pos_00010003_11")));
    // The tear-off range text comes from the logic, not from a catalogue key.
    static_cast<QLabel*>(widgets_.at("lblTearOffRange"))->setText(q(logic_->tearOffRangeText()));
    btnSave->setText(q(text("Lang00010027", "保存")));
    btnLoad->setText(q(text("Lang00010026", "加载")));
    btnSet->setText(q(text("_Set", "设置")));
    btnClose->setText(q(text("_Close", "关闭")));
}

void T_frmParaSet_Kestrel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // shown_ makes FormShow run on the first show only.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void T_frmParaSet_Kestrel::FormShow() {
    InitLanguage();
    // The font is applied after the texts, so the size hints measured below reflect both.
    ApplyLanguageFont(this, ctx_.localisation.font());
    const KestrelModel& m = logic_->model();
    // The anti-adhesive row, measured with the language font in place.
    auto* release = combos_.at("cmbReleasePaper");
    // Without release paper the combo is disabled and the support note is shown in its place.
    release->setEnabled(m.releasePaper);
    widgets_.at("txtSupport_ReleasePaper")->setVisible(!m.releasePaper);
    // AddRow takes the taller of the combo's and label's hints as the height, e.g. 22 and 17 give
    // 22.
    rows_.Clear();
    TObj_Ult_PrtPara& row = rows_.AddRow(
        "ReleasePaper", std::max(release->sizeHint().height(), widgets_.at("lblReleasePaper")->sizeHint().height()));
    row.visible = m.releasePaper;
    // The texts beside the combo are as high as the row, centred on it.
    for (const char* name : {"lblReleasePaper", "txtTip_ReleasePaper"}) {
        auto* text = static_cast<QLabel*>(widgets_.at(name));
        // Both texts take the row's height and are centred vertically, lining up with the combo.
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setFixedHeight(row.height);
    }
    for (const char* name : {"lblReleasePaper", "cmbReleasePaper", "txtTip_ReleasePaper"})
        row.AddControl(QtRowControl::of(widgets_.at(name)));
    if (m.releasePaper) cmbReleasePaperChange();  // the note's width takes part in the layout
    layOut();
    // The read starts 10 ms later, after the first layout.
    tmA->start();
    // The window is raised and activated after 50 ms, or after 2 s in debug mode.
    QTimer::singleShot(ctx_.IsDebugMode() ? 2000 : 50, this, [this] {
        raise();
        activateWindow();
    });
}

// Lays the anti-adhesive page out from the top of gpbBT, then (outside
// debug mode) sizes the form: client width 2 × pagecA left + pagecA width,
// client height btnSet bottom + status bar height + 6.
void T_frmParaSet_Kestrel::layOut() {
    // Activating each page's layout gives gpbBT and the others their current geometry before
    // positions are read.
    for (int i = 0; i < pagecA->count(); ++i)
        if (QLayout* l = pagecA->widget(i)->layout()) l->activate();
    QWidget* labelW = widgets_.at("lblReleasePaper");
    QWidget* comboW = widgets_.at("cmbReleasePaper");
    QWidget* tip = widgets_.at("txtTip_ReleasePaper");
    // The combo follows the label 8 pixels after it, and the tip follows the combo, e.g. an
    // 80-wide label puts the combo at 96 and the tip at 96 + 140 + 8 = 244.
    labelW->resize(labelW->sizeHint().width(), labelW->height());
    comboW->move(kMargin + labelW->width() + kButtonGap, comboW->y());
    tip->resize(tip->sizeHint().width(), tip->height());
    tip->move(comboW->x() + comboW->width() + kButtonGap, tip->y());
    // The row is laid out from gpbBT's top on its own page, and the support note goes right below
    // the row's bottom.
    const int bottom = rows_.Layout(gpbBT->y());
    QWidget* support = widgets_.at("txtSupport_ReleasePaper");
    support->adjustSize();
    support->move(kMargin, bottom);
    // The minimum size covers the tip's right edge and the note's bottom, so pagecA's size hint
    // makes room for this page.
    widgets_.at("tabsUserParaB")
        ->setMinimumSize(tip->x() + tip->width() + kMargin, bottom + support->height() + kMargin);

    if (ctx_.IsDebugMode()) {
        pagecA->setGeometry(kMargin, kMargin, kDesignWidth - 2 * kMargin, kDesignHeight - 90);
    } else {
        pagecA->resize(pagecA->sizeHint());
    }
    // The button row lies 8 pixels below the page control: Close is right-aligned with it, Set to
    // Close's left, and Load and Save run from its left.
    const int buttonTop = pagecA->y() + pagecA->height() + kButtonGap;
    const int right = pagecA->x() + pagecA->width();
    btnClose->move(right - kButtonWidth, buttonTop);
    btnSet->move(btnClose->x() - kButtonGap - kButtonWidth, buttonTop);
    btnLoad->move(pagecA->x(), buttonTop);
    btnSave->move(btnLoad->x() + kButtonWidth + kButtonGap, buttonTop);
    // The snapshot buttons after Load and Save, or on a row of their own
    // below when they would reach Set.
    int snapshotLeft = btnLoad->isVisibleTo(this) ? btnSave->x() + kButtonWidth + kButtonGap : pagecA->x();
    int snapshotTop = buttonTop;
    int snapshotWidth = 0;
    for (QPushButton* b : {btnRestoreSnapshot, btnCompareSnapshots}) {
        // Each snapshot button is at least 88 wide and as tall as Set; snapshotWidth includes a
        // trailing gap per button.
        b->resize(std::max(kButtonWidth, b->sizeHint().width()), btnSet->height());
        snapshotWidth += b->width() + kButtonGap;
    }
    // Example: the page at x 8 with width 500 puts Set at 324, and the snapshots starting at 200
    // would end at 200 + 192 = 392 > 324, so they move to a row of their own below.
    if (snapshotLeft + snapshotWidth > btnSet->x()) {
        snapshotLeft = pagecA->x();
        snapshotTop = buttonTop + btnSet->height() + kButtonGap;
    }
    for (QPushButton* b : {btnRestoreSnapshot, btnCompareSnapshots}) {
        b->move(snapshotLeft, snapshotTop);
        snapshotLeft += b->width() + kButtonGap;
    }
    // The restore button is on the lowest button row in either case, so its bottom ends the
    // buttons.
    const int buttonsBottom = btnRestoreSnapshot->y() + btnRestoreSnapshot->height();
    const int statusHeight = StatusBar1->sizeHint().height();
    if (ctx_.IsDebugMode()) {
        setFixedSize(kDesignWidth, kDesignHeight);
    } else {
        // The window is as wide as the page control plus its left margin on both sides, and as
        // tall as the buttons plus the status bar plus 6.
        setFixedSize(2 * pagecA->x() + pagecA->width(), buttonsBottom + statusHeight + 6);
    }
    // The status bar is placed by hand along the bottom edge, across the full width.
    StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
}

// ---- printer work --------------------------------------------------------------------------------

void T_frmParaSet_Kestrel::tmATimer() {
    // A fresh transport is built on each run; the resolution is read before the values, and status
    // lines are posted with a queued call, so showStatus runs on the window's thread.
    runJob(Work::Read, [this, logic = logic_, outcome = outcome_] {
        ChannelTransport transport(ctx_.printerChannel);
        KeyValueProtocol kv(ctx_.keyValue, transport);
        logic->ReadResolution(kv);
        *outcome = logic->Read(kv, [this](const std::string& status) {
            QMetaObject::invokeMethod(
                this, [this, status] { showStatus(status); }, Qt::QueuedConnection);
        });
    });
}

void T_frmParaSet_Kestrel::btnSetClick() {
    // The widgets are copied into the logic first, so the job reads only logic and never touches
    // the widgets.
    takeControls();
    runJob(Work::Set, [this, logic = logic_, outcome = outcome_] {
        ChannelTransport transport(ctx_.printerChannel);
        KeyValueProtocol kv(ctx_.keyValue, transport);
        *outcome = logic->Set(kv);
    });
}

bool T_frmParaSet_Kestrel::runJob(Work work, std::function<void()> job) {
    // While another job runs, the request is dropped and false is returned.
    if (busy()) return false;
    // work_ records the kind of job, which jobEnded uses to decide what to show.
    work_ = work;
    startJob(objectName().toStdString(), std::move(job));
    showBusy();
    return true;
}

void T_frmParaSet_Kestrel::showBusy() {
    // The page control and the action buttons are disabled while busy; Close stays enabled.
    const bool idle = !busy();
    pagecA->setEnabled(idle);
    for (QPushButton* b : {btnSet, btnLoad, btnSave, btnRestoreSnapshot, btnCompareSnapshots}) b->setEnabled(idle);
}

void T_frmParaSet_Kestrel::jobEnded(const JobEnding&) {
    // The kind is copied, then cleared, before anything is shown.
    const Work ended = work_;
    work_ = Work::None;
    showBusy();
    // When closeIfAsked returns true, nothing more is shown.
    if (closeIfAsked()) return;
    // Only a read refreshes the controls and the status text, and starts the 5-second clear.
    if (ended == Work::Read) {
        showControls();
        showStatus(outcome_->status);
        tmClear->start();
    }
    showMessages(*outcome_);
    // A set closes the form as accepted only when the outcome asks for it.
    if (ended == Work::Set && outcome_->close) finish(QDialog::Accepted);
}

void T_frmParaSet_Kestrel::showStatus(const std::string& status) { StatusBar1->showMessage(q(status)); }

void T_frmParaSet_Kestrel::showMessages(const KestrelSettings::Outcome& outcome) {
    for (const FormMessage& m : outcome.messages) {
        if (m.kind == FormMessage::Kind::Info) ctx_.MsgInfo(m.text);
        else ctx_.MsgError(m.text);
    }
}

// ---- controls <-> logic ---------------------------------------------------------------------------

void T_frmParaSet_Kestrel::showControls() {
    const KestrelControls& c = logic_->controls();
    for (auto& [name, box] : combos_) {
        const KestrelChoice& choice = c.choice(name);
        // Items are refilled only when they differ; an index of -1 leaves the combo without a
        // selection.
        if (ComboItems(box) != choice.items) FillCombo(box, choice.items);
        box->setCurrentIndex(choice.index);
    }
    for (auto& [name, group] : radios_) {
        // button returns null for an index with no button, such as -1, and the previous check then
        // stays.
        QAbstractButton* b = group->button(c.choice(name).index);
        if (b) b->setChecked(true);
    }
    for (auto& [name, e] : edits_) e->setText(q(c.value(name)));
    static_cast<QLabel*>(widgets_.at("lblTearOffRange"))->setText(q(logic_->tearOffRangeText()));
    applyVisibility();
    // Runs after the combos are set, so address enabling follows the DHCP index now shown.
    cmbDHCPChange();
    if (logic_->model().releasePaper) cmbReleasePaperChange();
}

void T_frmParaSet_Kestrel::takeControls() {
    KestrelControls& c = logic_->controls();
    for (auto& [name, box] : combos_) c.choice(name).index = box->currentIndex();
    // checkedId gives -1 when no radio in the group is checked.
    for (auto& [name, group] : radios_) c.choice(name).index = group->checkedId();
    for (auto& [name, e] : edits_) c.setText(name, e->text().toStdString());
}

// ---- editing -------------------------------------------------------------------------------------

void T_frmParaSet_Kestrel::CheckValue(QLineEdit* e) {
    // The object name is the key into the logic's values; the logic checks the text, and the edit
    // then shows the possibly corrected value.
    const std::string name = e->objectName().toStdString();
    logic_->controls().setText(name, e->text().toStdString());
    logic_->CheckValue(name);
    e->setText(q(logic_->controls().value(name)));
}

void T_frmParaSet_Kestrel::cmbProtocolChange() {
    takeControls();
    logic_->cmbProtocolChange();
    showControls();
    // The direction is read only when the rotation row is shown.
    if (!logic_->rotationShown()) return;
    *outcome_ = {};
    // Marked as a read, so jobEnded refreshes the controls with the direction read.
    runJob(Work::Read, [this, logic = logic_] {
        ChannelTransport transport(ctx_.printerChannel);
        KeyValueProtocol kv(ctx_.keyValue, transport);
        logic->ReadDirection(kv);
    });
}

void T_frmParaSet_Kestrel::cmbJudgePaperModeChange() {
    takeControls();
    logic_->cmbJudgePaperModeChange();
    showControls();
}

void T_frmParaSet_Kestrel::cmbDHCPChange() {
    // Copies only the DHCP index before asking the logic whether the address fields are editable.
    logic_->controls().choice("cmbDHCP").index = combos_.at("cmbDHCP")->currentIndex();
    const bool enabled = logic_->addressesEnabled();
    for (const char* prefix : {"txtIP", "txtSubnet", "txtGateway"})
        for (int i = 1; i <= 4; ++i) edits_.at(prefix + std::to_string(i))->setEnabled(enabled);
}

void T_frmParaSet_Kestrel::cmbReleasePaperChange() {
    logic_->controls().choice("cmbReleasePaper").index = combos_.at("cmbReleasePaper")->currentIndex();
    auto* tip = static_cast<QLabel*>(widgets_.at("txtTip_ReleasePaper"));
    // The tip follows the release-paper choice, and adjustSize makes its width follow the text.
    tip->setText(q(logic_->releasePaperTip()));
    tip->adjustSize();
}

// ---- settings file -----------------------------------------------------------------------------------

void T_frmParaSet_Kestrel::btnSaveClick() {
    const QString file =
        chooseFile_ ? chooseFile_(true) : QFileDialog::getSaveFileName(this, QString(), QString(), "*.ini");
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return;
    // The controls are copied first, so the file holds what is on screen.
    takeControls();
    showMessages(logic_->Save(file.toStdString()));
}

void T_frmParaSet_Kestrel::btnLoadClick() {
    const QString file =
        chooseFile_ ? chooseFile_(false) : QFileDialog::getOpenFileName(this, QString(), QString(), "*.ini");
    if (file.isEmpty()) return;
    takeControls();
    // Load replaces the logic's values; they are shown before any messages.
    const auto outcome = logic_->Load(file.toStdString());
    showControls();
    showMessages(outcome);
}

}  // namespace zarvo
