/*
 * Builds the system options panel: a scroll area holding one inner widget whose controls are
 * registered as named rows in TObj_Ult_PrtParaManage. refreshTexts sets the captions, decides the
 * visibility of each row from MainWindowLogic, has the row manager stack the rows, sizes the inner
 * widget to fit them and refills the language combo. refreshValues only copies the selected
 * printer's names and VID/PID texts. Language choices and typed VID/PID text go straight to
 * MainWindowLogic, while the two read buttons only emit readProtocolTypeRequested for the window
 * to run as a job.
 */
#include "printers/ui/SystemOptionsPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "context/AppContext.h"
#include "core/ui/WidgetHelpers.h"
#include "parameters/ui/QtRowControl.h"
#include "printers/MainWindowLogic.h"

namespace zarvo {

namespace {

// Captions start at x 6 and are 150 wide, values start at x 160 and are 200 wide. Each control
// gets y 0 here; refreshTexts calls rows_.Layout to stack the rows vertically.
constexpr int kCaptionLeft = 6;
constexpr int kCaptionWidth = 150;
constexpr int kValueLeft = 160;
constexpr int kValueWidth = 200;
constexpr int kRowHeight = 24;

// Creates a named read-only value box in the standard value column.
QLineEdit* readOnlyBox(QWidget* parent, const char* name) {
    auto* e = named<QLineEdit>(parent, name);
    e->setReadOnly(true);
    // Read-only boxes take the button-face colour.
    e->setStyleSheet("QLineEdit { background: palette(button); }");
    e->setGeometry(kValueLeft, 0, kValueWidth, kRowHeight);
    return e;
}

// Creates a named caption label in the caption column.
QLabel* caption(QWidget* parent, const char* name) {
    auto* l = named<QLabel>(parent, name);
    l->setGeometry(kCaptionLeft, 0, kCaptionWidth, kRowHeight);
    return l;
}
}  // namespace

SystemOptionsPanel::SystemOptionsPanel(MainWindowLogic& logic, QWidget* parent)
    : QScrollArea(parent), logic_(logic), rows_([&logic](const std::string& line) { logic.DebugLog(line); }) {
    setObjectName("sboxSysPara");
    setFrameShape(QFrame::StyledPanel);
    inner_ = new QWidget;
    inner_->setObjectName("sboxSysParaInner");
    setWidget(inner_);
    // Not resizable, so the inner widget keeps the size refreshTexts gives it, and the scroll area
    // scrolls when the rows are taller than the panel.
    setWidgetResizable(false);
    buildRows();
}

void SystemOptionsPanel::buildRows() {
    QWidget* p = inner_;
    mmoInfo = named<QPlainTextEdit>(p, "mmoInfo");
    mmoInfo->setReadOnly(true);
    // The y of this memo (6) is the top from which refreshTexts stacks every row.
    mmoInfo->setGeometry(6, 6, 360, 60);

    txtlbl_PrtBasName = caption(p, "txtlbl_PrtBasName");
    edtPrtBasName = readOnlyBox(p, "edtPrtBasName");
    edtInfo_PrtName = readOnlyBox(p, "edtInfo_PrtName");
    txtlbl_ToolLang = caption(p, "txtlbl_ToolLang");
    cmbToolLang = named<QComboBox>(p, "cmbToolLang");
    cmbToolLang->setGeometry(kValueLeft, 0, kValueWidth, kRowHeight);
    // Mirrors the id of the chosen language into txtLangID; fillLanguages blocks this signal while
    // it refills the list and sets the id itself.
    connect(cmbToolLang, &QComboBox::currentIndexChanged, this, &SystemOptionsPanel::cmbToolLangChange);
    txtlbl_LangID = caption(p, "txtlbl_LangID");
    txtLangID = readOnlyBox(p, "txtLangID");
    edtInfo_PrtVpid = readOnlyBox(p, "edtInfo_PrtVpid");
    txtLbl_PrtVpidS = caption(p, "txtLbl_PrtVpidS");
    txtPrtVpidS = readOnlyBox(p, "txtPrtVpidS");
    txtLbl_PrtVpidTemp = caption(p, "txtLbl_PrtVpidTemp");
    txtPrtVpidTemp = named<QLineEdit>(p, "txtPrtVpidTemp");
    txtPrtVpidTemp->setGeometry(kValueLeft, 0, kValueWidth, kRowHeight);
    connect(txtPrtVpidTemp, &QLineEdit::textChanged, this,
            [this](const QString& text) { logic_.setTypedVidPid(text.toStdString()); });
    btnVpidMg = named<QPushButton>(p, "btnVpidMg");
    btnVpidMg->setGeometry(kValueLeft, 0, kValueWidth, kRowHeight + 4);
    txtlbl_Map = caption(p, "txtlbl_Map");
    txtMap = readOnlyBox(p, "txtMap");
    txtlbl_ProtocolType = caption(p, "txtlbl_ProtocolType");
    txtProtocolType = readOnlyBox(p, "txtProtocolType");
    // Shortened by 70 so that the 66-wide read button fits at the right edge: the box ends at 160
    // + 130 = 290, and the button starts at 160 + 200 − 66 = 294.
    txtProtocolType->setGeometry(kValueLeft, 0, kValueWidth - 70, kRowHeight);
    btnGetProtocolType = named<QPushButton>(p, "btnGetProtocolType");
    btnGetProtocolType->setGeometry(kValueLeft + kValueWidth - 66, 0, 66, kRowHeight + 2);
    pnlSetOrOther = named<QWidget>(p, "pnlSetOrOther");
    pnlSetOrOther->setGeometry(kValueLeft, 0, kValueWidth, kRowHeight + 6);
    btnSetToolLangOrOther = named<QPushButton>(pnlSetOrOther, "btnSetToolLangOrOther");
    // The two buttons split the 200-wide panel with a 6-pixel gap between them: set takes 0 to 97,
    // read takes 103 to 200.
    btnSetToolLangOrOther->setGeometry(0, 0, kValueWidth / 2 - 3, kRowHeight + 6);
    btnGetToolLangOrOther = named<QPushButton>(pnlSetOrOther, "btnGetToolLangOrOther");
    btnGetToolLangOrOther->setGeometry(kValueWidth / 2 + 3, 0, kValueWidth / 2 - 3, kRowHeight + 6);
    // Both the protocol type button and the VID/PID button ask the window for the same protocol
    // type read.
    connect(btnGetProtocolType, &QPushButton::clicked, this, &SystemOptionsPanel::readProtocolTypeRequested);
    connect(btnVpidMg, &QPushButton::clicked, this, &SystemOptionsPanel::readProtocolTypeRequested);
    connect(btnSetToolLangOrOther, &QPushButton::clicked, this, &SystemOptionsPanel::btnSetToolLangOrOtherClick);
    connect(btnGetToolLangOrOther, &QPushButton::clicked, this, &SystemOptionsPanel::btnGetToolLangOrOtherClick);

    // Registers a named row of the given height, wraps each widget as a row control and returns
    // the row so that the caller can hide it.
    auto row = [this](const char* name, int height, std::initializer_list<QWidget*> widgets) {
        auto& r = rows_.AddRow(name, height);
        for (QWidget* w : widgets) r.AddControl(QtRowControl::of(w));
        return &r;
    };
    row("PrtBasName", kRowHeight, {txtlbl_PrtBasName, edtPrtBasName});
    // These five rows are hidden here, and refreshTexts never sets their visibility, so they stay
    // hidden.
    row("Info", 60, {mmoInfo})->visible = false;
    row("PrtName", kRowHeight, {edtInfo_PrtName})->visible = false;
    row("ToolLang", kRowHeight, {txtlbl_ToolLang, cmbToolLang});
    row("LangID", kRowHeight, {txtlbl_LangID, txtLangID});
    row("PrtVpid", kRowHeight, {edtInfo_PrtVpid})->visible = false;
    row("PrtVpidS", kRowHeight, {txtLbl_PrtVpidS, txtPrtVpidS})->visible = false;
    row("PrtVpidTemp", kRowHeight, {txtLbl_PrtVpidTemp, txtPrtVpidTemp})->visible = false;
    row("VpidMg", kRowHeight + 4, {btnVpidMg});
    row("Map", kRowHeight, {txtlbl_Map, txtMap});
    row("ProtocolType", kRowHeight + 2, {txtlbl_ProtocolType, txtProtocolType, btnGetProtocolType});
    row("SetOrOther", kRowHeight + 6, {pnlSetOrOther});
}

void SystemOptionsPanel::refreshTexts() {
    MainWindowLogic& l = logic_;
    // Some captions pass fixed keys to optionCaption, while others pass it the already translated
    // text.
    txtlbl_PrtBasName->setText(q(l.optionCaption("PRTBASNAME")));
    txtlbl_ToolLang->setText(q(l.optionCaption(l.text("Lang_All_00210180_12"))));
    txtlbl_LangID->setText(q(l.optionCaption(l.text("Lang_All_00210336_11"))));
    txtLbl_PrtVpidS->setText(q(l.optionCaption("VPIDS")));
    txtLbl_PrtVpidTemp->setText(q(l.optionCaption("TEMPVPID:")));
    btnVpidMg->setText(q(l.text("Lang_All_00210371_11")));
    txtlbl_Map->setText(q(l.optionCaption("MAP")));
    txtlbl_ProtocolType->setText(q(l.optionCaption("ProtocolType")));
    btnGetProtocolType->setText(q(l.text("_Read")));
    btnSetToolLangOrOther->setText(q(l.text("_Set")));
    btnGetToolLangOrOther->setText(q(l.text("_Read")));

    // PrtBasName, VpidMg, Map and ProtocolType show only when the logic's real-test rows are
    // visible; ToolLang and LangID each follow their own rule.
    const bool realTest = l.realTestRowsVisible();
    for (const auto& r : rows_.rows()) {
        if (r->name == "PrtBasName" || r->name == "VpidMg" || r->name == "Map" || r->name == "ProtocolType")
            r->visible = realTest;
        if (r->name == "ToolLang") r->visible = l.toolLanguageRowVisible();
        if (r->name == "LangID") r->visible = l.languageIdRowVisible();
    }
    // The rows are stacked from the memo's top, and the returned bottom sets the inner height; the
    // width is 160 + 200 + 10 = 370.
    int bottom = rows_.Layout(mmoInfo->y());
    inner_->resize(kValueLeft + kValueWidth + 10, bottom);
    // The combo is refilled on every text refresh, so the language names it shows follow the
    // current texts.
    fillLanguages();
}

void SystemOptionsPanel::fillLanguages() {
    // Clearing, adding and selecting would otherwise fire cmbToolLangChange for every step.
    QSignalBlocker block(cmbToolLang);
    cmbToolLang->clear();
    for (const auto& lang : logic_.languages()) cmbToolLang->addItem(q(lang.name), q(lang.id));
    // When the selected name is not in the list, findText gives −1, which leaves the combo without
    // a selection and makes txtLangID empty.
    int index = cmbToolLang->findText(q(logic_.selectedToolLanguageName()));
    cmbToolLang->setCurrentIndex(index);
    txtLangID->setText(index >= 0 ? cmbToolLang->itemData(index).toString() : QString());
}

void SystemOptionsPanel::refreshValues() {
    const SelectedPrinterNames names = logic_.selectedPrinterNames();
    edtInfo_PrtName->setText(q(names.defName));
    edtPrtBasName->setText(q(names.basName));
    txtMap->setText(q(names.libraryModel));
    txtProtocolType->setText(q(logic_.protocolTypeText()));
    edtInfo_PrtVpid->setText(q(logic_.vidPidText()));
    txtPrtVpidS->setText(q(logic_.vidPidList()));
}

// With no current item, currentData is invalid and the id box becomes empty.
void SystemOptionsPanel::cmbToolLangChange() { txtLangID->setText(cmbToolLang->currentData().toString()); }

void SystemOptionsPanel::btnSetToolLangOrOtherClick() {
    // The logic gets the language name, not its id.
    logic_.setToolLanguage(cmbToolLang->currentText().toStdString());
}

void SystemOptionsPanel::btnGetToolLangOrOtherClick() {
    // Does nothing when no language is saved. A saved name that is missing from the list gives
    // index −1 and an empty id box.
    if (auto name = logic_.savedToolLanguageName()) {
        QSignalBlocker block(cmbToolLang);
        cmbToolLang->setCurrentIndex(cmbToolLang->findText(q(*name)));
        txtLangID->setText(cmbToolLang->currentData().toString());
    }
}

}  // namespace zarvo
