/*
 * Runs the printer command test window, which has tabbed pages of commands in text or hex, a panel
 * for send, repeat and read settings, control-code buttons, and an area that shows the data
 * received. Work on the printer (open, send, repeat, read, switch control set, close) runs one job
 * at a time through runJob and JobRunner. work_ records which kind is running so that jobEnded and
 * showBusy can react to it. The logic object reports back through this window's view methods,
 * which are called on the job's thread and queue their widget changes onto the window's thread.
 * Closing is always routed through a final Close job, with any running job cancelled first.
 */
#include "diagnostics/ui/T_frmCommandTest.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

namespace {

constexpr int kHintTipMs = 3000;
// Indexed together with kControlPlaceholders, so the order of names must match the order of
// placeholders.
constexpr const char* kCodeButtonNames[] = {"SOH", "STX", "CR", "ESC", "CountBy"};
// Indexed together with controlSetButtons and ControlCodeSets(), so all three share one order.
constexpr const char* kSetButtonNames[] = {"btnStandard", "btnAlternate", "btnAlternate2"};

std::string s(const QString& t) { return t.toStdString(); }

// The first character a key press types, or 0 for keys that type nothing
// or only a control character (backspace, delete, Enter, arrows, shortcuts).
char32_t typedCharacter(const QKeyEvent& key) {
    // Shortcuts such as Ctrl+C report text too, so any Ctrl, Alt or Meta press is treated as
    // typing nothing and is let through.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
    const QString t = key.text();
    if (t.isEmpty() || !t.at(0).isPrint()) return 0;
    // toUcs4 joins a surrogate pair, so a character outside the basic plane comes back as one code
    // point.
    return t.toUcs4().value(0);
}

}  // namespace

T_frmCommandTest::T_frmCommandTest(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx), logic_(ctx) {
    setObjectName("T_frmCommandTest");
    setWindowTitle(QStringLiteral("打印机测试"));
    setModal(true);
    runner_ = new JobRunner(this);
    // Each job's end is reported back through jobEnded.
    connect(runner_, &JobRunner::ended, this, &T_frmCommandTest::jobEnded);
    // From here on the logic can call the window's view methods, including from the job thread.
    logic_.setView(this);
    buildControls();
    layoutWindow();
}

T_frmCommandTest::~T_frmCommandTest() {
    // A running job is cancelled and waited for before the objects it uses go.
    delete runner_;
    runner_ = nullptr;
}

// ---- building ------------------------------------------------------------------------------

void T_frmCommandTest::buildControls() {
    tabCommandPages = named<QTabWidget>(this, "tabCommandPages");
    for (std::size_t i = 0; i < RE.size(); ++i) {
        const std::string page = "P" + std::to_string(i + 1), editor = "RE" + std::to_string(i + 1);
        P[i] = named<QWidget>(tabCommandPages, page.c_str());
        RE[i] = named<QPlainTextEdit>(P[i], editor.c_str());
        auto* box = new QVBoxLayout(P[i]);
        box->setContentsMargins(2, 2, 2, 2);
        box->addWidget(RE[i]);
        tabCommandPages->addTab(P[i], QString::number(static_cast<int>(i) + 1));
        // Lets eventFilter drop keys that are not hex digits while a page is in hex mode.
        RE[i]->installEventFilter(this);
        RE[i]->setContextMenuPolicy(Qt::CustomContextMenu);
        // All pages share one edit menu; the lambda passes along which page asked for it.
        connect(RE[i], &QWidget::customContextMenuRequested, this,
                [this, e = RE[i]](const QPoint& at) { showEditMenu(e, at); });
    }
    pmnuEdit = new QMenu(this);
    pmnuEdit->setObjectName("pmnuEdit");
    mitemCopy = pmnuEdit->addAction(QStringLiteral("复制"));
    mitemCopy->setObjectName("mitemCopy");
    mitemPaste = pmnuEdit->addAction(QStringLiteral("粘贴"));
    mitemPaste->setObjectName("mitemPaste");

    txtReadData = named<QPlainTextEdit>(this, "txtReadData");
    txtReadData->setReadOnly(true);
    lblReadData = named<QLabel>(this, "lblReadData");
    btnLoadFile = named<QPushButton>(this, "btnLoadFile");
    connect(btnLoadFile, &QPushButton::clicked, this, &T_frmCommandTest::btnLoadFileClick);
    txtLoadFileName = named<QLineEdit>(this, "txtLoadFileName");
    txtLoadFileName->setReadOnly(true);
    btnClose = named<QPushButton>(this, "btnClose");
    connect(btnClose, &QPushButton::clicked, this, &T_frmCommandTest::close);
    lblSendTip = named<QLabel>(this, "lblSendTip");
    lblSendTip->hide();
    timHintTip = new QTimer(this);
    timHintTip->setObjectName("timHintTip");
    // Single shot: each successful send restarts it, so the tip hides 3 seconds after the last
    // send.
    timHintTip->setSingleShot(true);
    timHintTip->setInterval(kHintTipMs);
    connect(timHintTip, &QTimer::timeout, lblSendTip, &QLabel::hide);
    timSend = new QTimer(this);
    timSend->setObjectName("timSend");
    // Refreshes the repeat count label while a repeat runs; its interval is set when the repeat
    // starts.
    connect(timSend, &QTimer::timeout, this, &T_frmCommandTest::showRepeatCount);
    buildControlGroups();
}

void T_frmCommandTest::buildSendPanel(QWidget* panel) {
    gpbDataType = named<QGroupBox>(panel, "gpbDataType");
    rdoChar = named<QRadioButton>(gpbDataType, "rdoChar");
    rdoHex = named<QRadioButton>(gpbDataType, "rdoHex");
    rdoChar->setChecked(true);
    auto* types = new QHBoxLayout(gpbDataType);
    types->addWidget(rdoChar);
    types->addWidget(rdoHex);
    // Only rdoHex is connected, because it toggles on both switches; connecting rdoChar as well
    // would convert the page twice.
    connect(rdoHex, &QRadioButton::toggled, this, &T_frmCommandTest::dataTypeChanged);

    btnSend = named<QPushButton>(panel, "btnSend");
    connect(btnSend, &QPushButton::clicked, this, &T_frmCommandTest::btnSendClick);
    chkRecycle = named<QCheckBox>(panel, "chkRecycle");
    lblRecycleTerTime = named<QLabel>(panel, "lblRecycleTerTime");
    txtSleepTime = named<QLineEdit>(panel, "txtSleepTime");
    txtSleepTime->setText("1000");
    lblSleepTimeHint = named<QLabel>(panel, "lblSleepTimeHint");
    lblRecycleTimes = named<QLabel>(panel, "lblRecycleTimes");
    chkSendAndRead = named<QCheckBox>(panel, "chkSendAndRead");
    lblReadDataLen = named<QLabel>(panel, "lblReadDataLen");
    txtReadLen = named<QLineEdit>(panel, "txtReadLen");
    txtReadLen->setText("256");
    for (QLineEdit* field : {txtSleepTime, txtReadLen}) {
        field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
        field->setMaximumWidth(80);
        // Leaving a field normalises its value through fieldLeft; the validator alone lets through
        // empty text or any length of digits.
        connect(field, &QLineEdit::editingFinished, this, [this, field] { fieldLeft(field); });
    }
    btnReadData = named<QPushButton>(panel, "btnReadData");
    connect(btnReadData, &QPushButton::clicked, this, &T_frmCommandTest::btnReadDataClick);
    btnClearCurTab = named<QPushButton>(panel, "btnClearCurTab");
    connect(btnClearCurTab, &QPushButton::clicked, this, &T_frmCommandTest::btnClearCurTabClick);
    btnClearAllTab = named<QPushButton>(panel, "btnClearAllTab");
    connect(btnClearAllTab, &QPushButton::clicked, this, &T_frmCommandTest::btnClearAllTabClick);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    grid->addWidget(gpbDataType, row++, 0, 1, 3);
    grid->addWidget(btnSend, row++, 0, 1, 3);
    grid->addWidget(chkRecycle, row, 0, 1, 2);
    grid->addWidget(lblRecycleTimes, row++, 2);
    grid->addWidget(lblRecycleTerTime, row, 0);
    grid->addWidget(txtSleepTime, row, 1);
    grid->addWidget(lblSleepTimeHint, row++, 2);
    grid->addWidget(chkSendAndRead, row++, 0, 1, 3);
    grid->addWidget(lblReadDataLen, row, 0);
    grid->addWidget(txtReadLen, row++, 1);
    grid->addWidget(btnReadData, row++, 0, 1, 3);
    // The stretch row pushes the two clear buttons to the bottom of the panel.
    grid->setRowStretch(row++, 1);
    grid->addWidget(btnClearCurTab, row++, 0, 1, 3);
    grid->addWidget(btnClearAllTab, row++, 0, 1, 3);
}

void T_frmCommandTest::buildControlGroups() {
    gControlCode = named<QGroupBox>(this, "gControlCode");
    auto* sets = new QHBoxLayout(gControlCode);
    for (std::size_t i = 0; i < controlSetButtons.size(); ++i) {
        controlSetButtons[i] = named<QPushButton>(gControlCode, kSetButtonNames[i]);
        sets->addWidget(controlSetButtons[i]);
        // Each button captures its own index into ControlCodeSets().
        connect(controlSetButtons[i], &QPushButton::clicked, this, [this, i] { switchControlSet(i); });
    }
    gCode = named<QGroupBox>(this, "gCode");
    auto* codes = new QHBoxLayout(gCode);
    for (std::size_t i = 0; i < codeButtons.size(); ++i) {
        codeButtons[i] = named<QPushButton>(gCode, kCodeButtonNames[i]);
        // The captions are the placeholders a page holds, in every language.
        codeButtons[i]->setText(
            QString::fromUtf8(kControlPlaceholders[i].data(), static_cast<qsizetype>(kControlPlaceholders[i].size())));
        codeButtons[i]->setFocusPolicy(Qt::NoFocus);  // the caret stays in the page
        codes->addWidget(codeButtons[i]);
        // The index picks both the placeholder shown on the button and the insertion the logic
        // returns.
        connect(codeButtons[i], &QPushButton::clicked, this, [this, i] { insertControlCharacter(i); });
    }
    // Shown once the printer has said it speaks DPL.
    gControlCode->hide();
    gCode->hide();
}

void T_frmCommandTest::layoutWindow() {
    auto* panel = new QWidget(this);
    buildSendPanel(panel);
    auto* top = new QHBoxLayout;
    top->addWidget(tabCommandPages, 1);
    top->addWidget(panel);
    auto* groups = new QHBoxLayout;
    groups->addWidget(gControlCode);
    groups->addWidget(gCode, 1);
    auto* file = new QHBoxLayout;
    file->addWidget(btnLoadFile);
    file->addWidget(txtLoadFileName, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblSendTip);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto* all = new QVBoxLayout(this);
    // The command pages get three parts of the spare height and the received data two.
    all->addLayout(top, 3);
    all->addLayout(groups);
    all->addLayout(file);
    all->addWidget(lblReadData);
    all->addWidget(txtReadData, 2);
    all->addLayout(bottom);
    resize(820, 620);
}

// ---- texts ---------------------------------------------------------------------------------

QString T_frmCommandTest::caption(const char* key, const char* fallback) const {
    const std::string t = ctx_.Text(key);
    // A key with no text in the current language falls back to the built-in Chinese caption.
    return QString::fromStdString(t.empty() ? std::string(fallback) : t);
}

void T_frmCommandTest::InitLanguage() {
    setWindowTitle(caption("FormCommandTest_Caption", "打印机测试"));
    gpbDataType->setTitle(caption("FormCommandTest_gpbDataType", "数据类别"));
    rdoChar->setText(caption("FormCommandTest_rdoChar", "文本"));
    rdoHex->setText(caption("FormCommandTest_rdoHex", "十六进制"));
    btnSend->setText(caption("FormCommandTest_btnSend1", "发送"));
    chkRecycle->setText(caption("FormCommandTest_chkRecycle", "循环发送"));
    lblRecycleTerTime->setText(caption("FormCommandTest_lblRecycleTerTime", "循环间隔："));
    lblSleepTimeHint->setText(caption("FormCommandTest_lblSleepTimeHint", "(>100ms)"));
    chkSendAndRead->setText(caption("FormCommandTest_chkSendAndRead", "发送并接收数据"));
    lblReadDataLen->setText(caption("FormCommandTest_lblReadDataLen", "接收数据长度："));
    btnReadData->setText(caption("FormCommandTest_btnReadData", "读取"));
    lblReadData->setText(caption("FormCommandTest_lblReadData", "数据接收区："));
    btnLoadFile->setText(caption("FormCommandTest_btnLoadFilee", "载入文件"));
    btnClearCurTab->setText(caption("FormCommandTest_btnClearCurTab", "清空当前页"));
    btnClearAllTab->setText(caption("FormCommandTest_btnClearAllTab", "清空所有"));
    btnClose->setText(caption("FormCommandTest_btnClose", "关闭"));
    lblSendTip->setText(caption("FormCommandTest_lblSendTip", "发送成功！"));
    mitemCopy->setText(caption("FormCommandTest_mitemCopy", "复制"));
    mitemPaste->setText(caption("FormCommandTest_mitemPaste", "粘贴"));
    for (std::size_t i = 0; i < controlSetButtons.size(); ++i) {
        const ControlCodeSet& set = ControlCodeSets()[i];
        controlSetButtons[i]->setText(caption(set.captionKey.data(), set.defaultCaption.data()));
    }
    // These two captions also depend on state, so they are rebuilt instead of being set from a
    // fixed key.
    showControlSetCaption();
    showRepeatCount();
    ApplyLanguageFont(this, ctx_.localisation.font());
}

void T_frmCommandTest::showControlSetCaption() {
    QString title = caption("FormPrintTextLabel_lblControlCode", "控制符号");
    // With a control set chosen the title is the base caption, ":" and the set's caption; without
    // one it is the base caption only.
    if (const ControlCodeSet* set = logic_.controlSet())
        title += ":" + caption(set->captionKey.data(), set->defaultCaption.data());
    gControlCode->setTitle(title);
}

void T_frmCommandTest::showRepeatCount() {
    lblRecycleTimes->setText(q(RepeatCountText(logic_.repeatCount(), s(caption("FormCommandTest_Times", "次")))));
}

// ---- events --------------------------------------------------------------------------------

void T_frmCommandTest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // The captions are set on first show, and the open job starts at once; the lambda may use this
    // because the destructor waits for the job.
    InitLanguage();
    runJob(Work::Open, [this] {
        logic_.Open();
        return JobEnding::finished();
    });
}

void T_frmCommandTest::closeEvent(QCloseEvent* event) {
    if (closed_) {
        QDialog::closeEvent(event);
        return;
    }
    // Until the Close job has ended, a close only starts the closing sequence; jobEnded then calls
    // done itself.
    event->ignore();
    requestClose();
}

void T_frmCommandTest::reject() {
    // Escape goes the same way as closing, so the port is always closed by a job first.
    if (closed_) QDialog::reject();
    else requestClose();
}

void T_frmCommandTest::requestClose() {
    closing_ = true;
    // jobEnded sees closing_ and calls requestClose again, which then finds the runner idle and
    // starts the Close job.
    if (runner_->busy()) runner_->requestCancel();  // the repeat stops, then the port is closed
    else
        runJob(Work::Close, [this] {
            logic_.Close();
            return JobEnding::finished();
        });
}

bool T_frmCommandTest::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && hexMode()) {
        const char32_t c = typedCharacter(*static_cast<QKeyEvent*>(event));
        // Swallowing the key keeps the character out of the page; keys that type nothing, such as
        // Backspace or the arrows, still work.
        if (c != 0 && !HexCharacterAllowed(c)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void T_frmCommandTest::showEditMenu(QPlainTextEdit* editor, const QPoint& at) {
    // exec blocks until the menu is dismissed and returns the chosen action, or null when none was
    // chosen.
    QAction* chosen = pmnuEdit->exec(editor->mapToGlobal(at));
    if (chosen == mitemCopy) editor->copy();
    else if (chosen == mitemPaste) editor->paste();
}

// ---- page work on this thread ---------------------------------------------------------------

QPlainTextEdit* T_frmCommandTest::currentEditor() const {
    const int i = tabCommandPages->currentIndex();
    // With no current tab (index -1) the first page is used, so callers always get an editor.
    return i >= 0 && i < static_cast<int>(RE.size()) ? RE[static_cast<std::size_t>(i)] : RE[0];
}

bool T_frmCommandTest::hexMode() const { return rdoHex->isChecked(); }

void T_frmCommandTest::dataTypeChanged(bool hexNow) {
    QPlainTextEdit* editor = currentEditor();
    // Only the page on screen is converted; other pages keep their text as it is.
    auto converted = logic_.ConvertPage(s(editor->toPlainText()), hexNow);
    if (!converted) {
        // The page keeps its view; so do the buttons.
        QSignalBlocker block(rdoHex);
        (hexNow ? rdoChar : rdoHex)->setChecked(true);
        return;
    }
    editor->setPlainText(q(*converted));
}

void T_frmCommandTest::insertControlCharacter(std::size_t index) {
    // Nothing is inserted when the logic offers no text for this button in the current mode.
    if (auto text = logic_.Insertion(index, hexMode())) currentEditor()->insertPlainText(q(*text));
}

void T_frmCommandTest::fieldLeft(QLineEdit* field) {
    const std::string text = s(field->text());
    // Which rule applies depends only on the field; the field then shows the normalised value.
    field->setText(q(field == txtSleepTime ? IntervalFieldRule(text) : ReadLengthFieldRule(text)));
}

void T_frmCommandTest::btnClearCurTabClick() {
    currentEditor()->clear();
    // Clearing a page also clears the received data, as clearing all pages does.
    txtReadData->clear();
}

void T_frmCommandTest::btnClearAllTabClick() {
    for (QPlainTextEdit* editor : RE) editor->clear();
    txtReadData->clear();
}

void T_frmCommandTest::btnLoadFileClick() {
    const QString path = QFileDialog::getOpenFileName(this, btnLoadFile->text());
    if (!path.isEmpty()) loadFile(path.toStdString());
}

void T_frmCommandTest::loadFile(const std::filesystem::path& path) {
    // The path is shown even when loading fails; the page is replaced only when the logic returns
    // text for the current mode.
    txtLoadFileName->setText(q(path.string()));
    if (auto page = logic_.LoadFile(path, hexMode())) currentEditor()->setPlainText(q(*page));
}

// ---- printer work ----------------------------------------------------------------------------

bool T_frmCommandTest::runJob(Work work, std::function<JobEnding()> job) {
    // A second job is never queued; the click is simply dropped.
    if (runner_->busy()) return false;
    work_ = work;
    // The job's context is not passed on; repeat jobs reach their cancel flag through
    // Job::current().
    runner_->start(Job::fromFunction("CommandTest", [job = std::move(job)](JobContext&) { return job(); }));
    showBusy();
    return true;
}

void T_frmCommandTest::showBusy() {
    const bool busy = runner_->busy();
    const bool repeating = busy && work_ == Work::Repeat;
    // During a repeat, Send stays enabled because it acts as the stop button.
    btnSend->setEnabled(!busy || repeating);
    // Reading opens and closes the port the repeat is using.
    btnReadData->setEnabled(!busy);
    // Switching the control set would also talk to the port, so the buttons are disabled during
    // any job.
    for (QPushButton* b : controlSetButtons) b->setEnabled(!busy);
}

void T_frmCommandTest::jobEnded(const JobEnding& ending) {
    const Work ended = work_;
    work_ = Work::None;
    if (ended == Work::Open) {
        // The control-code groups appear only once the open job has found out that the printer
        // speaks DPL.
        gControlCode->setVisible(logic_.dplPrinter());
        gCode->setVisible(logic_.dplPrinter());
        showControlSetCaption();
    }
    if (ended == Work::Repeat) showRepeating(false);
    showBusy();
    // The end of the Close job is the only place where the window really closes.
    if (ended == Work::Close) {
        closed_ = true;
        done(QDialog::Rejected);
        return;
    }
    // While closing, the failure of the cancelled job is not reported; the Close job follows
    // instead.
    if (closing_) {
        requestClose();
        return;
    }
    logic_.ShowFailure(ending);
}

void T_frmCommandTest::btnSendClick() {
    // While a repeat runs, the click is a stop request; the repeat ends through jobEnded.
    if (work_ == Work::Repeat) {
        runner_->requestCancel();
        return;
    }
    auto bytes = logic_.BuildBytes(s(currentEditor()->toPlainText()), hexMode());
    if (!bytes) return;
    // Normalises the read length now, because editingFinished may not have fired if the user
    // clicks Send straight from the field.
    fieldLeft(txtReadLen);
    if (chkRecycle->isChecked()) {
        startRepeat(*bytes);
        return;
    }
    runJob(Work::Send,
           [this, bytes = *bytes, andRead = chkSendAndRead->isChecked(), length = FieldNumber(s(txtReadLen->text()))] {
               return logic_.SendOnce(bytes, andRead, length);
           });
}

void T_frmCommandTest::startRepeat(const std::string& bytes) {
    // The interval is normalised before it is read, so the repeat and the label timer use the
    // rule's value.
    fieldLeft(txtSleepTime);
    const int interval = FieldNumber(s(txtSleepTime->text()));
    const bool started = runJob(Work::Repeat, [this, bytes, interval, andRead = chkSendAndRead->isChecked(),
                                               length = FieldNumber(s(txtReadLen->text()))] {
        // The stop button and closing the window cancel the job.
        return logic_.Repeat(bytes, interval, andRead, length, [] { return Job::current()->cancelRequested(); });
    });
    // A refused start leaves the Send caption and the timer unchanged.
    if (!started) return;
    // The label refreshes at the same pace as the sends.
    timSend->setInterval(interval);
    showRepeating(true);
}

void T_frmCommandTest::showRepeating(bool repeating) {
    btnSend->setText(repeating ? caption("FormCommandTest_btnSend2", "停止")
                               : caption("FormCommandTest_btnSend1", "发送"));
    // The interval is fixed for the whole repeat, so its field is locked.
    txtSleepTime->setEnabled(!repeating);
    if (repeating) timSend->start();
    else timSend->stop();
    showRepeatCount();
}

void T_frmCommandTest::btnReadDataClick() {
    fieldLeft(txtReadLen);
    // The length is normalised and copied before the job starts, as for sending.
    runJob(Work::Read, [this, length = FieldNumber(s(txtReadLen->text()))] { return logic_.ReadData(length); });
}

void T_frmCommandTest::switchControlSet(std::size_t index) {
    // The logic reports the new set through showControlSet, which updates the group title.
    runJob(Work::Switch, [this, index] {
        logic_.SwitchControlSet(ControlCodeSets()[index]);
        return JobEnding::finished();
    });
}

// ---- CommandTestView: from the job's thread to this one -----------------------------------

void T_frmCommandTest::showControlSet() {
    // Called on the job thread; the update is queued to run on the window's thread.
    QMetaObject::invokeMethod(
        this, [this] { showControlSetCaption(); }, Qt::QueuedConnection);
}

void T_frmCommandTest::showSendTip() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            lblSendTip->show();
            timHintTip->start();
        },
        Qt::QueuedConnection);
}

// Called on the job thread; the text is turned into a QString before queuing, so the caller's
// string need not outlive the call.
void T_frmCommandTest::appendReceived(const std::string& hexPairs) {
    QMetaObject::invokeMethod(
        this,
        [this, text = q(hexPairs)] {
            // Moving the caret to the end makes new data append even after the user has clicked
            // inside the text.
            txtReadData->moveCursor(QTextCursor::End);
            txtReadData->insertPlainText(text);
        },
        Qt::QueuedConnection);
}

}  // namespace zarvo
