#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogue/TASetFtnA.h"
#include "catalogue/TFtnABase.h"
#include "connection/ChannelMessages.h"
#include "connection/PortDiscovery.h"
#include "connection/PrinterChannel.h"
#include "connection/PrinterLibrary.h"
#include "connection/TrafficTrace.h"
#include "context/TZarvVar.h"
#include "core/AppGlobals.h"
#include "core/Clock.h"
#include "core/CommandLibrary.h"
#include "core/DeveloperModes.h"
#include "core/IniFile.h"
#include "core/LanguageLibrary.h"
#include "core/Localisation.h"
#include "core/PlatformEnv.h"
#include "core/Settings.h"
#include "core/TConstLangV.h"
#include "core/TConstVar.h"
#include "core/TGlobalVar.h"
#include "core/UiPort.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

// The application context: every object the program would otherwise keep in
// globals. main() creates one; every test builds its own, so tests never share
// state. Logic units receive it (or the parts they need) by reference.
class AppContext {
public:
    AppContext(PlatformEnv env, UiPort& ui, Clock& clock);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    PlatformEnv env;
    UiPort& ui;
    Clock& clock;

    IniStore iniStore;
    Settings settings{iniStore};
    AppGlobals globals;
    DeveloperModes dev{env};
    DeveloperLog log;
    LanguageLibrary languageLibrary;
    Localisation localisation{settings, languageLibrary};
    CommandLibrary commandLibrary;

    // ---- printer connection ---------------------------------------------------
    // Language texts and message boxes of the connection layer, through this context.
    class ContextChannelMessages : public ChannelMessages {
    public:
        explicit ContextChannelMessages(AppContext& ctx) : ctx_(ctx) {}
        std::string Text(const std::string& key) const override { return ctx_.Text(key); }
        void MsgError(const std::string& text) override { ctx_.MsgError(text); }
        void MsgPlain(const std::string& caption, const std::string& text) override { ctx_.MsgPlain(caption, text); }

    private:
        AppContext& ctx_;
    };
    ContextChannelMessages channelMessages{*this};
    // The printer I/O library: main() installs SystemPrinterLibrary, tests a
    // SimulatedPrinterLibrary, with setPrinterLibrary() before the first
    // printer selection. Until then printer calls give prt::kNoLibrary.
    std::unique_ptr<PrinterLibrary> printerLibrary;
    // The one process-wide connection; its language is globals.ChannelLanguage.
    PrinterChannel printerChannel{clock, channelMessages, &globals.ChannelLanguage};
    // Lists the system's serial and parallel ports (the printer dialog).
    std::unique_ptr<PortEnumerator> portEnumerator;
    // The key/value protocol's view of the same connection.
    ChannelTransport channelTransport{printerChannel};
    // The key/value protocol on that connection; its texts go out in the
    // code page of the system language, its frames carry
    // globals.KeyAccessMode.
    KeyValueProtocol keyValue{channelTransport, clock};
    // The latest exchanges with the printers, for the traffic trace window;
    // the main window attaches it to the connection's trace point.
    TraceRing trafficRing;
    void setPrinterLibrary(std::unique_ptr<PrinterLibrary> library) {
        printerLibrary = std::move(library);
        printerChannel.setLibrary(printerLibrary.get());
    }

    // The global objects, created at program entry in this order and freed in
    // the reverse order when the main window goes away (FreeGlobalObjects).
    std::unique_ptr<TConstVar> constVar;
    std::unique_ptr<TConstLangV> constLang;
    std::unique_ptr<TGlobalVar> globalVar;
    std::unique_ptr<TZarvVar> zarvVar;
    // The selected printer's feature object (a plain TFtnABase until the first
    // selection) and the object that sets its per-model flags.
    std::unique_ptr<TFtnABase> currentFeature;
    std::unique_ptr<TASetFtnA> featureSetter;

    std::vector<std::string> args;  // the command line, program path first

    // Frees the global objects in the reverse order of their creation
    // (TZarvVar, TGlobalVar, TConstLangV, TConstVar), then shuts the language
    // library and the command library down. What is already gone is skipped,
    // so the main window, ShutdownGlobals and the destructor all call it.
    void FreeGlobalObjects();

    // --- shared operations ---------------------------------------------------
    std::string ReadIni(const std::string& file, const std::string& section, const std::string& key) const {
        return settings.ReadIni(file, section, key);
    }
    IoResult WriteIni(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) {
        return settings.WriteIni(file, section, key, value);
    }
    std::string ReadOption(const std::string& key) const { return settings.ReadOption(key); }
    // A text of the current language ("" when missing).
    std::string Text(const std::string& key) const { return localisation.tableText(key); }

    void MsgInfo(const std::string& text);
    bool MsgConfirm(const std::string& text);
    void MsgError(const std::string& text);
    // A box with a fixed caption and no icon (developer messages).
    void MsgPlain(const std::string& caption, const std::string& text);
    // A logic unit's notice in a box with the caption of its icon (message,
    // warning or error) unless a caption key is given.
    void MsgNotice(MsgIcon icon, const std::string& text, const char* captionKey = nullptr);

    bool IsDebugMode() { return dev.IsDebugMode(); }
    bool IsRealTestMode() const { return dev.IsRealTestMode(); }
    void DebugLog(const std::string& message) { log.log(message); }

private:
    std::string title(const char* key) const;
};

}  // namespace zarvo
