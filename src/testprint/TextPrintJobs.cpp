/*
 * Builds the byte strings sent to a printer for a typed test text. The text is split into lines,
 * and each line is escaped for its command language where needed. It is then encoded in the chosen
 * or the system code page and wrapped in TSPL, CPCL, ZPL or EPL commands. LabelJob, TsplLabelJob
 * and LabelCpclJob serve the label windows. For the text window, ChooseTextVariant picks a
 * TextVariant from the model flags, flavour, language and paper type, and TextJob turns it into
 * writes. A job is a PrintWrites list written in order: some jobs put all commands in one element,
 * others use one element per command or per line.
 */
#include "testprint/TextPrintJobs.h"

#include <charconv>

#include "connection/KeyValueCommand.h"
#include "core/AppGlobals.h"
#include "core/CodePage.h"
#include "testprint/TextPrintDecisions.h"

namespace zarvo {

namespace {

using namespace textprint;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kQ = "\"";

// Cuts spaces, tabs, CR and LF from both ends; an empty or all-blank input gives an empty string,
// since find_first_not_of then returns npos.
std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// A whole non-negative number, or nullopt.
std::optional<long> wholeNumber(std::string_view s) {
    const std::string t = trimmed(s);
    long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars must consume the whole trimmed text: " 12mm" stops at 'm', so end differs and the
    // result is nullopt. "-5" parses but fails v < 0, an out-of-range value sets ec, and an empty
    // text is refused too.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v < 0) return std::nullopt;
    return v;
}

// The bytes of one line: the chosen code page, or the system's.
std::string lineBytes(const TextEncoding& enc, std::string_view line) {
    // Every line of one job goes through this same choice, so a job never mixes code pages.
    return EncodeText(line, enc.chosen ? enc.codePage : enc.systemCodePage);
}

// A key-value set command for viet_mode with value 2, sent as its own write before the jobs that
// use the Unicode font.
std::string vietMode() { return kv::TextCommand(kv::kVerbSetVal, "\"viet_mode\" \"2\""); }

}  // namespace

std::vector<std::string> PrintTextLines(std::string_view text) {
    std::string unified;
    unified.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly followed by LF is dropped, so CR LF becomes LF while a lone CR stays
        // inside its line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        unified += text[i];
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The split always yields at least one line: an empty text gives one empty line, and "a\nb\n"
    // gives "a", "b" and a trailing "".
    for (;;) {
        const auto lf = unified.find('\n', start);
        lines.push_back(unified.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return lines;
}

std::string EncodeText(std::string_view utf8, int codePage) {
    // Only 65001 skips the encoder; invalid UTF-8 in that case is sent through code page 0
    // instead.
    if (codePage != 65001) return Utf8ToCodePage(utf8, codePage);
    // UTF-8 goes out as it is; broken bytes (never from the text box) as "?".
    return IsValidUtf8(utf8) ? std::string(utf8) : Utf8ToCodePage(utf8, 0);
}

std::string TsplString(std::string_view line) {
    std::string out;
    for (char c : line) {
        // Escaping runs on the UTF-8 line before encoding, so 'a"b' goes out as a\["]b;
        // backslashes are copied unchanged.
        if (c == '"') out += "\\[\"]";
        else out += c;
    }
    return out;
}

std::string EplString(std::string_view line) {
    std::string out;
    for (char c : line) {
        // The backslash is added before the character itself, so a\b becomes a\\b and a quote
        // becomes \".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

PrintWrites LabelJob(const TextPrintModel& model, const TextEncoding& enc, std::string_view width,
                     std::string_view height, std::string_view text) {
    const std::string w = trimmed(width), h = trimmed(height);
    const std::vector<std::string> lines = PrintTextLines(text);
    // Layouts 1 and 2 are tested before the Type1 flag, so a listed small-label model prints TSPL
    // even with Type1; layout 3 and unlisted models fall through.
    if (model.labelLayout == 1) {
        // Width and height go in as typed after trimming, without validation here; the whole label
        // is one write.
        std::string job = "SIZE " + w + "mm," + h + "mm\r\nCLS\r\nCODEPAGE 936\r\n";
        // i counts from 1, so rows land at y = 150 + 40·i: 190 for the first line, 230 for the
        // second.
        for (std::size_t i = 1; i <= lines.size(); ++i)
            job += "TEXT 40," + std::to_string(150 + 40 * i) + ",\"2\",0,1,1,0,\"" +
                   lineBytes(enc, TsplString(lines[i - 1])) + "\"\r\n";
        return {job + "PRINT 1\r\n"};
    }
    if (model.labelLayout == 2) {
        std::string job = "SIZE " + w + "mm," + h + "mm\r\nGAP 2 mm, 0 mm\r\nCLS\r\n";
        // Rows start at y = 50 and step 50: 50, 100, 150.
        for (std::size_t i = 1; i <= lines.size(); ++i)
            job += "TEXT 50," + std::to_string(50 * i) + ",\"9\",0,40,40,\"" +
                   lineBytes(enc, TsplString(lines[i - 1])) + "\"\r\n";
        return {job + "PRINT 1\r\n"};
    }
    // Type1 models outside the exception list get one complete CPCL label per line, each its own
    // write, with the line unescaped.
    if (model.type1 && !model.type1Exception) {
        // One CPCL label per line.
        PrintWrites writes;
        for (const std::string& line : lines)
            writes.push_back("! 0 200 200 80 1\r\nTEXT 5 0 30 40 " + lineBytes(enc, line) + "\r\nPRINT\r\n");
        return writes;
    }
    // Everything else, layout 3 included, gets the TSPL label, which trims the raw size views
    // itself.
    return TsplLabelJob(model, enc, width, height, text);
}

PrintWrites TsplLabelJob(const TextPrintModel& model, const TextEncoding& enc, std::string_view width,
                         std::string_view height, std::string_view text) {
    PrintWrites writes;
    // The Unicode font needs both the dunnock flag and UTF-8 chosen; only then does viet_mode go
    // first.
    const bool unicodeFont = model.dunnock && enc.utf8();
    if (unicodeFont) writes.push_back(vietMode());
    writes.push_back("CLS\r\n");
    writes.push_back("SIZE " + trimmed(width) + " mm," + trimmed(height) + " mm\r\n");
    // Layout 3's large "9" font applies only when the Unicode font is not in use.
    const std::string font = unicodeFont ? "\"Z\",0,1,1," : model.labelLayout == 3 ? "\"9\",0,50,50," : "\"0\",0,1,1,";
    int y = 10;
    for (const std::string& line : PrintTextLines(text)) {
        // Unlike LabelJob, the whole command line is built first and encoded as one unit, with the
        // line escaped for TSPL.
        const std::string command = "TEXT 10," + std::to_string(y) + "," + font + "\"" + TsplString(line) + "\"\r\n";
        writes.push_back(unicodeFont ? EncodeText(command, 65001) : lineBytes(enc, command));
        // Rows are 54 dots apart from y = 10: 10, 64, 118.
        y += 54;
    }
    writes.push_back("PRINT 1\r\n");
    return writes;
}

PrintWrites LabelCpclJob(const TextPrintModel& model, const TextEncoding& enc, std::string_view width,
                         std::string_view height, std::string_view text, bool labelPaper) {
    // Models without Type1 get the other window's TSPL label, and labelPaper is ignored.
    if (!model.type1) return TsplLabelJob(model, enc, width, height, text);
    // Sizes are whole millimetres times 8, e.g. height "30" gives 240; a blank, non-numeric or
    // negative entry falls back to 1680 for height and 576 for width.
    const long h8 = wholeNumber(height) ? *wholeNumber(height) * 8 : 1680;
    const long w8 = wholeNumber(width) ? *wholeNumber(width) * 8 : 576;
    PrintWrites writes;
    std::string head = "! 0 200 200 " + std::to_string(h8) + " 1\r\n";
    // Only layout 1 adds CLS and COUNTRY CHINA to the header write.
    if (model.labelLayout == 1) head += "CLS\r\nCOUNTRY CHINA\r\n";
    writes.push_back(head);
    writes.push_back(" PW " + std::to_string(w8) + "\r\n");
    int y = 10;
    for (const std::string& line : PrintTextLines(text)) {
        // Lines go in unescaped, 54 dots apart from y = 10, one write per line.
        writes.push_back("TEXT 5 0 10 " + std::to_string(y) + " " + lineBytes(enc, line) + "\r\n");
        y += 54;
    }
    // Label paper, as read from the printer's paper mode, adds FORM before PRINT.
    writes.push_back(labelPaper ? "FORM\r\nPRINT\r\n" : "PRINT\r\n");
    return writes;
}

// Plain-text models never need the paper type, matching ChooseTextVariant, which tests plainText
// first.
bool NeedsPaperType(const TextPrintModel& model) { return !model.plainText && model.paperTypeChoice; }

TextVariant ChooseTextVariant(const TextPrintModel& model, int flavour, int language, const TextEncoding& enc,
                              std::optional<int> paperType) {
    if (model.plainText) return TextVariant::Plain;
    // A paper-type model with no paperType value compares unequal to 1 and 7 and so gets the CPCL
    // page.
    if (model.paperTypeChoice) return paperType == 1 || paperType == 7 ? TextVariant::Plain : TextVariant::CpclPage;
    if (flavour == 2 && language == kLangZpl) return TextVariant::ZplPlain;
    // With flavour 2, any language other than ZPL or TSPL still goes through the switch below,
    // e.g. EPL gives Epl.
    if (flavour == 2 && language == kLangTspl) return TextVariant::TsplPage;
    switch (language) {
    case kLangZpl:
        if (model.dunnock && enc.utf8()) return TextVariant::ZplDunnock;
        if (model.zpl866 && enc.chosen && enc.codePage == 866) return TextVariant::Zpl866;
        if (model.bluethroat) return TextVariant::ZplBluethroat;
        if (model.zplSimsun) return TextVariant::ZplSimsun;
        return TextVariant::ZplPlain;
    case kLangEpl: return TextVariant::Epl;
    case kLangCpcl: return TextVariant::CpclPage;
    case kLangTspl: return TextVariant::TsplPage;
    default: return TextVariant::Plain;
    }
}

PrintWrites TextJob(TextVariant variant, const TextPrintModel& model, const TextEncoding& enc, std::string_view text) {
    const std::vector<std::string> lines = PrintTextLines(text);
    // The ZPL label length grows by kZplRow per line from kZplLengthBase; only the Simsun,
    // Bluethroat and Dunnock jobs use it.
    const std::string length = std::to_string(kZplLengthBase + kZplRow * static_cast<int>(lines.size()));
    // each concatenates one command per line, passing the zero-based index that the y positions
    // are derived from.
    auto each = [&](auto&& lineCommand) {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) out += lineCommand(static_cast<int>(i), lines[i]);
        return out;
    };
    auto zplY = [](int i) { return std::to_string(kZplTop + kZplRow * i); };
    std::string job;
    PrintWrites writes;
    // Models with send1B53First get this byte pair as a separate first write, ahead of every
    // variant's writes.
    if (model.send1B53First) writes.push_back("\x1B\x53");
    switch (variant) {
    case TextVariant::ZplPlain:
        // Fixed 640 length and 576 width; rows 54 dots apart from y = 15.
        job = "^XA\r\n^LL640\r\n^PW576\r\n" + each([&](int i, const std::string& l) {
                  return "^FO50," + std::to_string(15 + 54 * i) + "^A0,32,25^FD" + lineBytes(enc, l) + "^FS\r\n";
              }) +
              "^XZ\r\n";
        break;
    case TextVariant::TsplPage:
        // Rows 25 dots apart from y = 15: 15, 40, 65; each line is escaped for TSPL before
        // encoding.
        job = "SIZE 100mm,60mm\r\nCLS\r\n" + each([&](int i, const std::string& l) {
                  return "TEXT 100," + std::to_string(15 + 25 * i) + ",\"2\",0,1,1,\"" + lineBytes(enc, TsplString(l)) +
                         "\"\r\n";
              }) +
              "PRINT 1,1\r\n";
        break;
    case TextVariant::CpclPage: {
        const bool shortPage = model.cpclShortPage;
        // Without the short page, the fixed kCpclPageHeight applies. With it, kCpclShortHeight is
        // kept while kCpclPageTop plus kCpclShortRow per line still fits inside it; beyond that,
        // kCpclShortHeightLong is used.
        const int height = !shortPage ? kCpclPageHeight
                           : kCpclPageTop + kCpclShortRow * static_cast<int>(lines.size()) <= kCpclShortHeight
                               ? kCpclShortHeight
                               : kCpclShortHeightLong;
        const int row = shortPage ? kCpclShortRow : kCpclPageRow;
        job = "! 0 200 200 " + std::to_string(height) + " 1\r\n" + each([&](int i, const std::string& l) {
                  return "TEXT 5 0 78 " + std::to_string(kCpclPageTop + row * i) + " " + lineBytes(enc, l) + "\r\n";
              }) +
              "FORM\r\nPRINT\r\n\r\n\r\n\r\n";
        break;
    }
    // Plain encodes the whole text as typed, CR LF included, without splitting it into lines.
    case TextVariant::Plain: job = lineBytes(enc, text) + "\r\n\r\n\r\n"; break;
    case TextVariant::Zpl866:
        job = "^XA\r\n^CI28\r\n^LL500\r\n" + each([&](int i, const std::string& l) {
                  // The line stays UTF-8 even though this variant is chosen with code page 866.
                  return "^FO0," + zplY(i) + "\r\n^A@N,30,30,E:tt0003m_^FD" + EncodeText(l, 65001) + "^FS\r\n";
              }) +
              "^XZ\r\n";
        break;
    case TextVariant::ZplSimsun:
        job = "^XA\r\n^LL" + length + "\r\n^LH0,0\r\n" + each([&](int i, const std::string& l) {
                  return "^FO80," + zplY(i) + "^CI14^A@N,24,24,E:SIMSUN.TTF^FD" + lineBytes(enc, l) + "^FS\r\n";
              }) +
              "^XZ\r\n";
        break;
    case TextVariant::ZplBluethroat:
        job = "^XA\r\n^LL" + length + "\r\n^LH0,0\r\n" + each([&](int i, const std::string& l) {
                  return "^FO0," + zplY(i) + "^A@N,50,50,E:SIMSUN.TTF^FD" + lineBytes(enc, l) + "^FS\r\n";
              }) +
              "^XZ\r\n";
        break;
    case TextVariant::ZplDunnock:
        // viet_mode goes as its own write after any send1B53First write and before the label.
        writes.push_back(vietMode());
        job = "^XA\r\n^CI32\r\n^LL" + length + "\r\n^LH0,0\r\n" + each([&](int i, const std::string& l) {
                  // Line bytes stay UTF-8, matching ^CI32, whatever the system code page.
                  return "^FO0," + zplY(i) + "^AZN,24,12^FD" + EncodeText(l, 65001) + "^FS\r\n";
              }) +
              "^XZ\r\n";
        break;
    case TextVariant::Epl:
        job = "N\r\n" + each([&](int i, const std::string& l) {
                  // EPL rows start at kEplTop and step kEplRow; each line is escaped with
                  // EplString before encoding.
                  return "A" + std::to_string(kEplX) + "," + std::to_string(kEplTop + kEplRow * i) + ",0,1,2,2,N,\"" +
                         lineBytes(enc, EplString(l)) + "\"\r\n";
              }) +
              "P1\r\n";
        break;
    }
    // The variant's job is always the last write, after any prefix writes.
    writes.push_back(job);
    return writes;
}

PrintWrites Form25Job(const TextEncoding& enc, std::string_view text) {
    // The whole text goes unsplit, with its own line ends, in one write.
    return {lineBytes(enc, text) + "\r\n\r\n\r\n"};
}

}  // namespace zarvo
