/*
 * Gathers from the application context what the parameter forms need: catalogue lists read by key,
 * the debug flag, print speed items, the command-language detection lists, and a block exchange
 * wired to the context's connection, clock, text, channel language and debug log. Each function
 * reads the context when it is called and returns plain values or callables.
 */
#include "parameters/FormInputs.h"

#include "catalogue/CatalogueKeys.h"
#include "context/AppContext.h"
#include "parameters/ItemListBuilders.h"

namespace zarvo {

namespace {
// Every list comes from the same catalogue file and section; only the key differs.
std::string catalogueList(AppContext& ctx, const char* key) {
    return ctx.ReadIni(catalogue::kCatalogueFile, catalogue::kCatalogueSection, key);
}
}  // namespace

KestrelInputs KestrelInputsOf(AppContext& ctx) {
    KestrelInputs in;
    in.protocolList = catalogueList(ctx, "KestrelParaSetProList");
    in.haveEpl = catalogueList(ctx, "HaveEPL");
    in.notHaveBt = catalogueList(ctx, "NotHaveBT");
    in.onlyChinese = catalogueList(ctx, "OnlyChinese");
    in.protocolDisable = catalogueList(ctx, "ProtocolDisable");
    in.tearOff90 = catalogueList(ctx, "IsTealOff90");
    in.debugMode = ctx.IsDebugMode();
    // Without the variables object the highest speed defaults to 3, giving the items "2" and "3".
    if (ctx.zarvVar) in.speedItems = ctx.zarvVar->printSpeedLists.Items(ctx.settings, ctx.globals.PrtBasName);
    else in.speedItems = PrintSpeedItems(3);
    return in;
}

LanguageDetectionLists LanguageDetectionListsOf(AppContext& ctx) {
    LanguageDetectionLists lists;
    if (ctx.zarvVar) {
        const ProtocolLists& p = ctx.zarvVar->protocolLists;
        // The order cpcl, tspl, esc, zpl is fixed here; without the variables object the languages
        // stay default-constructed.
        lists.languages = {p.cpcl, p.tspl, p.esc, p.zpl};
    }
    lists.haveTwoProtocol = catalogueList(ctx, "HaveTwoProtocol");
    lists.gds = catalogueList(ctx, "GDS");
    return lists;
}

BlockExchange BlockExchangeOf(AppContext& ctx) {
    // The lambdas hold the context by reference, so it must outlive the exchange. The detection
    // lists, model and flavour are copied when this runs, so later changes to them are not seen.
    return BlockExchange{ctx.channelTransport,
                         ctx.clock,
                         [&ctx](const std::string& key) { return ctx.Text(key); },
                         ctx.globals.ChannelLanguage,
                         [&ctx, lists = LanguageDetectionListsOf(ctx), model = ctx.globals.PrtBasName,
                          flavour = ctx.globals.ProtocolFlavour] {
                             return DetectPrinterLanguage(ctx.keyValue, model, flavour, lists).code;
                         },
                         [&ctx](const std::string& line) { ctx.DebugLog(line); }};
}

}  // namespace zarvo
