#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ToolVersions.h"
#include "core/Localisation.h"
#include "printers/PrinterEntry.h"

namespace zarvo {

class AppContext;
class MainWindowLogic;

// Lists the system's ports of a kind ("COM" or "LPT"), names as the system
// gives them (e.g. "COM3:").
using PortLister = std::function<std::vector<std::string>(const std::string& kind)>;
// Opens and closes a port setting once; shows its own messages.
using ConnectionTester = std::function<void(const std::string& portParameter)>;

// Everything the add/modify printer dialog shows and decides. The dialog
// copies the state into its controls and reports the user's changes back.
class PrinterDialogLogic {
public:
    enum class Mode { Add, Modify };

    PrinterDialogLogic(AppContext& ctx, MainWindowLogic& main, PortLister ports, ConnectionTester tester);

    void prepareAdd();
    void prepareModify(const PrinterEntry& entry);
    // Fills the state as the dialog is shown.
    void show();

    // --- user actions --------------------------------------------------------
    void portTypeChanged(const std::string& type);
    void modelChanged(const std::string& typed);
    // The models offered while typing: all when empty, else those containing
    // the text ignoring case, sorted.
    std::vector<std::string> filteredModels(const std::string& typed) const;
    void versionChanged(const std::string& name);
    // Checks the input and saves the entry; true when the dialog may close.
    bool ok();
    void connectionTest();
    // The port parameter the controls describe ("Invalid" for an unknown type).
    std::string portParameter() const;
    // Why the port the controls describe could never be opened (no serial or
    // parallel port chosen, an empty or malformed IP address), as the
    // message to show; nullopt when it is usable.
    std::optional<std::string> portProblem() const;

    // --- what the dialog shows ------------------------------------------------
    struct State {
        Mode mode = Mode::Add;
        std::vector<std::string> models;  // cmbPrinterName items (sorted)
        std::string modelText;            // cmbPrinterName text
        std::vector<std::string> portTypes{"USB", "COM", "LPT", "NET"};
        std::string portType = "USB";
        std::vector<std::string> serialPorts;  // cmbSerialList
        int serialIndex = -1;
        std::vector<std::string> baudRates{"4800", "9600", "19200", "38400", "57600", "115200"};
        int baudIndex = 0;
        std::vector<std::string> parallelPorts;
        int parallelIndex = -1;
        std::string ipAddress;
        std::string notes;
        std::vector<std::string> versionNames;
        int versionIndex = -1;
        std::string versionDescription;
        bool ipButtonVisible = false;
        bool connectTestVisible = true;
    };
    State state;
    std::string text(const std::string& key) const;
    LanguageFont font() const;
    bool changed() const { return changed_; }
    // The application context (the address picker of the read-IP button needs it).
    AppContext& context() const { return ctx_; }

private:
    void buildVersions(const std::string& model);
    void fillSerialPorts();
    void fillParallelPorts();
    void updateIpButton();

    AppContext& ctx_;
    MainWindowLogic& main_;
    PortLister ports_;
    ConnectionTester tester_;
    PrinterEntry shown_;    // the entry being modified, as the list showed it
    PrinterEntry editing_;  // its fields as the controls start from them
    KeyNameList versionKeys_;
    TObj_Ult_PrtVerOfToolMg versionRecords_;
    bool changed_ = false;
};

}  // namespace zarvo
