#pragma once
#include <string>

#include "catalogue/ModelCatalogue.h"
#include "connection/PrinterChannel.h"
#include "core/AppGlobals.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

class AppContext;

// The pieces of the application that the diagnostics windows' logic uses:
// the selected printer's names and state, the one connection, the key/value
// protocol's settings (text encoding, key access mode), the clock, the model
// catalogue and the feature numbers.
struct DiagnosticsContext {
    AppGlobals& globals;
    PrinterChannel& channel;
    const KeyValueProtocol& protocolSettings;
    Clock& clock;
    const Settings& settings;
    // Null until start-up has read them; every feature is then absent.
    const FeatureNumbers* features = nullptr;

    static DiagnosticsContext Of(AppContext& ctx);

    // A catalogue model list as its readers use it (value, extension, fixed list).
    std::string catalogue(const std::string& key) const { return CatalogueList(settings, key); }
    // Whether the selected base model has the feature ("FTNNo_…").
    bool hasFeature(const std::string& featureNo) const {
        return features && features->Has(featureNo, globals.PrtBasName);
    }
};

// One reading of a diagnostics window, from opening the port to closing it.
// It sets ChannelLanguage back to TSPL, so that every exchange goes through
// the TSPL channel it opens whatever function ran before, opens the
// channel's port setting and drops what is pending there. A failed open
// shows "<_Err_OpenPort>:<n>" (with the port and the reason when known). The
// port is closed when the session ends, whatever happened. With
// OpenFailure::Keep the failure text is kept for the caller instead of shown
// (work that must not stop for a box, such as a report that lists what it
// could not read).
class DiagnosticsSession {
public:
    enum class OpenFailure { ShowBox, Keep };
    explicit DiagnosticsSession(DiagnosticsContext& ctx, OpenFailure onFailure = OpenFailure::ShowBox);
    ~DiagnosticsSession() { ctx_.channel.ChannelClose(); }
    DiagnosticsSession(const DiagnosticsSession&) = delete;
    DiagnosticsSession& operator=(const DiagnosticsSession&) = delete;

    bool opened() const { return opened_; }
    // The open failure text when the open failed under OpenFailure::Keep.
    const std::string& openFailure() const { return openFailure_; }
    // Key/value traffic through the open TSPL channel.
    KeyValueProtocol& kv() { return kv_; }

private:
    DiagnosticsContext& ctx_;
    ChannelTransport transport_;
    KeyValueProtocol kv_;
    bool opened_ = false;
    std::string openFailure_;
};

// The protocol flavour by the rule every function uses before its work: for a
// model of the version-query list "version", for one of the key-flavour list
// "printer_version" ("2." is flavour 2, anything else 1); a model of neither
// list sends nothing and keeps the flavour. Stored in ProtocolFlavour.
void ReadDiagnosticsFlavour(DiagnosticsContext& ctx, KeyValueProtocol& kv);

}  // namespace zarvo
