#pragma once
#include <string>
#include <vector>

#include "testprint/TextPrintJobs.h"

namespace zarvo {

class AppContext;
class FeatureNumbers;
class Settings;

// One entry of the encoding list: its name and code page.
struct CodePageChoice {
    std::string name;
    int codePage = 0;
};
// The entries from the comma-separated names and codes of the language file
// ("FormPrintText_cmbLanguage_Item" / "…_ItemCode"). The i-th name takes the
// i-th code; a name without a numeric code is left out.
std::vector<CodePageChoice> CodePageChoices(const std::string& names, const std::string& codes);

// The size fields of a label window: their ranges (what the range labels
// show) and defaults.
struct LabelSizes {
    int minWidth = 10, maxWidth = 0, minHeight = 10, maxHeight = 210;
    std::string defaultWidth, defaultHeight;
    std::string widthRange() const;   // "(10-108)mm"
    std::string heightRange() const;  // "(10-210)mm"
};
LabelSizes LabelSizesFor(PrintTextWindow window, bool rangeListModel, const std::string& paperWidth);

// The model data of the print jobs for the selected model (base name for the
// built-in lists, catalogue keys and features).
//
// The catalogue keys "UseVectorFont", "Dunnock_PrintText_2" and
// "Dunnock_PrintText_3" carry no job of their own and are not read.
TextPrintModel TextPrintModelOf(const Settings& settings, const FeatureNumbers* features, const std::string& basName);

// What a print window asks for.
struct PrintTextRequest {
    std::string text;           // UTF-8, as typed
    std::string width, height;  // the size fields (label windows)
    bool encodingChecked = false;
    int codePage = 0;  // the chosen entry's code page
};

// The logic behind one of the four print windows: what the window shows for
// the selected model, and the print itself.
class TextPrinting {
public:
    // `paperWidth` is the model's paper width (label windows).
    TextPrinting(AppContext& ctx, PrintTextWindow window, std::string paperWidth = {});

    PrintTextWindow window() const { return window_; }
    const TextPrintModel& model() const { return model_; }
    const LabelSizes& sizes() const { return sizes_; }
    // Feature FTNNo_PrintableWidth_NotVisible hides the size fields (their
    // defaults are printed); FTNNo_PrintTextLanguage_NotVisible hides the
    // encoding controls; "Egret_PrintTextLanguageDisable" disables them.
    bool sizeFieldsVisible() const { return sizeVisible_; }
    bool encodingVisible() const { return encodingVisible_; }
    bool encodingEnabled() const { return encodingEnabled_; }
    const std::vector<CodePageChoice>& codePages() const { return codePages_; }

    // Checks the request (text present and shorter than 5000 characters,
    // sizes within their ranges), opens the connection, prints and closes
    // the connection; every failure is shown once as an error box. True when
    // everything was written. Runs as a job off the window's thread.
    bool Print(const PrintTextRequest& request);
    // The checks Print makes before it opens the connection: false (the
    // reason shown as an error box) when the request is refused.
    bool Check(const PrintTextRequest& request);
    // The writes the request makes before any printer exchange (for the
    // windows that need none): the label and TForm25 jobs.
    PrintWrites Writes(const PrintTextRequest& request, bool labelPaper = false) const;

private:
    // The printer exchanges before the writes; false when the print ends.
    bool prepare(const PrintTextRequest& request, PrintWrites& writes);
    TextEncoding encoding(const PrintTextRequest& request) const;
    std::string text(const std::string& key) const;

    AppContext& ctx_;
    PrintTextWindow window_;
    TextPrintModel model_;
    LabelSizes sizes_;
    bool sizeVisible_ = true, encodingVisible_ = true, encodingEnabled_ = true;
    std::vector<CodePageChoice> codePages_;
};

}  // namespace zarvo
