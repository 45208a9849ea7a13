#pragma once
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/ui/QtTranslations.h"
#include "printers/MainWindowLogic.h"
#include "printers/MainWindowView.h"
#include "printers/PrinterDialogLogic.h"
#include "printers/ui/GuiThreadMainWindowView.h"
#include "printers/ui/PrinterJobs.h"

class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace zarvo {

class AppContext;
class PrinterDialogLogic;
class SystemOptionsPanel;
class T_frmPrinterManage_Label;

// The main window: the printer list with its maintenance buttons, the
// function panel (or the system options panel) and the bottom row. It only
// turns user actions into calls on MainWindowLogic and shows what the logic
// holds.
class T_frmMain_Label : public QWidget, public MainWindowView {
    Q_OBJECT
public:
    explicit T_frmMain_Label(AppContext& ctx, QWidget* parent = nullptr);
    ~T_frmMain_Label() override;

    MainWindowLogic& logic() { return logic_; }
    QPushButton* functionButton(const std::string& name) const;
    // Printer work started from this window and its dialogs.
    PrinterJobs& printerJobs() { return *jobs_; }
    // Runs printer work as a job; false while another printer action runs.
    bool runPrinterJob(const std::string& name, std::function<void()> work);

    // MainWindowView
    void refreshPrinterList(bool setColumnWidths) override;
    void refreshSelection() override;
    void refreshTexts() override;
    void applyLanguageFont(const LanguageFont& font) override;
    void loadIcon(const std::filesystem::path& icon) override;
    void refreshFunctions() override;

    static constexpr int kFunctionButtonWidth = 160;
    static constexpr int kFunctionButtonHeight = 30;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void lvPrinterListClick();
    void btnAddPrinterClick();
    void btnModifyPrinterClick();
    void btnDeletePrinterClick();
    void sbtnFunctionClick();
    void sbtnSysParaClick();
    void btnMoreClick();
    void mitemGetPrtBasNameClick();
    // The printer information and printer status windows.
    void btnPrinterInformationClick();
    void Button4Click();
    void Button2Click();
    // The font windows (Button3: TfrmDLF; Button1: TfrmDLFont or TfrmDLUF).
    void Button1Click();
    void Button3Click();
    void btnCommandTestClick();
    // The advanced settings window after the printer check.
    void btnAdvancedSettingsClick();
    // The parameter form of the selected printer's model family.
    void btnParameterSettingClick();
    // The firmware dispatch and the Wi-Fi module update.
    void btnDFUClick();
    void btnWifiFirewateDownloadClick();
    // The batch update window, for a printer that takes text commands.
    void btnFWAllUpdateClick();
    void btnQuitClick();
    // Re-addresses the remembered network entry to an address found on the network.
    void btnIPMessageClick();
    void btnPrintTextClick();
    void btnRfidSetClick();
    void btnScanTestClick();

private:
    void buildControls();
    void layoutWindow();
    // While a job runs, every printer action and the list are disabled.
    void showPrinterBusy(bool busy);
    // The shared click of the advanced settings window's buttons: the port
    // step as a job, then the network settings window over `window`.
    void advancedSettingsButtonClick(QWidget* window);

    AppContext& ctx_;
    GuiThreadMainWindowView viewOnGuiThread_{*this, this};
    MainWindowLogic logic_;
    PrinterJobs* jobs_ = nullptr;
    bool shown_ = false;
    bool refreshing_ = false;

    QLabel* lblPrinterList = nullptr;
    QTreeWidget* lvPrinterList = nullptr;
    QPushButton *btnAddPrinter = nullptr, *btnModifyPrinter = nullptr, *btnDeletePrinter = nullptr,
                *btnConnectTest = nullptr;
    QFrame* scrollboxA = nullptr;
    QToolButton *sbtnFunction = nullptr, *sbtnSysPara = nullptr;
    QGroupBox* gpbFunction = nullptr;
    SystemOptionsPanel* sboxSysPara = nullptr;
    std::map<std::string, QPushButton*> functionButtons_;
    QtTranslations qtTranslations_;
    QPushButton *btnDFU = nullptr, *btnFWAllUpdate = nullptr, *btnQuit = nullptr, *btnMore = nullptr;
    QMenu* PMenuMore = nullptr;
    std::unique_ptr<PrinterDialogLogic> printerDialogLogic_;
    T_frmPrinterManage_Label* printerDialog_ = nullptr;
    // The parameter forms the parameter button can show.
    ParameterFormRegistry parameterForms_;
};

}  // namespace zarvo
