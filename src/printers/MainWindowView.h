#pragma once
#include <filesystem>

#include "core/Localisation.h"

namespace zarvo {

// What the main window's logic asks of the window. The window pulls the
// state it shows (entries, selection, texts) from MainWindowLogic.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    // Rebuild the printer list rows; set the column widths when asked.
    virtual void refreshPrinterList(bool setColumnWidths) = 0;
    // Show the logic's selected index as selected and scroll it into view.
    virtual void refreshSelection() = 0;
    // Read every caption again (language switch, start-up).
    virtual void refreshTexts() = 0;
    virtual void applyLanguageFont(const LanguageFont& font) = 0;
    virtual void loadIcon(const std::filesystem::path& icon) = 0;
    // Show the gated function buttons, lay out the window and the system
    // options panel, and show the selected printer's read-only values.
    virtual void refreshFunctions() = 0;
};

}  // namespace zarvo
