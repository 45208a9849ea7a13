/*
 * Handles the main window's print-text button: opens the port, reads the protocol flavour and
 * command language, then chooses a print-text window from a key byte for the text-mode models or
 * from the window kind for the others. The key-byte path closes the port before showing anything;
 * the window-kind path leaves it open for the window.
 */
#include "testprint/PrintTextDispatch.h"

#include <charconv>

#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "printers/FunctionRunner.h"
#include "protocol/ProtocolFlavour.h"
#include "testprint/TextPrintDecisions.h"

namespace zarvo {

PrintTextDispatch::PrintTextDispatch(AppContext& ctx, FunctionRunner& functions, PrintTextOpeners& openers)
    : ctx_(ctx), functions_(functions), openers_(openers) {}

std::string PrintTextDispatch::paperWidth() {
    return PaperWidth(ctx_.settings, ctx_.globals.PrtBasName, ctx_.IsDebugMode());
}

// Reads ChannelLanguage as it stands when called; the click handler calls it after ReadLanguage.
int PrintTextDispatch::WindowKind() const {
    const AppGlobals& g = ctx_.globals;
    const bool form1 = ctx_.zarvVar && ctx_.zarvVar->featureNumbers.Has("FTNNo_btnPrintText_Form1", g.PrtBasName);
    if (form1 && !InNameList(g.PrtDefName, lists::kForm1ExemptList)) return 1;
    return g.ChannelLanguage == kLangTspl ? 2 : 3;
}

void PrintTextDispatch::btnPrintTextClick() {
    AppGlobals& g = ctx_.globals;
    functions_.OpenPort();
    ChannelTransport openChannel(ctx_.printerChannel, ChannelTransport::Route::OpenTsplChannel);
    KeyValueProtocol kv(ctx_.keyValue, openChannel);
    g.ChannelLanguage = kLangTspl;
    // The key-flavour list is passed empty, so only version-query models change flavour here; all
    // others keep the previous one.
    g.ProtocolFlavour = ChooseProtocolFlavour(kv, g.PrtDefName, {lists::kVersionQueryList, ""}, g.ProtocolFlavour);
    functions_.ReadLanguage(kv, ",ProtocolType(02_01)", ",ProtocolType(02_02)");

    // The text-mode lists are checked before the window kind, and these models never reach the
    // developer's box.
    if (InNameList(g.PrtDefName, lists::kTextModeList)) return byKey(kv, textprint::kTextModeKey, false);
    if (InNameList(g.PrtDefName, lists::kTextMode2List)) return byKey(kv, textprint::kTextMode2Key, true);

    int kind = WindowKind();
    if (ctx_.IsDebugMode()) {
        // A cancelled box gives no value and the kind stays unchanged.
        if (auto typed = ctx_.ui.inputBox("Title:Test - PrintType", "PrintType:", std::to_string(kind))) {
            int v = 0;
            auto [end, ec] = std::from_chars(typed->data(), typed->data() + typed->size(), v);
            // Only text that is wholly a number is taken ("2x" is ignored); there is no range
            // check, so a value other than 1 to 3 opens nothing unless the base model is in the
            // CPCL text list.
            if (ec == std::errc() && end == typed->data() + typed->size()) kind = v;
        }
    }
    // The port stays open for the window.
    if (kind == 1 || InNameList(g.PrtBasName, lists::kCpclTextList))
        openers_.OpenPrintTextWindow(PrintTextWindow::LabelCpcl, paperWidth());
    else if (kind == 2) openers_.OpenPrintTextWindow(PrintTextWindow::Label, paperWidth());
    else if (kind == 3) openers_.OpenPrintTextWindow(PrintTextWindow::Text, paperWidth());
}

void PrintTextDispatch::byKey(KeyValueProtocol& kv, int key, bool secondList) {
    std::uint8_t value = 0;
    // Only a result of exactly 1 counts as a successful read.
    const bool read = kv.GetKeyByte(static_cast<std::uint16_t>(key), value) == 1;
    // The port is closed before any message or window, on both the success and failure paths.
    functions_.ClosePort();
    if (!read) {
        ctx_.MsgError(ctx_.Text("_Err_ReadData"));
        return;
    }
    if (secondList) {
        // In the second list any non-zero byte opens the label window.
        openers_.OpenPrintTextWindow(value != 0 ? PrintTextWindow::Label : PrintTextWindow::Form25, paperWidth());
        return;
    }
    switch (value) {
    case 4: openers_.OpenPrintTextWindow(PrintTextWindow::Label, paperWidth()); break;
    case 5:
        if (InNameList(ctx_.globals.PrtDefName, lists::kNoCpclTextList))
            ctx_.MsgError(ctx_.Text("lblPrinterTextCPCLErrTip"));
        else openers_.OpenPrintTextWindow(PrintTextWindow::LabelCpcl, paperWidth());
        break;
    case 7: openers_.OpenPrintTextWindow(PrintTextWindow::Form25, paperWidth()); break;
    // Other byte values open nothing and show no message.
    default: break;
    }
}

}  // namespace zarvo
