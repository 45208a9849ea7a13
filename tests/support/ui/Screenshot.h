#pragma once
// Window pictures for looking at a window by eye: with ZARVO_SCREENSHOTS set
// to a folder, window tests save what they show there as NAME.png.
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <string>

namespace zarvo::test {

inline void SaveScreenshot(QWidget& window, const std::string& name) {
    const char* folder = std::getenv("ZARVO_SCREENSHOTS");
    if (!folder || !*folder) return;
    QDir().mkpath(QString::fromUtf8(folder));
    window.grab().save(QDir(QString::fromUtf8(folder)).filePath(QString::fromStdString(name) + ".png"));
}

}  // namespace zarvo::test
