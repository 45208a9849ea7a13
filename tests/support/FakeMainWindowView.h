/*
 * A MainWindowView for tests that does nothing on screen but counts each refresh request and keeps
 * the last font and icon it was given, so a test can check what the main window's logic asked of
 * its window.
 */
#pragma once
#include <string>
#include <vector>

#include "printers/MainWindowView.h"

namespace zarvo::test {

// Counts what the main window's logic asks of its window.
struct FakeMainWindowView : MainWindowView {
    // Every refresh is counted; columnWidthSets counts only those that asked for column widths, so
    // it never exceeds listRefreshes.
    void refreshPrinterList(bool setColumnWidths) override {
        ++listRefreshes;
        if (setColumnWidths) ++columnWidthSets;
    }
    void refreshSelection() override { ++selectionRefreshes; }
    void refreshTexts() override { ++textRefreshes; }
    void applyLanguageFont(const LanguageFont& f) override { font = f; }
    void loadIcon(const std::filesystem::path& p) override { icon = p; }
    void refreshFunctions() override { ++functionRefreshes; }

    int functionRefreshes = 0, listRefreshes = 0, columnWidthSets = 0, selectionRefreshes = 0, textRefreshes = 0;
    LanguageFont font;
    std::filesystem::path icon;
};

}  // namespace zarvo::test
