#pragma once
#include <string>

#include "catalogue/ModelCatalogue.h"
#include "connection/PrinterChannel.h"
#include "core/AppGlobals.h"
#include "core/Clock.h"
#include "core/Settings.h"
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

// What both windows do first: ChannelLanguage back to TSPL, so that every
// exchange goes through the TSPL channel they open, whatever function ran
// before; then ChannelOpen on the channel's port setting. A failure shows
// "<_Err_OpenPort>:<n>" (with the port and the reason when known) and gives
// false; the caller still closes the port.
bool OpenDiagnosticsPort(DiagnosticsContext& ctx);

// The protocol flavour by the rule every function uses before its work: for a
// model of the version-query list "version", for one of the key-flavour list
// "printer_version" ("2." is flavour 2, anything else 1); a model of neither
// list sends nothing and keeps the flavour. Stored in ProtocolFlavour.
void ReadDiagnosticsFlavour(DiagnosticsContext& ctx, KeyValueProtocol& kv);

}  // namespace zarvo
