#pragma once
#include <QComboBox>
#include <QDialog>

#include "printers/PrinterDialogLogic.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zarvo {

// A combo box that says when its list is about to drop down, so the list can
// be rebuilt for the text typed so far.
class DropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        emit aboutToDropDown();
        QComboBox::showPopup();
    }
signals:
    void aboutToDropDown();
};

// The add/modify printer dialog: model, port type and settings, notes and
// tool-version. It copies PrinterDialogLogic's state into its controls and
// reports every change back.
class T_frmPrinterManage_Label : public QDialog {
    Q_OBJECT
public:
    // While a printer job runs, the connection test and OK wait for it.
    void showPrinterBusy(bool busy);
    T_frmPrinterManage_Label(PrinterDialogLogic& logic, QWidget* parent = nullptr);

    // Shows the dialog modally in add or modify mode; true when the list changed.
    bool runAdd();
    bool runModify(const PrinterEntry& entry);

    void refreshTexts();
    // Copies the logic's state into the controls.
    void refreshFromState();

private slots:
    void cmbPortTypeChange();
    void cmbPrinterNameChange();
    void cmbPrinterNameDropDown();
    void cmbPrtVerOfToolChange();
    void btnOKClick();
    void btnConnectTestClick();
    // Fills the address with one picked from the printers found on the network.
    void btnIPClick();

private:
    void collect();
    void showPortPanel();
    bool run();

    PrinterDialogLogic& logic_;
    bool refreshing_ = false;

    QLabel* lblPrinterName = nullptr;
    DropDownComboBox* cmbPrinterName = nullptr;
    QGroupBox* gpbPortInformation = nullptr;
    QLabel* lblPortType = nullptr;
    QComboBox* cmbPortType = nullptr;
    QWidget *pnlUSB = nullptr, *pnlSerial = nullptr, *pnlParallel = nullptr, *pnlTCPIP = nullptr;
    QLabel *lblUSB = nullptr, *lblSerial = nullptr, *lblBaudrate = nullptr, *lblParallelList = nullptr,
           *lblIPAddress = nullptr;
    QComboBox *cmbSerialList = nullptr, *cmbBaudrate = nullptr, *cmbParallel = nullptr;
    QLineEdit* txtIPAddress = nullptr;
    QPushButton* btnIP = nullptr;
    QLabel* lblNotes = nullptr;
    QLineEdit* edtNotes = nullptr;
    QLabel* edtlbl_PrtVerOfTool = nullptr;
    QComboBox* cmbPrtVerOfTool = nullptr;
    QPlainTextEdit* mmolPrtVerOfTool = nullptr;
    QWidget* pnlTool = nullptr;
    QPushButton *btnOK = nullptr, *btnConnectTest = nullptr, *btnClose = nullptr;
};

}  // namespace zarvo
