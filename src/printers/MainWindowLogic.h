#pragma once
#include <optional>
#include <string>
#include <vector>

#include "editions/LanguageList.h"
#include "editions/TOemClass.h"
#include "printers/FunctionGating.h"
#include "printers/FunctionRunner.h"
#include "printers/MainWindowView.h"
#include "printers/ModelResolution.h"
#include "printers/PrinterListStore.h"

namespace zarvo {

class AppContext;

// The names the selected printer resolved to: the entry's model, its base
// model and the printer library's model name.
struct SelectedPrinterNames {
    std::string defName;
    std::string basName;
    std::string libraryModel;
};

// Everything the main window decides: start-up and shutdown steps, the printer
// list and its selection, the language list and language switching.
class MainWindowLogic {
public:
    MainWindowLogic(AppContext& ctx, MainWindowView& view);

    // A line for the developer log (the row layouts report their placements).
    void DebugLog(const std::string& line);

    // Window life cycle.
    void FormCreate();
    void FormShow();
    void FormDestroy();

    // --- printer list -----------------------------------------------------------
    // Fills the list from the file, restores the selection and selects.
    void LoadPrinterList();
    const std::vector<PrinterEntry>& entries() const { return store_.entries(); }
    std::optional<std::size_t> selectedIndex() const { return selected_; }
    std::size_t rememberedIndex() const { return remembered_; }
    // The entry the dialog modifies: the remembered one.
    std::optional<PrinterEntry> rememberedEntry() const {
        if (remembered_ < entries().size()) return entries()[remembered_];
        return std::nullopt;
    }
    // A click or key in the list: row -1 means empty space.
    void selectPrinter(int row);
    // The selection again (before every function), from the list's selection.
    void reselect() { selectPrinter(selected_ ? static_cast<int>(*selected_) : -1); }
    // With nothing selected the remembered entry is selected again.
    void reselectIfNothingSelected() {
        if (!selected_) selectPrinter(-1);
    }
    // From now on the program works with `entry`, whatever the list shows:
    // every later selection (the one before each function) applies it
    // again, and the list's remembered selection is left as it is. For a
    // program that names its printer on its command line.
    void pinPrinter(const PrinterEntry& entry);
    bool deleteEnabled() const { return store_.entries().size() > 1; }
    // Asks, removes the selected entry, selects its successor. False when
    // cancelled or failed (the failure is shown).
    bool deleteSelectedPrinter();
    // Dialog results: add at the end (selects it; asks first when the same
    // model on the same port is already listed) or replace the remembered
    // entry. Each change reads the file again and finds the entry by its
    // content, so a list another program changed meanwhile loses nothing; an
    // entry that is no longer there is reported and nothing is changed.
    bool addPrinter(const PrinterEntry& entry);
    bool modifyPrinter(const PrinterEntry& entry);
    // Replaces `shown` (the entry as the dialog was opened with it).
    bool modifyPrinter(const PrinterEntry& shown, const PrinterEntry& entry);
    // Network re-address of the remembered entry.
    bool readdressPrinter(const std::string& address);
    int firstColumnWidth() const;

    // --- texts and language ---------------------------------------------------
    std::string caption() const;
    // The language the window shows (also for the toolkit's own texts).
    const std::string& languageId() const;
    const std::vector<LanguageChoice>& languages() const { return languages_; }
    // Switches to the language shown under `name`; false when not in the list.
    bool switchLanguageByName(const std::string& name);
    void switchLanguage(const std::string& id);
    std::string selectedToolLanguageName() const { return toolLanguageName_; }

    // The model of the default line written into an empty list.
    std::string defaultModel() const;

    // --- function buttons and system options ---------------------------------------
    const GatingResult& gating() const { return gating_; }
    // Caption of a function button in the current language (its designed
    // caption when the language gives no text); nullopt when the button has
    // no language key and keeps its designed caption.
    std::optional<std::string> functionCaption(const std::string& button) const;
    // Caption of a system-options row; real-test mode marks the rows it shows.
    std::string optionCaption(const std::string& base) const;
    bool realTestRowsVisible() const;
    // btnSetToolLangOrOther: saves the language shown under `name` (empty when
    // not offered) and switches to it.
    void setToolLanguage(const std::string& name);
    // btnGetToolLangOrOther: the saved language's name, when it is offered.
    std::optional<std::string> savedToolLanguageName();
    // The language rows of the system options panel, as the edition wants them.
    bool toolLanguageRowVisible() const { return edition().showLanguageRow == 1; }
    bool languageIdRowVisible() const { return edition().showLanguageIdRow == 1; }
    const TOemClass& edition() const;
    // A VID/PID typed into the system options panel (tried at the next selection).
    void setTypedVidPid(const std::string& text) { typedVidPid_ = text; }
    // Matches the attached USB devices against a printer name (recording the
    // outcome in its check file); nullopt when no device matched.
    std::optional<UsbModelMatch> identifyUsb(const std::string& name);
    // The message of the last USB identification that found no match.
    const std::string& lastUsbMessage() const { return lastUsbMessage_; }
    void setProtocolTypeText(std::string text) {
        protocolTypeText_ = std::move(text);
        view_.refreshFunctions();
    }
    std::string vidPidList() const { return vidPidList_; }
    std::string text(const std::string& key) const;
    SelectedPrinterNames selectedPrinterNames() const;
    bool debugMode();
    // A printer job that ended with a failure it did not show itself.
    void showJobFailure(const std::string& messageKey, int code);
    FunctionRunner& functions() { return functions_; }
    // The system's serial or parallel ports, for the printer dialog.
    std::vector<std::string> listPorts(const std::string& kind);
    // Developer menu: shows the entry's name and the resolved base model.
    void showResolvedNames();
    // Text shown in txtProtocolType.
    std::string protocolTypeText() const { return protocolTypeText_; }
    // The VID/PID texts of the selected printer.
    std::string vidPidText() const { return vidPidText_; }

private:
    // The steps of the first showing, in their order.
    void settleFilesAndOptions();
    void settleLanguage();
    void reportUnusableLanguageFile();
    void prepareLanguageFile();
    std::string settleEdition();
    void resetProtocolType();
    void buildCatalogueLists();
    void loadTexts();
    void restoreToolLanguage(const std::string& savedToolLanguage);
    void checkPrinterLibrary();

    void applySelection(const PrinterEntry& entry);
    std::optional<PrinterEntry> pinned_;
    void buildModelList();
    void reportFailure(const ListResult& r);
    void prepareCommandLibrary();
    void gateFunctions();

    AppContext& ctx_;
    MainWindowView& view_;
    PrinterListStore store_;
    std::optional<std::size_t> selected_;
    std::size_t remembered_ = 0;
    bool firstLoadDone_ = false;
    std::vector<LanguageChoice> languages_;
    std::string toolLanguageName_;
    GatingResult gating_;
    std::string protocolTypeText_;
    std::string vidPidText_;
    std::string vidPidList_;
    std::string typedVidPid_;
    std::string lastUsbMessage_;
    TOemClass plainEdition_;
    FunctionRunner functions_{ctx_, *this};
};

}  // namespace zarvo
