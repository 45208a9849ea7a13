/*
 * Connects the print windows to the printer. The TextPrinting constructor resolves, once, the
 * selected model's flags, its label size ranges, whether the size and encoding controls are
 * visible, and the encoding list. Print runs Check and opens the channel. It then lets prepare do
 * any printer exchanges (paper mode, language detection, paper type) and build the writes, and
 * sends them in order. Once opened, the channel is closed again on every path. Writes builds the
 * label and TForm25 jobs without any exchange, while the Text window's job comes only from
 * prepare. Each failure is shown through the context's error box and ends the print.
 */
#include "testprint/TextPrinting.h"

#include <charconv>

#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "context/AppContext.h"
#include "core/CodePage.h"
#include "core/TextFiles.h"
#include "protocol/PrinterLanguage.h"
#include "testprint/TextPrintDecisions.h"

namespace zarvo {

namespace {

using namespace textprint;

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Unlike wholeNumber in the jobs file, negatives are accepted: "-5" gives -5, while "5mm" or an
// empty text gives nullopt.
std::optional<int> number(const std::string& s) {
    const std::string t = trim(s);
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

// Each piece is trimmed and empty pieces are kept, so "a,,b" gives three entries and "" gives one;
// this keeps names and codes aligned by position.
std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto comma = s.find(',', start);
        out.push_back(trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Characters of UTF-8 text (continuation bytes not counted).
std::size_t characters(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string replaceFirst(std::string s, const std::string& what, const std::string& with) {
    // Only the first occurrence is replaced; with no match, s comes back unchanged.
    if (const auto at = s.find(what); at != std::string::npos) s.replace(at, what.size(), with);
    return s;
}

}  // namespace

std::vector<CodePageChoice> CodePageChoices(const std::string& names, const std::string& codes) {
    const std::vector<std::string> n = splitCommas(names), c = splitCommas(codes);
    std::vector<CodePageChoice> out;
    // Pairs stop at the shorter list; an entry is dropped when its name is empty or its code is
    // not a positive number, e.g. names "A,B,C" with codes "10,x" give only A.
    for (std::size_t i = 0; i < n.size() && i < c.size(); ++i) {
        const auto code = number(c[i]);
        if (!n[i].empty() && code && *code > 0) out.push_back({n[i], *code});
    }
    return out;
}

std::string LabelSizes::widthRange() const {
    return "(" + std::to_string(minWidth) + "-" + std::to_string(maxWidth) + ")mm";
}
std::string LabelSizes::heightRange() const {
    return "(" + std::to_string(minHeight) + "-" + std::to_string(maxHeight) + ")mm";
}

LabelSizes LabelSizesFor(PrintTextWindow window, bool rangeListModel, const std::string& paperWidth) {
    LabelSizes s;
    s.minWidth = s.minHeight = kMinLabelSize;
    // A paper width that is not a number gives a maximum width of 48.
    s.maxWidth = number(paperWidth).value_or(48);
    s.maxHeight = kMaxLabelHeight;
    const bool cpcl = window == PrintTextWindow::LabelCpcl;
    s.defaultWidth = cpcl ? "30" : "50";
    s.defaultHeight = cpcl ? "30" : "60";
    // Range-list models replace the maximum width and the defaults, and in the non-CPCL window
    // also the maximum height.
    if (rangeListModel) {
        s.maxWidth = kRangeListMaxWidth;
        s.maxHeight = cpcl ? kMaxLabelHeight : kRangeListMaxHeight;
        s.defaultWidth = std::to_string(kRangeListDefaultWidth);
        s.defaultHeight = std::to_string(kRangeListDefaultHeight);
    }
    // A default wider than the model's paper starts at the paper's width.
    if (number(s.defaultWidth).value_or(0) > s.maxWidth) s.defaultWidth = std::to_string(s.maxWidth);
    return s;
}

TextPrintModel TextPrintModelOf(const Settings& settings, const FeatureNumbers* features, const std::string& bas) {
    TextPrintModel m;
    // in checks the built-in name lists, key checks the settings catalogue lists, and feature
    // checks the feature numbers; with no features, every feature is false.
    auto in = [&](const std::string& list) { return InNameList(bas, list); };
    auto key = [&](const char* k) { return InCatalogueList(settings, k, bas); };
    auto feature = [&](const char* f) { return features && features->Has(f, bas); };
    // The layout lists are tried in order, so a name in more than one list takes the first layout.
    if (in(lists::kTextSmallLabel1List)) m.labelLayout = 1;
    else if (in(lists::kTextSmallLabel2List)) m.labelLayout = 2;
    else if (in(lists::kTextLargeFontList)) m.labelLayout = 3;
    m.type1 = feature("FTNNo_PrintText_Type1");
    m.type1Exception = in(lists::kTextType1ExceptionList);
    m.dunnock = key("Dunnock_PrintText");
    m.bluethroat = key("Bluethroat_PrintText");
    m.send1B53First = key("Send1B53First");
    m.plainText = in(lists::kTextPlainList);
    m.paperTypeChoice = in(lists::kTextPaperTypeChoiceList);
    m.zpl866 = in(lists::kTextZpl866List);
    m.zplSimsun = in(lists::kTextZplSimsunList);
    // cpclShortPage always equals type1.
    m.cpclShortPage = m.type1;
    m.getPaperMode = feature("FTNNo_PrintText_GetPaperMode");
    return m;
}

TextPrinting::TextPrinting(AppContext& ctx, PrintTextWindow window, std::string paperWidth)
    : ctx_(ctx), window_(window) {
    const std::string& bas = ctx.globals.PrtBasName;
    // Without zarvVar, features stays null and both NotVisible checks fail, so the size and
    // encoding controls stay visible.
    const FeatureNumbers* features = ctx.zarvVar ? &ctx.zarvVar->featureNumbers : nullptr;
    model_ = TextPrintModelOf(ctx.settings, features, bas);
    if (paperWidth.empty()) paperWidth = PaperWidth(ctx.settings, bas, false);
    sizes_ = LabelSizesFor(window, InNameList(bas, lists::kTextLabelRangeList), paperWidth);
    sizeVisible_ = !(features && features->Has("FTNNo_PrintableWidth_NotVisible", bas));
    encodingVisible_ = !(features && features->Has("FTNNo_PrintTextLanguage_NotVisible", bas));
    // Either the base name or PrtDefName being listed disables the encoding controls.
    encodingEnabled_ = !InCatalogueList(ctx.settings, "Egret_PrintTextLanguageDisable", bas) &&
                       !InCatalogueList(ctx.settings, "Egret_PrintTextLanguageDisable", ctx.globals.PrtDefName);
    codePages_ = CodePageChoices(text("FormPrintText_cmbLanguage_Item"), text("FormPrintText_cmbLanguage_ItemCode"));
}

std::string TextPrinting::text(const std::string& key) const { return ctx_.Text(key); }

TextEncoding TextPrinting::encoding(const PrintTextRequest& r) const {
    TextEncoding enc;
    // The encoding counts as chosen only when the box is checked, the controls are visible and
    // enabled, and the code page is positive; otherwise the jobs use the system code page of the
    // environment's language.
    enc.chosen = r.encodingChecked && encodingVisible_ && encodingEnabled_ && r.codePage > 0;
    enc.codePage = r.codePage;
    enc.systemCodePage = CodePageOfLanguage(ctx_.env.systemLanguageId);
    return enc;
}

bool TextPrinting::Check(const PrintTextRequest& r) {
    // Whitespace-only text counts as empty.
    if (trim(r.text).empty()) {
        ctx_.MsgError(text("_Err_ImportNull"));
        return false;
    }
    // The limit counts characters, not bytes, and a text of exactly kMaxTextLength characters is
    // already refused.
    if (characters(r.text) >= static_cast<std::size_t>(kMaxTextLength)) {
        ctx_.MsgError(replaceFirst(text("FormPrintText_ErrTextTooLong"), "{0}", std::to_string(kMaxTextLength)));
        return false;
    }
    const bool label = window_ == PrintTextWindow::Label || window_ == PrintTextWindow::LabelCpcl;
    // Sizes are checked only in label windows with visible size fields; hidden fields are replaced
    // by the defaults in Writes.
    if (label && sizeVisible_) {
        const auto w = number(r.width), h = number(r.height);
        // Width is checked before height, so at most one error box shows.
        if (!w || *w < sizes_.minWidth || *w > sizes_.maxWidth) {
            ctx_.MsgError(replaceFirst(text("FormPrintTextLabel_ErrWidth"), "{0}", sizes_.widthRange()));
            return false;
        }
        if (!h || *h < sizes_.minHeight || *h > sizes_.maxHeight) {
            ctx_.MsgError(replaceFirst(text("FormPrintTextLabel_ErrHeight"), "{0}", sizes_.heightRange()));
            return false;
        }
    }
    return true;
}

PrintWrites TextPrinting::Writes(const PrintTextRequest& request, bool labelPaper) const {
    PrintTextRequest r = request;
    // With hidden size fields, the defaults from LabelSizesFor are printed whatever the request
    // holds.
    if (!sizeVisible_) {
        r.width = sizes_.defaultWidth;
        r.height = sizes_.defaultHeight;
    }
    const TextEncoding enc = encoding(r);
    switch (window_) {
    case PrintTextWindow::Label: return LabelJob(model_, enc, r.width, r.height, r.text);
    case PrintTextWindow::LabelCpcl: return LabelCpclJob(model_, enc, r.width, r.height, r.text, labelPaper);
    case PrintTextWindow::Form25: return Form25Job(enc, r.text);
    // The Text window gets no writes here; its job comes from prepare after the printer exchanges.
    default: return {};
    }
}

bool TextPrinting::prepare(const PrintTextRequest& r, PrintWrites& writes) {
    AppGlobals& g = ctx_.globals;
    // The key-value exchanges run over the printer channel that Print has already opened.
    ChannelTransport openChannel(ctx_.printerChannel, ChannelTransport::Route::OpenTsplChannel);
    KeyValueProtocol kv(ctx_.keyValue, openChannel);
    if (window_ == PrintTextWindow::LabelCpcl) {
        bool labelPaper = false;
        // Paper mode is asked only for Type1 models with the GetPaperMode feature; otherwise the
        // CPCL job prints without FORM.
        if (model_.type1 && model_.getPaperMode) {
            if (g.ProtocolFlavour == 2) {
                std::uint8_t v = 0;
                // A failed read or a zero byte means continuous paper; it does not end the print.
                labelPaper = kv.GetKeyByte(kPaperModeKey, v) == 1 && v != 0;
            } else {
                const std::string mode = trim(kv.GetVal(kPaperModeSetting));
                // Other flavours read a setting instead, where only "gap" or "bline" mean label
                // paper.
                labelPaper = mode == "gap" || mode == "bline";
            }
        }
        writes = Writes(r, labelPaper);
        return true;
    }
    // Label and TForm25 windows need no exchange beyond this point.
    if (window_ != PrintTextWindow::Text) {
        writes = Writes(r);
        return true;
    }
    const TextEncoding enc = encoding(r);
    if (g.ChannelLanguage == kLangCpcl) {
        // The printer must still print CPCL: a printer switched to another
        // language would print the page as text.
        LanguageDetectionLists lists;
        if (ctx_.zarvVar) {
            const ProtocolLists& p = ctx_.zarvVar->protocolLists;
            lists.languages = {p.cpcl, p.tspl, p.esc, p.zpl};
        }
        lists.haveTwoProtocol = CatalogueList(ctx_.settings, "HaveTwoProtocol");
        lists.gds = CatalogueList(ctx_.settings, "GDS");
        const LanguageDetection detected = DetectPrinterLanguage(kv, g.PrtBasName, g.ProtocolFlavour, lists);
        // The printer's own language name is preferred in the error; without it, the name of the
        // detected protocol code is shown.
        if (detected.code != kLangCpcl) {
            const std::string reported =
                detected.printerLanguageName.empty() ? ProtocolTypeName(detected.code) : detected.printerLanguageName;
            ctx_.MsgError(replaceFirst(text("Lang_Word_ProtocolType"), "{0}", reported));
            return false;
        }
    }
    std::optional<int> paperType;
    if (NeedsPaperType(model_)) {
        std::uint8_t v = 0;
        // A failed read of the text-mode key ends the print with an error instead of guessing a
        // variant.
        if (kv.GetKeyByte(kTextModeKey, v, std::uint8_t{1}) != 1) {
            ctx_.MsgError(text("_Err_ReadData"));
            return false;
        }
        paperType = v;
    }
    writes =
        TextJob(ChooseTextVariant(model_, g.ProtocolFlavour, g.ChannelLanguage, enc, paperType), model_, enc, r.text);
    return true;
}

bool TextPrinting::Print(const PrintTextRequest& request) {
    if (!Check(request)) return false;
    PrinterChannel& channel = ctx_.printerChannel;
    const int opened = channel.ChannelOpen(ctx_.globals.CurrentPort);
    // A failed open still calls ChannelClose before returning.
    if (!OpenSucceeded(opened)) {
        ctx_.MsgError(channel.OpenFailureText(opened));
        channel.ChannelClose();
        return false;
    }
    PrintWrites writes;
    // When prepare returns false, no write is sent, but the channel still closes below.
    bool ok = prepare(request, writes);
    // Writing stops at the first failure; the writes before it have already been sent.
    for (std::size_t i = 0; ok && i < writes.size(); ++i) {
        if (const int r = channel.ChannelWrite(writes[i]); r != 0) {
            ctx_.MsgError(ResultText(ctx_.channelMessages, "_Err_WriteData", r));
            ok = false;
        }
    }
    channel.ChannelClose();
    return ok;
}

}  // namespace zarvo
