#pragma once
#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "core/ui/JobRunner.h"
#include "diagnostics/CommandTest.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace zarvo {

class AppContext;

// The command test window: raw commands typed as text or hexadecimal, sent
// to the selected printer once or repeatedly, the answers shown as
// hexadecimal; for DPL printers the control-character set. It only turns
// user actions into calls on CommandTest and shows what comes back; the
// printer work runs as jobs, one at a time.
class T_frmCommandTest : public QDialog, private CommandTestView {
    Q_OBJECT
public:
    explicit T_frmCommandTest(AppContext& ctx, QWidget* parent = nullptr);
    ~T_frmCommandTest() override;

    CommandTest& logic() { return logic_; }
    // True while printer work of the window runs.
    bool busy() const { return runner_->busy(); }
    // Loads a file into the current page (btnLoadFile after its file dialog).
    void loadFile(const std::filesystem::path& path);

public slots:
    // Closing waits for the printer work: a repeat is stopped first, then the
    // port is closed, then the window goes.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Work { None, Open, Switch, Send, Repeat, Read, Close };

    void buildControls();
    void buildSendPanel(QWidget* panel);
    void buildControlGroups();
    void layoutWindow();
    void InitLanguage();
    QString caption(const char* key, const char* fallback) const;

    void btnSendClick();
    void btnReadDataClick();
    void btnLoadFileClick();
    void btnClearCurTabClick();
    void btnClearAllTabClick();
    void switchControlSet(std::size_t index);
    void insertControlCharacter(std::size_t index);
    void dataTypeChanged(bool hexNow);
    void fieldLeft(QLineEdit* field);
    void showEditMenu(QPlainTextEdit* editor, const QPoint& at);

    // Starts printer work; false while other work runs.
    bool runJob(Work work, std::function<JobEnding()> job);
    void jobEnded(const JobEnding& ending);
    void startRepeat(const std::string& bytes);
    void showRepeating(bool repeating);
    void showBusy();
    void requestClose();
    void showControlSetCaption();
    void showRepeatCount();
    QPlainTextEdit* currentEditor() const;
    bool hexMode() const;

    // CommandTestView, called from the job's thread.
    void showControlSet() override;
    void showSendTip() override;
    void appendReceived(const std::string& hexPairs) override;

    AppContext& ctx_;
    CommandTest logic_;
    JobRunner* runner_ = nullptr;
    Work work_ = Work::None;
    bool shown_ = false;
    bool closing_ = false;
    bool closed_ = false;

    // Components, named as the designer named them.
    QTabWidget* tabCommandPages = nullptr;
    std::array<QWidget*, 5> P{};
    std::array<QPlainTextEdit*, 5> RE{};
    QGroupBox* gpbDataType = nullptr;
    QRadioButton *rdoChar = nullptr, *rdoHex = nullptr;
    QPushButton* btnSend = nullptr;
    QCheckBox* chkRecycle = nullptr;
    QLineEdit* txtSleepTime = nullptr;
    QLabel *lblRecycleTerTime = nullptr, *lblSleepTimeHint = nullptr, *lblRecycleTimes = nullptr;
    QCheckBox* chkSendAndRead = nullptr;
    QLineEdit* txtReadLen = nullptr;
    QLabel* lblReadDataLen = nullptr;
    QPushButton* btnReadData = nullptr;
    QPlainTextEdit* txtReadData = nullptr;
    QLabel* lblReadData = nullptr;
    QPushButton* btnLoadFile = nullptr;
    QLineEdit* txtLoadFileName = nullptr;
    QPushButton *btnClearCurTab = nullptr, *btnClearAllTab = nullptr, *btnClose = nullptr;
    QLabel* lblSendTip = nullptr;
    QGroupBox* gControlCode = nullptr;
    std::array<QPushButton*, 3> controlSetButtons{};  // btnStandard, btnAlternate, btnAlternate2
    QGroupBox* gCode = nullptr;
    std::array<QPushButton*, 5> codeButtons{};  // SOH, STX, CR, ESC, CountBy
    QTimer *timHintTip = nullptr, *timSend = nullptr;
    QMenu* pmnuEdit = nullptr;
    QAction *mitemCopy = nullptr, *mitemPaste = nullptr;
};

}  // namespace zarvo
