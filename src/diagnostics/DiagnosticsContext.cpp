#include "diagnostics/DiagnosticsContext.h"

#include "catalogue/ModelLists.h"
#include "context/AppContext.h"
#include "protocol/ProtocolFlavour.h"

namespace zarvo {

DiagnosticsContext DiagnosticsContext::Of(AppContext& ctx) {
    return DiagnosticsContext{ctx.globals, ctx.printerChannel, ctx.keyValue,
                              ctx.clock,   ctx.settings,       ctx.zarvVar ? &ctx.zarvVar->featureNumbers : nullptr};
}

bool OpenDiagnosticsPort(DiagnosticsContext& ctx) {
    ctx.globals.ChannelLanguage = kLangTspl;
    const int r = ctx.channel.ChannelOpen(ctx.channel.portSetting);
    if (OpenSucceeded(r)) return true;
    ctx.channel.messages().MsgError(ctx.channel.OpenFailureText(r));
    return false;
}

void ReadDiagnosticsFlavour(DiagnosticsContext& ctx, KeyValueProtocol& kv) {
    AppGlobals& g = ctx.globals;
    g.ProtocolFlavour =
        ChooseProtocolFlavour(kv, g.PrtDefName, {lists::kVersionQueryList, lists::kKeyFlavourList}, g.ProtocolFlavour);
}

}  // namespace zarvo
