/*
 * Builds the diagnostics context from the application context and runs the session's opening. The
 * session forces the TSPL channel language, opens the channel's port setting and, only after a
 * successful open, drains pending input. ReadDiagnosticsFlavour stores the chosen protocol flavour
 * back into the globals.
 */
#include "diagnostics/DiagnosticsContext.h"

#include "catalogue/ModelLists.h"
#include "context/AppContext.h"
#include "protocol/ProtocolFlavour.h"

namespace zarvo {

DiagnosticsContext DiagnosticsContext::Of(AppContext& ctx) {
    // Feature numbers are passed only when zarvVar exists; otherwise features stays null and
    // hasFeature answers false for every feature.
    return DiagnosticsContext{ctx.globals, ctx.printerChannel, ctx.keyValue,
                              ctx.clock,   ctx.settings,       ctx.zarvVar ? &ctx.zarvVar->featureNumbers : nullptr};
}

DiagnosticsSession::DiagnosticsSession(DiagnosticsContext& ctx, OpenFailure onFailure)
    : ctx_(ctx),
      transport_(ctx.channel, ChannelTransport::Route::OpenTsplChannel),
      kv_(ctx.protocolSettings, transport_) {
    ctx.globals.ChannelLanguage = kLangTspl;
    const int r = ctx.channel.ChannelOpen(ctx.channel.portSetting);
    opened_ = OpenSucceeded(r);
    if (!opened_) {
        if (onFailure == OpenFailure::Keep) openFailure_ = ctx.channel.OpenFailureText(r);
        else ctx.channel.messages().MsgError(ctx.channel.OpenFailureText(r));
        return;
    }
    // Draining only after a good open keeps a late answer from earlier traffic from being taken as
    // the first reply.
    kv_.DrainInput();
}

void ReadDiagnosticsFlavour(DiagnosticsContext& ctx, KeyValueProtocol& kv) {
    AppGlobals& g = ctx.globals;
    g.ProtocolFlavour =
        ChooseProtocolFlavour(kv, g.PrtDefName, {lists::kVersionQueryList, lists::kKeyFlavourList}, g.ProtocolFlavour);
}

}  // namespace zarvo
