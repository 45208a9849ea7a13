#pragma once
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/ui/JobDialog.h"
#include "parameters/KestrelSettings.h"
#include "parameters/TObj_Ult_PrtPara.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace zarvo {

class AppContext;
struct JobEnding;

// The parameter form of the large label family: every setting read and
// written one by one through the key/value protocol in the printer's
// flavour, and (print-area models) saved to and loaded from a settings
// file. The window only shows what KestrelSettings holds: reading and
// setting run as jobs off the window's thread (the status line names each
// parameter as it is read); Set closes the form once it has run.
class T_frmParaSet_Kestrel : public JobDialog {
    Q_OBJECT
public:
    explicit T_frmParaSet_Kestrel(AppContext& ctx, QWidget* parent = nullptr);
    ~T_frmParaSet_Kestrel() override;

    KestrelSettings& logic() { return *logic_; }
    // The file dialogs of Save and Load (tests answer them); an empty name cancels.
    using FileChooser = std::function<QString(bool save)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    void btnSetClick();
    void btnSaveClick();
    void btnLoadClick();

protected:
    T_frmParaSet_Kestrel(AppContext& ctx, QWidget* parent, KeyValueFormVariant variant, const char* name);
    void showEvent(QShowEvent* event) override;

private:
    enum class Work { None, Read, Set };

    void FormCreate();
    void buildPrintingPage();
    void buildBluetoothPage();
    void buildNetworkPages();
    void buildUserParaBPage();
    void buildButtons();
    QLabel* label(QWidget* parent, const char* name);
    QComboBox* combo(QWidget* parent, const char* name);
    QLineEdit* edit(QWidget* parent, const char* name, int maxLength);
    QGroupBox* radioGroup(QWidget* parent, const char* name);
    void InitLanguage();
    void FormShow();
    void applyVisibility();
    void layOut();
    void tmATimer();
    void CheckValue(QLineEdit* edit);
    void cmbProtocolChange();
    void cmbDHCPChange();
    void cmbJudgePaperModeChange();
    void cmbReleasePaperChange();
    bool runJob(Work work, std::function<void()> job);
    void jobEnded(const JobEnding& ending) override;
    void showBusy();
    void showStatus(const std::string& text);
    void showMessages(const KestrelSettings::Outcome& outcome);
    void showControls();
    void takeControls();
    std::string text(const std::string& key, const char* fallback = "") const;

    AppContext& ctx_;
    KeyValueFormVariant variant_;
    std::shared_ptr<KestrelSettings> logic_;
    std::shared_ptr<KestrelSettings::Outcome> outcome_;
    TObj_Ult_PrtParaManage rows_;
    FileChooser chooseFile_;
    Work work_ = Work::None;
    bool shown_ = false;

    std::map<std::string, QComboBox*, std::less<>> combos_;
    std::map<std::string, QButtonGroup*, std::less<>> radios_;
    std::map<std::string, QLineEdit*, std::less<>> edits_;
    std::map<std::string, QWidget*, std::less<>> widgets_;  // every named widget, for captions and visibility

    QTabWidget* pagecA = nullptr;
    QGroupBox* gpbBT = nullptr;
    QPushButton *btnSet = nullptr, *btnClose = nullptr, *btnSave = nullptr, *btnLoad = nullptr;
    QPushButton *btnRestoreSnapshot = nullptr, *btnCompareSnapshots = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer *tmA = nullptr, *tmClear = nullptr;
};

// The reduced sibling: text commands only, no settings file, no save action.
class T_frmParaSet_Plover : public T_frmParaSet_Kestrel {
    Q_OBJECT
public:
    explicit T_frmParaSet_Plover(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zarvo
