#pragma once
#include <QScrollArea>

#include "parameters/TObj_Ult_PrtPara.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zarvo {

class MainWindowLogic;

// The system options panel of the main window: the selected printer's
// resolved names and VID/PID texts, the tool language and the protocol type,
// stacked by a parameter row manager.
class SystemOptionsPanel : public QScrollArea {
    Q_OBJECT
public:
    SystemOptionsPanel(MainWindowLogic& logic, QWidget* parent);

    // Captions, visibility and the values of the selected printer.
    void refreshTexts();
    void refreshValues();

    QComboBox* cmbToolLang = nullptr;
    QLineEdit* txtLangID = nullptr;
    QLineEdit* txtPrtVpidTemp = nullptr;

signals:
    // btnGetProtocolType or btnVpidMg: the window reads the protocol type as a job.
    void readProtocolTypeRequested();

private slots:
    void cmbToolLangChange();
    void btnSetToolLangOrOtherClick();
    void btnGetToolLangOrOtherClick();

private:
    void buildRows();
    void fillLanguages();

    MainWindowLogic& logic_;
    QWidget* inner_ = nullptr;
    TObj_Ult_PrtParaManage rows_;
    QPlainTextEdit* mmoInfo = nullptr;
    QLabel *txtlbl_PrtBasName = nullptr, *txtlbl_ToolLang = nullptr, *txtlbl_LangID = nullptr,
           *txtLbl_PrtVpidS = nullptr, *txtLbl_PrtVpidTemp = nullptr, *txtlbl_Map = nullptr,
           *txtlbl_ProtocolType = nullptr;
    QLineEdit *edtPrtBasName = nullptr, *edtInfo_PrtName = nullptr, *edtInfo_PrtVpid = nullptr, *txtPrtVpidS = nullptr,
              *txtMap = nullptr, *txtProtocolType = nullptr;
    QPushButton *btnVpidMg = nullptr, *btnGetProtocolType = nullptr, *btnSetToolLangOrOther = nullptr,
                *btnGetToolLangOrOther = nullptr;
    QWidget* pnlSetOrOther = nullptr;
};

}  // namespace zarvo
