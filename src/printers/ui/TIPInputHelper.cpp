/*
 * Makes four line edits act as one dotted address. Each box is limited to three characters, key
 * presses are filtered in eventFilter, and textEdited drives the automatic move to the next box.
 * address joins the four texts with dots and setAddress splits one, both in the box order a, b, c,
 * d.
 */
#include "printers/ui/TIPInputHelper.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace zarvo {

TIPInputHelper::TIPInputHelper(QLineEdit* a, QLineEdit* b, QLineEdit* c, QLineEdit* d, QObject* parent)
    : QObject(parent), boxes_{a, b, c, d} {
    for (int i = 0; i < 4; ++i) {
        boxes_[i]->setMaxLength(3);
        boxes_[i]->installEventFilter(this);
        // textEdited fires only for user edits, so setAddress never moves the focus.
        connect(boxes_[i], &QLineEdit::textEdited, this, [this, i] { textChanged(i); });
    }
}

QString TIPInputHelper::address() const {
    QStringList parts;
    for (QLineEdit* box : boxes_) parts << box->text();
    return parts.join('.');
}

void TIPInputHelper::setAddress(const QString& text) {
    QStringList parts = text.split('.');
    // Each part is cut to three characters and missing parts are emptied: "10.0.1" fills 10, 0, 1
    // and leaves the fourth box empty; "1234.5" gives 123, 5 and two empty boxes.
    for (int i = 0; i < 4; ++i) boxes_[i]->setText(i < parts.size() ? parts[i].left(3) : QString());
}

bool TIPInputHelper::eventFilter(QObject* watched, QEvent* event) {
    // Events other than key presses, and key presses for widgets that are not one of the four
    // boxes, go to the default handling.
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    int index = -1;
    for (int i = 0; i < 4; ++i)
        if (boxes_[i] == watched) index = i;
    if (index < 0) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Backspace is let through before any text test, so deleting always works.
    if (key->key() == Qt::Key_Backspace) return false;
    if (text == ".") {
        // After three digits the focus has already moved on; the "." typed
        // next lands in an empty box and must not skip it.
        if (!boxes_[index]->text().isEmpty()) focusNext(index);
        return true;
    }
    // isDigit also accepts non-ASCII digits, whose code points are above '9', so only 0 to 9 pass.
    if (text.size() == 1 && text[0].isDigit() && text[0] <= QChar('9')) return false;
    // Navigation keys keep working; every other character is swallowed.
    if (text.isEmpty() || !text[0].isPrint()) return false;
    return true;
}

void TIPInputHelper::textChanged(int index) {
    // At three characters the focus moves on; the box's maximum length stops it from ever holding
    // more.
    if (boxes_[index]->hasFocus() && boxes_[index]->text().size() >= 3) focusNext(index);
}

void TIPInputHelper::focusNext(int index) {
    // Index 3 is the last box, which never passes the focus on.
    if (index >= 3) return;
    QLineEdit* next = boxes_[index + 1];
    // A hidden or disabled next box keeps the focus where it is.
    if (!next->isVisible() || !next->isEnabled()) return;
    next->setFocus();
    next->selectAll();
}

}  // namespace zarvo
