#include <gtest/gtest.h>
#include <QApplication>

#include "connection/NetworkSearch.h"

// Window tests run with one QApplication on the offscreen platform, and with
// the search's loopback guard on even when started by hand rather than by
// CTest: a window test that searches with the default target must be
// refused, never broadcast.
int main(int argc, char** argv) {
    qputenv(zarvo::kLoopbackOnlyVariable, "1");
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
