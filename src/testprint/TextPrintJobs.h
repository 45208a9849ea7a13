#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The four windows that print a technician's test text.
enum class PrintTextWindow {
    None,
    Label,      // T_frmPrintTextLabel: a TSPL (or per-line CPCL) label of a chosen size
    LabelCpcl,  // T_frmPrintTextLabelCpclEgretbt: a CPCL label of a chosen size
    Text,       // T_frmPrintText: the connection's language, per-model variants
    Form25,     // TForm25: the text and three line ends
};

// What the print jobs need to know about the selected model, resolved once
// when a window opens (TextPrintModelOf in TextPrinting.h).
struct TextPrintModel {
    int labelLayout = 0;           // 1 / 2 the small-label lists, 3 the large-font list
    bool type1 = false;            // feature FTNNo_PrintText_Type1
    bool type1Exception = false;   // ... but printed as TSPL all the same
    bool dunnock = false;          // "Dunnock_PrintText": UTF-8 through viet_mode and the "Z" font
    bool bluethroat = false;       // "Bluethroat_PrintText": 50-dot ZPL font
    bool send1B53First = false;    // "Send1B53First"
    bool plainText = false;        // prints plain text
    bool paperTypeChoice = false;  // plain text or the CPCL page by the printer's key 312
    bool zpl866 = false;           // UTF-8 ZPL font when code page 866 is chosen
    bool zplSimsun = false;        // 24-dot ZPL font
    bool cpclShortPage = false;    // CPCL page of height 80 / 160 with 30-dot rows
    bool getPaperMode = false;     // asks the printer's paper mode (FORM for label paper)
};

// The encoding the window asks for: `chosen` when the encoding box is
// checked, with the entry's code page; otherwise every command goes out in
// the system code page.
struct TextEncoding {
    bool chosen = false;
    int codePage = 0;
    int systemCodePage = 936;
    bool utf8() const { return chosen && codePage == 65001; }
};

// The lines of a typed text: CR LF becomes LF, then the text is split at LF.
std::vector<std::string> PrintTextLines(std::string_view text);
// UTF-8 text in a code page: 65001 keeps the UTF-8 bytes, other code pages
// go through the code page encoder (characters it cannot hold become "?").
std::string EncodeText(std::string_view utf8, int codePage);
// A line inside a TSPL string: a double quote is sent as \["] so that the
// line prints instead of ending the command.
std::string TsplString(std::string_view line);
// A line inside an EPL string: double quote and backslash escaped with a
// backslash, for the same reason.
std::string EplString(std::string_view line);

// Each element is one write, in order.
using PrintWrites = std::vector<std::string>;

// T_frmPrintTextLabel. `width` / `height` are the size fields as typed.
PrintWrites LabelJob(const TextPrintModel& model, const TextEncoding& enc, std::string_view width,
                     std::string_view height, std::string_view text);
// Its TSPL label (also used by the CPCL window for models without Type1).
PrintWrites TsplLabelJob(const TextPrintModel& model, const TextEncoding& enc, std::string_view width,
                         std::string_view height, std::string_view text);
// T_frmPrintTextLabelCpclEgretbt; `labelPaper` from the printer's paper mode.
PrintWrites LabelCpclJob(const TextPrintModel& model, const TextEncoding& enc, std::string_view width,
                         std::string_view height, std::string_view text, bool labelPaper);

// The print jobs of T_frmPrintText.
enum class TextVariant {
    ZplPlain,       // "^A0,32,25" font (flavour 2, and every other ZPL printer)
    TsplPage,       // 100 × 60 mm page (flavour 2, and every other TSPL printer)
    CpclPage,       // "! 0 200 200 500 1" page
    Plain,          // the text and three CR LF
    Zpl866,         // "^CI28" UTF-8 with the tt0003m_ font
    ZplSimsun,      // 24-dot SIMSUN.TTF
    ZplBluethroat,  // 50-dot SIMSUN.TTF
    ZplDunnock,     // viet_mode, "^CI32" and the "Z" font
    Epl,
};
// Whether the variant choice needs the printer's paper type (key 312).
bool NeedsPaperType(const TextPrintModel& model);
// The variant for this model, flavour, connection language and encoding;
// `paperType` is the key 312 value when NeedsPaperType. The first that
// applies: the plain-text models; the paper-type models (1 or 7 plain text,
// any other value the CPCL page); flavour 2 with ZPL or TSPL; for ZPL the
// Dunnock models with UTF-8, the 866 models with 866 chosen, the Bluethroat
// models, the 24-dot models, else the plain ZPL job; EPL; CPCL the page;
// TSPL the page; any other language plain text.
TextVariant ChooseTextVariant(const TextPrintModel& model, int flavour, int language, const TextEncoding& enc,
                              std::optional<int> paperType);
PrintWrites TextJob(TextVariant variant, const TextPrintModel& model, const TextEncoding& enc, std::string_view text);

// TForm25: the text and CR LF CR LF CR LF in one write.
PrintWrites Form25Job(const TextEncoding& enc, std::string_view text);

}  // namespace zarvo
