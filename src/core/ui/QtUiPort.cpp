#include "core/ui/QtUiPort.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/Job.h"

namespace zarvo {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

// One call handed from a worker to the GUI thread.
template <class R>
struct HandedCall {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<R> answer;
    bool givenUp = false;  // the worker stopped waiting: do not show the box
    bool dropped = false;  // the queued call was destroyed without running
};

// Owned by the queued functor only: when Qt destroys the functor without
// running it (the receiver went away), the waiting worker is released.
template <class R>
struct DropNotice {
    std::shared_ptr<HandedCall<R>> call;
    ~DropNotice() {
        std::lock_guard lock(call->mutex);
        if (!call->answer) {
            call->dropped = true;
            call->answered.notify_all();
        }
    }
};

MsgAnswer closedAnswer(const MessageBoxRequest& r) {
    return r.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}
}  // namespace

QtUiPort::QtUiPort() : gui_(std::make_unique<QObject>()) {
    if (auto* app = QCoreApplication::instance(); app && gui_->thread() != app->thread())
        gui_->moveToThread(app->thread());
}

QtUiPort::~QtUiPort() = default;

bool QtUiPort::onGuiThread() const {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

template <class R>
R QtUiPort::callOnGuiThread(std::function<R()> call, R ifGivenUp) {
    auto handed = std::make_shared<HandedCall<R>>();
    auto notice = std::make_shared<DropNotice<R>>(handed);
    QMetaObject::invokeMethod(
        gui_.get(),
        [notice, call = std::move(call)] {
            auto& h = *notice->call;
            {
                std::lock_guard lock(h.mutex);
                if (h.givenUp) return;
            }
            R r = call();
            std::lock_guard lock(h.mutex);
            h.answer = std::move(r);
            h.answered.notify_all();
        },
        Qt::QueuedConnection);
    notice.reset();

    // Without a job there is no cancel to watch; with one, look at its flag
    // now and then, so that a runner being destroyed is never kept waiting.
    const Job* job = Job::current();
    std::unique_lock lock(handed->mutex);
    while (!handed->answer && !handed->dropped) {
        if (job && job->cancelRequested()) {
            handed->givenUp = true;
            return ifGivenUp;
        }
        if (job)
            handed->answered.wait_for(lock, std::chrono::milliseconds(20));
        else
            handed->answered.wait(lock);
    }
    return handed->answer ? std::move(*handed->answer) : ifGivenUp;
}

MsgAnswer QtUiPort::showMessage(const MessageBoxRequest& r) {
    if (onGuiThread()) return execMessageBox(r);
    return callOnGuiThread<MsgAnswer>([this, r] { return execMessageBox(r); }, closedAnswer(r));
}

std::optional<std::string> QtUiPort::inputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& value) {
    if (onGuiThread()) return execInputBox(caption, prompt, value);
    return callOnGuiThread<std::optional<std::string>>(
        [this, caption, prompt, value] { return execInputBox(caption, prompt, value); }, std::nullopt);
}

void QtUiPort::setBusy(bool busy) {
    if (onGuiThread()) {
        applyBusy(busy);
        return;
    }
    QMetaObject::invokeMethod(gui_.get(), [this, busy] { applyBusy(busy); }, Qt::QueuedConnection);
}

MsgAnswer QtUiPort::execMessageBox(const MessageBoxRequest& r) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(q(r.caption));
    box.setText(q(r.text));
    switch (r.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    QList<QMessageBox::StandardButton> buttons;
    switch (r.buttons) {
    case MsgButtons::Ok: buttons = {QMessageBox::Ok}; break;
    case MsgButtons::OkCancel: buttons = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case MsgButtons::YesNo: buttons = {QMessageBox::Yes, QMessageBox::No}; break;
    case MsgButtons::YesNoCancel: buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    }
    QMessageBox::StandardButtons set;
    for (auto b : buttons) set |= b;
    box.setStandardButtons(set);
    if (r.defaultButton >= 0 && r.defaultButton < buttons.size())
        box.setDefaultButton(buttons[r.defaultButton]);
    if (r.topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    int result = box.exec();
    switch (result) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: return closedAnswer(r);
    }
}

std::optional<std::string> QtUiPort::execInputBox(const std::string& caption,
                                                  const std::string& prompt,
                                                  const std::string& value) {
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), q(caption), q(prompt),
                                         QLineEdit::Normal, q(value), &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
}

void QtUiPort::applyBusy(bool busy) {
    if (busy) {
        if (busyDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0) {
        if (--busyDepth_ == 0) QApplication::restoreOverrideCursor();
    }
}

} // namespace zarvo
