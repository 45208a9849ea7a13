/*
 * Runs the modal dialog for adding or modifying a printer entry over a PrinterDialogLogic, which
 * holds all values in its `state`. A run calls prepareAdd or prepareModify, then show, then copies
 * the state into the controls with refreshTexts and refreshFromState, applies the logic's font and
 * blocks in exec. Each control change first copies the visible values back with collect, reports
 * the change to the logic, and then redraws all or part of the dialog from the state. The
 * `refreshing_` flag and signal blockers keep those redraws from firing the change slots again.
 */
#include "printers/ui/T_frmPrinterManage_Label.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "connection/ui/TForm13.h"
#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

namespace {
// Converts Qt text to std::string for the logic, which works only in std::string.
std::string s(const QString& t) { return t.toStdString(); }

// Refills a combo box and selects `index` with its signals blocked, so clearing and refilling
// never calls the change slots connected to that box.
void setItems(QComboBox* box, const std::vector<std::string>& items, int index) {
    QSignalBlocker block(box);
    box->clear();
    for (const auto& i : items) box->addItem(q(i));
    box->setCurrentIndex(index);
}

// Column positions and the dialog width; kWidth also sizes the button bar, which the OK/Close
// spacing in refreshFromState depends on.
constexpr int kLabelLeft = 12;
constexpr int kFieldLeft = 120;
constexpr int kFieldWidth = 250;
constexpr int kWidth = 392;
}  // namespace

T_frmPrinterManage_Label::T_frmPrinterManage_Label(PrinterDialogLogic& logic, QWidget* parent)
    : QDialog(parent), logic_(logic) {
    setObjectName("T_frmPrinterManage_Label");
    setWindowTitle(QStringLiteral("打印机管理"));
    setModal(true);

    lblPrinterName = named<QLabel>(this, "lblPrinterName");
    lblPrinterName->setGeometry(kLabelLeft, 14, 105, 22);
    cmbPrinterName = named<DropDownComboBox>(this, "cmbPrinterName");
    // Editable with NoInsert, so typed text filters the model list but is never added to the list
    // itself.
    cmbPrinterName->setEditable(true);
    cmbPrinterName->setInsertPolicy(QComboBox::NoInsert);
    cmbPrinterName->setGeometry(kFieldLeft, 12, kFieldWidth, 26);
    connect(cmbPrinterName, &QComboBox::currentTextChanged, this, &T_frmPrinterManage_Label::cmbPrinterNameChange);
    connect(cmbPrinterName, &DropDownComboBox::aboutToDropDown, this,
            &T_frmPrinterManage_Label::cmbPrinterNameDropDown);

    gpbPortInformation = named<QGroupBox>(this, "gpbPortInformation");
    gpbPortInformation->setGeometry(kLabelLeft - 4, 46, kWidth - 16, 112);
    lblPortType = named<QLabel>(gpbPortInformation, "lblPortType");
    lblPortType->setGeometry(8, 26, 100, 22);
    cmbPortType = named<QComboBox>(gpbPortInformation, "cmbPortType");
    cmbPortType->setGeometry(kFieldLeft - 8, 24, kFieldWidth, 26);
    connect(cmbPortType, &QComboBox::currentIndexChanged, this, &T_frmPrinterManage_Label::cmbPortTypeChange);

    // All four port panels share one place in the group box; showPortPanel makes at most one of
    // them visible.
    auto panel = [this](const char* name) {
        auto* p = named<QWidget>(gpbPortInformation, name);
        p->setGeometry(4, 56, kWidth - 26, 52);
        return p;
    };
    pnlUSB = panel("pnlUSB");
    lblUSB = named<QLabel>(pnlUSB, "lblUSB");
    lblUSB->setGeometry(4, 4, 340, 22);
    pnlSerial = panel("pnlSerial");
    lblSerial = named<QLabel>(pnlSerial, "lblSerial");
    lblSerial->setGeometry(4, 2, 100, 22);
    cmbSerialList = named<QComboBox>(pnlSerial, "cmbSerialList");
    cmbSerialList->setGeometry(kFieldLeft - 12, 0, 110, 24);
    lblBaudrate = named<QLabel>(pnlSerial, "lblBaudrate");
    lblBaudrate->setGeometry(4, 28, 100, 22);
    cmbBaudrate = named<QComboBox>(pnlSerial, "cmbBaudrate");
    cmbBaudrate->setGeometry(kFieldLeft - 12, 26, 110, 24);
    pnlParallel = panel("pnlParallel");
    lblParallelList = named<QLabel>(pnlParallel, "lblParallelList");
    lblParallelList->setGeometry(4, 2, 100, 22);
    cmbParallel = named<QComboBox>(pnlParallel, "cmbParallel");
    cmbParallel->setGeometry(kFieldLeft - 12, 0, 110, 24);
    pnlTCPIP = panel("pnlTCPIP");
    lblIPAddress = named<QLabel>(pnlTCPIP, "lblIPAddress");
    lblIPAddress->setGeometry(4, 2, 100, 22);
    txtIPAddress = named<QLineEdit>(pnlTCPIP, "txtIPAddress");
    txtIPAddress->setGeometry(kFieldLeft - 12, 0, 150, 24);
    btnIP = named<QPushButton>(pnlTCPIP, "btnIP");
    btnIP->setGeometry(kFieldLeft + 144, 0, 90, 26);
    connect(btnIP, &QPushButton::clicked, this, &T_frmPrinterManage_Label::btnIPClick);

    lblNotes = named<QLabel>(this, "lblNotes");
    lblNotes->setGeometry(kLabelLeft, 170, 105, 22);
    edtNotes = named<QLineEdit>(this, "edtNotes");
    edtNotes->setGeometry(kFieldLeft, 168, kFieldWidth, 26);
    edtlbl_PrtVerOfTool = named<QLabel>(this, "edtlbl_PrtVerOfTool");
    edtlbl_PrtVerOfTool->setGeometry(kLabelLeft, 204, 105, 22);
    cmbPrtVerOfTool = named<QComboBox>(this, "cmbPrtVerOfTool");
    cmbPrtVerOfTool->setGeometry(kFieldLeft, 202, kFieldWidth, 26);
    connect(cmbPrtVerOfTool, &QComboBox::currentIndexChanged, this, &T_frmPrinterManage_Label::cmbPrtVerOfToolChange);
    mmolPrtVerOfTool = named<QPlainTextEdit>(this, "mmolPrtVerOfTool");
    mmolPrtVerOfTool->setReadOnly(true);
    mmolPrtVerOfTool->setGeometry(kFieldLeft, 234, kFieldWidth, 52);

    pnlTool = named<QWidget>(this, "pnlTool");
    pnlTool->setGeometry(0, 298, kWidth, 40);
    btnOK = named<QPushButton>(pnlTool, "btnOK");
    btnConnectTest = named<QPushButton>(pnlTool, "btnConnectTest");
    btnClose = named<QPushButton>(pnlTool, "btnClose");
    btnOK->setGeometry(24, 4, 100, 30);
    btnConnectTest->setGeometry(146, 4, 100, 30);
    btnClose->setGeometry(268, 4, 100, 30);
    connect(btnOK, &QPushButton::clicked, this, &T_frmPrinterManage_Label::btnOKClick);
    connect(btnConnectTest, &QPushButton::clicked, this, &T_frmPrinterManage_Label::btnConnectTestClick);
    // Close only rejects; run still returns whatever logic_.changed() reports, so a change made
    // before closing is still reported.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(kWidth, 344);
}

void T_frmPrinterManage_Label::refreshTexts() {
    auto t = [this](const char* key) { return q(logic_.text(key)); };
    setWindowTitle(t("FormPrinterManage_Caption"));
    lblPrinterName->setText(t("FormPrinterManage_lblPrinterName"));
    gpbPortInformation->setTitle(t("FormPrinterManage_gpbPortInformation"));
    lblPortType->setText(t("FormPrinterManage_lblPortType"));
    lblUSB->setText(t("FormPrinterManage_lblUSB"));
    lblSerial->setText(t("FormPrinterManage_lblSerial"));
    lblBaudrate->setText(t("FormPrinterManage_lblBaudrate"));
    lblParallelList->setText(t("FormPrinterManage_lblParallelList"));
    lblIPAddress->setText(t("FormPrinterManage_lblIPAddress"));
    btnIP->setText(t("FormDLFile_btnIPMessage"));
    // The label is two text keys joined, the same pattern as the tool-version label below.
    lblNotes->setText(t("Lang_All_00210250_11") + t("Lang_All_00010002_11"));
    edtlbl_PrtVerOfTool->setText(t("Lang_All_00210372_11") + t("Lang_All_00010002_11"));
    btnOK->setText(t("FormPrinterManage_btnOK"));
    btnConnectTest->setText(t("FormPrinterManage_btnConnectTest"));
    btnClose->setText(t("_Close"));
}

void T_frmPrinterManage_Label::refreshFromState() {
    // Raised for the whole refill, so any change slot reached while the controls are set returns
    // at once instead of collecting half-filled values.
    refreshing_ = true;
    const auto& st = logic_.state;
    {
        QSignalBlocker block(cmbPrinterName);
        cmbPrinterName->clear();
        for (const auto& m : st.models) cmbPrinterName->addItem(q(m));
        cmbPrinterName->setEditText(q(st.modelText));
    }
    // Selects the port type by name; if several entries match, the last one wins, and if none
    // matches the first entry is used. With {"USB","COM","NET"} and "NET", type is 2.
    int type = 0;
    for (std::size_t i = 0; i < st.portTypes.size(); ++i)
        if (st.portTypes[i] == st.portType) type = static_cast<int>(i);
    setItems(cmbPortType, st.portTypes, type);
    setItems(cmbSerialList, st.serialPorts, st.serialIndex);
    setItems(cmbBaudrate, st.baudRates, st.baudIndex);
    setItems(cmbParallel, st.parallelPorts, st.parallelIndex);
    txtIPAddress->setText(q(st.ipAddress));
    edtNotes->setText(q(st.notes));
    setItems(cmbPrtVerOfTool, st.versionNames, st.versionIndex);
    mmolPrtVerOfTool->setPlainText(q(st.versionDescription));
    btnIP->setVisible(st.ipButtonVisible);
    btnConnectTest->setVisible(st.connectTestVisible);
    // With the test button hidden, the two remaining buttons are spread out. With a 392-wide bar
    // and two 100-wide buttons the gap is (392-200)/3 = 64, so OK moves to x 64 and Close to
    // 64+100+64 = 228.
    if (!st.connectTestVisible) {
        // OK and Close spaced evenly over the button bar.
        int gap = (pnlTool->width() - btnOK->width() - btnClose->width()) / 3;
        btnOK->move(gap, btnOK->y());
        btnClose->move(btnOK->x() + btnOK->width() + gap, btnClose->y());
    }
    showPortPanel();
    refreshing_ = false;
}

// A port type other than the four known names hides every panel.
void T_frmPrinterManage_Label::showPortPanel() {
    const std::string& t = logic_.state.portType;
    pnlUSB->setVisible(t == "USB");
    pnlSerial->setVisible(t == "COM");
    pnlParallel->setVisible(t == "LPT");
    pnlTCPIP->setVisible(t == "NET");
}

// Copies the editable values back into the state. The port type is not copied here;
// cmbPortTypeChange passes it to the logic directly.
void T_frmPrinterManage_Label::collect() {
    auto& st = logic_.state;
    st.modelText = s(cmbPrinterName->currentText());
    st.serialIndex = cmbSerialList->currentIndex();
    st.baudIndex = cmbBaudrate->currentIndex();
    st.parallelIndex = cmbParallel->currentIndex();
    st.ipAddress = s(txtIPAddress->text());
    st.notes = s(edtNotes->text());
    st.versionIndex = cmbPrtVerOfTool->currentIndex();
}

// The order matters: show() prepares the state before it is copied into the controls, and exec()
// blocks until OK accepts or Close rejects.
bool T_frmPrinterManage_Label::run() {
    logic_.show();
    refreshTexts();
    refreshFromState();
    ApplyLanguageFont(this, logic_.font());
    exec();
    return logic_.changed();
}

bool T_frmPrinterManage_Label::runAdd() {
    logic_.prepareAdd();
    return run();
}

bool T_frmPrinterManage_Label::runModify(const PrinterEntry& entry) {
    logic_.prepareModify(entry);
    return run();
}

// Collects first so values typed on the current panel are in the state before the logic changes
// the port type and the full refresh rebuilds every control.
void T_frmPrinterManage_Label::cmbPortTypeChange() {
    if (refreshing_) return;
    collect();
    logic_.portTypeChanged(s(cmbPortType->currentText()));
    refreshFromState();
}

// Only the version list, its description and the IP button are refreshed; a full refreshFromState
// would clear the name combo and reset its text while the user is still typing.
void T_frmPrinterManage_Label::cmbPrinterNameChange() {
    if (refreshing_) return;
    collect();
    logic_.modelChanged(s(cmbPrinterName->currentText()));
    refreshing_ = true;
    setItems(cmbPrtVerOfTool, logic_.state.versionNames, logic_.state.versionIndex);
    mmolPrtVerOfTool->setPlainText(q(logic_.state.versionDescription));
    btnIP->setVisible(logic_.state.ipButtonVisible);
    refreshing_ = false;
}

// Rebuilds the list from the models the logic filters by the typed text just before the popup
// opens. Signals are blocked so clearing does not reach cmbPrinterNameChange, and updates are
// paused while the list changes.
void T_frmPrinterManage_Label::cmbPrinterNameDropDown() {
    QString typed = cmbPrinterName->currentText();
    QSignalBlocker block(cmbPrinterName);
    cmbPrinterName->setUpdatesEnabled(false);
    cmbPrinterName->clear();
    for (const auto& m : logic_.filteredModels(s(typed))) cmbPrinterName->addItem(q(m));
    // clear() also empties the edit text, so the typed text and a cursor at its end are restored.
    cmbPrinterName->setEditText(typed);
    cmbPrinterName->lineEdit()->setCursorPosition(typed.size());
    cmbPrinterName->setUpdatesEnabled(true);
}

// A version change only touches the description; no other state is collected or redrawn.
void T_frmPrinterManage_Label::cmbPrtVerOfToolChange() {
    if (refreshing_) return;
    logic_.versionChanged(s(cmbPrtVerOfTool->currentText()));
    mmolPrtVerOfTool->setPlainText(q(logic_.state.versionDescription));
}

// The dialog closes only when logic_.ok() accepts the collected values; otherwise it stays open
// with the user's input kept.
void T_frmPrinterManage_Label::btnOKClick() {
    collect();
    if (logic_.ok()) accept();
}

void T_frmPrinterManage_Label::showPrinterBusy(bool busy) {
    btnConnectTest->setEnabled(!busy);
    btnOK->setEnabled(!busy);
}

// Collects first so the test uses the values on screen, not the state from the last refresh.
void T_frmPrinterManage_Label::btnConnectTestClick() {
    collect();
    logic_.connectionTest();
}

void T_frmPrinterManage_Label::btnIPClick() {
    // If the picker returns nothing, the address field keeps its text.
    if (auto address = TForm13::pick(logic_.context(), this)) txtIPAddress->setText(q(*address));
}

}  // namespace zarvo
