#pragma once
#include <functional>
#include <optional>
#include <string>

#include "parameters/ParameterDispatch.h"

namespace zarvo {

class AppContext;
class KeyValueProtocol;
class KeyValueTransport;
class MainWindowLogic;

// What a function button does before its window takes over, and the command
// buttons' own command sequences: the printer check, opening the port,
// reading the protocol flavour and the command language, the connection test.
// Every sequence leaves the port closed.
class FunctionRunner {
public:
    FunctionRunner(AppContext& ctx, MainWindowLogic& main);

    // Selects the printer again and, for the models that need it, matches the
    // attached USB device; a failed match shows its message.
    bool PrinterCheck();
    // ChannelOpen with CurrentPort; 0 and 5 count as success, anything else
    // is shown as "<_Err_OpenPort>:<n>".
    bool OpenPort();
    void ClosePort();
    // Sets ProtocolFlavour from "version" / "printer_version" for the models
    // that answer them.
    void ReadProtocolFlavour(KeyValueProtocol& kv);
    // Opens the port, reads the flavour as above and closes the port again;
    // false (the open failure shown) when the port did not open.
    bool ReadProtocolFlavourOnce();
    // Sets ChannelLanguage from the printer, showing the two step markers.
    void ReadLanguage(KeyValueProtocol& kv, const std::string& firstMarker, const std::string& secondMarker);

    // btnConnectTest of the main window.
    void ConnectionTest();
    // The printer dialog's test of the port setting being edited.
    void DialogConnectionTest(const std::string& portParameter);
    // btnGetProtocolType of the system options panel.
    void ReadProtocolType();
    // Button4, before the printer status window (no printer check): for a
    // model of the version-query list, opens the port, reads the protocol
    // flavour and closes the port. False when the port did not open (the
    // failure was shown; the window does not open). btnPrinterInformation
    // needs nothing before its window: the window reads what it shows.
    bool PrinterStatusButton();
    // Button2, before the file window (no printer check): opens the port,
    // reads the protocol flavour and the command language, closes the port.
    // nullopt when the port did not open (the failure was shown); otherwise
    // whether the reduced twin opens (a base model of "DLFile_Kestrel").
    std::optional<bool> FileManagementButton();
    // Button1 and Button3, before the font windows (no printer check): the
    // same opening, reading and closing as Button2. False when the port did
    // not open (the failure was shown; no window opens).
    bool ReadFlavourAndLanguageOnce();
    // Button1 opens the font library window for the models of the built-in
    // font-library list and the user font window for the others.
    bool OpensFontLibraryWindow() const;
    // The shared handler of the command buttons (the function buttons of
    // kind Command); any other name does nothing.
    void RunCommandButton(const std::string& button);
    // btnCommandTest: the printer check, then the command test window
    // (`showWindow` returns once it has closed), then the library handle
    // created again with the model CurrentMapModel calls for; a failure shows
    // "<_Err_CreatePrinter>:<n>".
    void btnCommandTestClick(const std::function<void()>& showWindow);
    // Its last step: the handle created again.
    void CommandTestClosed();
    // btnFactoryParaSet and btnEthernetSetting of the advanced settings
    // window (the printer check ran when that window opened): opens the port;
    // a failure is shown and, outside debug mode, ends the click. For a model
    // of the Ethernet list the printer's language is read, so that the
    // network settings window talks through the right library. The port is
    // closed before returning. True when the network settings window opens.
    bool AdvancedSettingsButtonClick();
    // btnParameterSetting: ParameterSettingStep, the chosen form shown
    // through `forms` (returns once it has closed), then the port closed.
    void btnParameterSettingClick(const ParameterFormRegistry& forms);
    // Its printer step: the check, the port opened (a failure ends the click
    // outside debug mode, the port closed; in debug mode it goes on), the
    // protocol flavour and the language read, the form chosen and its kind
    // written to the developer log. Nothing when the click ends here.
    std::optional<ParameterFormChoice> ParameterSettingStep();
    // Its second step (on the window's thread): the chosen form, modal; a
    // form that is not registered yet is logged and nothing is shown. The
    // port is closed afterwards with ClosePort.
    void ShowParameterForm(const ParameterFormChoice& choice, const ParameterFormRegistry& forms);
    // Before a factory reset or a firmware update (after the printer check
    // and the flavour): the port opened, the language read, the parameter
    // form chosen and the printer's settings kept as a snapshot
    // (KeepSettingsBefore). The port is closed afterwards and the language
    // left as it was. False when the port did not open or the user chose
    // not to go on without a snapshot: nothing more may be sent.
    bool KeepSettingsSnapshot();
    // The port opened, the language read and the parameter form chosen, then
    // `use` run with that form while the detected language is in place; the
    // language is put back and the port closed afterwards. Nothing (and `use`
    // not run) when the port did not open.
    std::optional<bool> WithParameterForm(const std::function<bool(std::optional<ParameterForm>)>& use);

private:
    void printConfiguration(KeyValueProtocol& kv);
    void startLearn(KeyValueProtocol& kv);
    void continuousLearn(KeyValueProtocol& kv);
    void frontLearn(KeyValueProtocol& kv);
    void modelTest(KeyValueProtocol& kv);
    void factorySetting(KeyValueProtocol& kv);
    int send(std::string_view bytes);
    // The context's key/value protocol, with the key access mode of this run.
    KeyValueProtocol& protocol();
    std::string catalogue(const std::string& key) const;
    std::string text(const std::string& key) const;
    // ChannelLanguage (and the printer's language name) from the printer.
    void detectLanguage(KeyValueProtocol& kv);
    // The parameter form of the selected printer, on the open port.
    ParameterFormChoice chooseParameterForm(KeyValueTransport& openChannel);

    AppContext& ctx_;
    MainWindowLogic& main_;
};

}  // namespace zarvo
