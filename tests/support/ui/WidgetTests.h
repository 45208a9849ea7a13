#pragma once
// What window tests share: running the event loop until a condition holds,
// and finding a window's controls by their component names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>

namespace zarvo::test {

// Runs the event loop until `done` or a generous limit (a hang fails, it
// does not block the suite).
inline bool spinUntil(const std::function<bool()>& done, int limitMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The control of type W named `name` below `w`; a missing one fails the test.
template <typename W>
W* child(QWidget& w, const char* name) {
    auto* c = w.findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

}  // namespace zarvo::test
