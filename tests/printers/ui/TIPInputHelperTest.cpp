/*
 * Sends synthetic key presses to four line edits joined by TIPInputHelper. It checks that only
 * digits and dots get through, that each box holds at most three characters, that address() joins
 * the boxes with dots, and that focus moves on only to a box that is visible.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "printers/ui/TIPInputHelper.h"

using namespace zarvo;

namespace {
// Maps '.' to Key_Period, a digit to its own key and anything else to Key_A. Each press goes to
// the focused widget so that focus moves made by the helper are followed.
void type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        int key = c == '.' ? Qt::Key_Period : (c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &press);
    }
}
}  // namespace

TEST(TIPInputHelper, DigitsDotsAndFocusMoves) {
    QWidget window;
    QLineEdit *a = new QLineEdit(&window), *b = new QLineEdit(&window), *c = new QLineEdit(&window),
              *d = new QLineEdit(&window);
    TIPInputHelper helper(a, b, c, d);
    window.show();
    QApplication::setActiveWindow(&window);
    a->setFocus();
    // In "127x.0.0.1234", the x is dropped, each dot moves on to the next box, and the last box
    // stops at "123".
    type(a, "127x.0.0.1234");
    EXPECT_EQ(helper.address().toStdString(), "127.0.0.123") << "letters are swallowed, the last box stops at three";
    EXPECT_EQ(a->maxLength(), 3);

    helper.setAddress("10.1");
    // Setting "10.1" fills only two boxes; the two empty ones still add their dots, giving
    // "10.1..".
    EXPECT_EQ(helper.address().toStdString(), "10.1..");

    // The focus only moves to a visible box.
    helper.setAddress("");
    c->hide();
    b->setFocus();
    // Three digits fill b; c is hidden, so the focus stays on b.
    type(b, "255");
    EXPECT_TRUE(b->hasFocus());
}
