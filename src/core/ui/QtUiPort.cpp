/*
 * Shows message and input boxes on the GUI thread for callers on any thread. showMessage and
 * inputBox hand execMessageBox or execInputBox to CallOnGuiThread through gui_, an object living
 * in the application's thread, and pass the answer of a closed box as the value for a given-up
 * call. setBusy is queued without waiting, and applyBusy counts nested busy calls so the wait
 * cursor is set once and restored once.
 */
#include "core/ui/QtUiPort.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "core/ui/GuiThreadCall.h"

namespace zarvo {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

// The answer for a box closed without a button: Ok for a box with only Ok, else Cancel; a worker
// whose job is cancelled before the answer gets the same.
MsgAnswer closedAnswer(const MessageBoxRequest& r) {
    return r.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}
}  // namespace

QtUiPort::QtUiPort() : gui_(std::make_unique<QObject>()) {
    // A QObject belongs to the thread that creates it; created on a worker, gui_ would run queued
    // calls there, so it is moved into the application's thread.
    if (auto* app = QCoreApplication::instance(); app && gui_->thread() != app->thread())
        gui_->moveToThread(app->thread());
}

QtUiPort::~QtUiPort() = default;

MsgAnswer QtUiPort::showMessage(const MessageBoxRequest& r) {
    return CallOnGuiThread<MsgAnswer>(
        gui_.get(), [this, r] { return execMessageBox(r); }, closedAnswer(r));
}

std::optional<std::string> QtUiPort::inputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& value) {
    return CallOnGuiThread<std::optional<std::string>>(
        gui_.get(), [this, caption, prompt, value] { return execInputBox(caption, prompt, value); }, std::nullopt);
}

void QtUiPort::setBusy(bool busy) {
    if (OnGuiThread()) {
        applyBusy(busy);
        return;
    }
    QMetaObject::invokeMethod(
        gui_.get(), [this, busy] { applyBusy(busy); }, Qt::QueuedConnection);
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
    // defaultButton indexes the list built above, so for YesNoCancel 2 selects Cancel; an index
    // outside it leaves Qt's choice.
    if (r.defaultButton >= 0 && r.defaultButton < buttons.size()) box.setDefaultButton(buttons[r.defaultButton]);
    if (r.topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    int result = box.exec();
    switch (result) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    // Cancel and a box closed without a button both land here and map through closedAnswer.
    default: return closedAnswer(r);
    }
}

std::optional<std::string> QtUiPort::execInputBox(const std::string& caption, const std::string& prompt,
                                                  const std::string& value) {
    bool ok = false;
    QString text =
        QInputDialog::getText(QApplication::activeWindow(), q(caption), q(prompt), QLineEdit::Normal, q(value), &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
}

void QtUiPort::applyBusy(bool busy) {
    if (busy) {
        // Only the first of nested busy calls sets the cursor and only the matching last unbusy
        // restores it: busy, busy, unbusy keeps the wait cursor. An unbusy at depth 0 is ignored.
        if (busyDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0) {
        if (--busyDepth_ == 0) QApplication::restoreOverrideCursor();
    }
}

}  // namespace zarvo
