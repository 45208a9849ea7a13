// Test text printing as the main window's print-text button does it: the
// dispatch reads the printer and chooses one of the print windows, whose
// logic builds and sends the job.
#include <algorithm>
#include <charconv>

#include "Commands.h"
#include "printers/FunctionRunner.h"
#include "testprint/PrintTextDispatch.h"
#include "testprint/TextPrinting.h"

namespace zarvo::cli {

namespace {

constexpr const char* kDefaultText = "Zarvo test print ABC abc 0123456789";

// The window the dispatch asks for, kept until the dispatch has ended.
class NotedPrintOpeners : public PrintTextOpeners {
public:
    void OpenPrintTextWindow(PrintTextWindow w, const std::string& width) override {
        window = w;
        paperWidth = width;
    }
    PrintTextWindow window = PrintTextWindow::None;
    std::string paperWidth;
};

const char* windowName(PrintTextWindow w) {
    switch (w) {
    case PrintTextWindow::Label: return "label";
    case PrintTextWindow::LabelCpcl: return "cpcl label";
    case PrintTextWindow::Text: return "text";
    case PrintTextWindow::Form25: return "plain text";
    case PrintTextWindow::None: break;
    }
    return "none";
}

// The whole string must parse as a non-negative int. "12mm" fails the end check, "-3" fails v >=
// 0, and a value too large for int fails on ec, so the later std::stoi cannot throw.
bool wholeNumber(const std::string& t) {
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size() && v >= 0;
}

// "--" makes the next word the TEXT, and it must be the last word. Otherwise the first bare word
// is the TEXT, and a second bare word fails; "print-test -- --width" prints "--width". The text is
// checked before the dispatch reads the printer. Every refusal after the dispatch closes the port
// before returning.
Report printTest(Session& s, const Args& args) {
    Report out;
    std::string width, height, codePage;
    std::optional<std::string> text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--width" || a == "--height" || a == "--code-page") && i + 1 < args.size()) {
            std::string& into = a == "--width" ? width : a == "--height" ? height : codePage;
            into = args[++i];
            if (!wholeNumber(into)) return out.fail(kExitUsage, a + " takes a whole number, not \"" + into + "\"");
        } else if (a == "--") {
            // i + 2 == size holds only when "--" is second to last.
            if (i + 2 != args.size() || text) return out.fail(kExitUsage, "print-test takes one TEXT");
            text = args[++i];
        } else if (!a.starts_with("--") && !text) text = a;
        else return out.fail(kExitUsage, "print-test: unexpected \"" + a + "\"");
    }
    const auto& visible = s.main().gating().visibleButtons;
    if (std::find(visible.begin(), visible.end(), "btnPrintText") == visible.end())
        return out.fail(kExitUsage, "the " + s.ctx().globals.PrtDefName + " does not offer the test print");

    AppContext& ctx = s.ctx();
    PrintTextRequest request;
    request.text = text ? *text : kDefaultText;
    // The text's own checks need no printer: a refused text sends nothing.
    if (!TextPrinting(ctx, PrintTextWindow::None).Check(request)) return out.fail(kExitUsage, s.ui().lastError());

    s.main().reselect();
    FunctionRunner& functions = s.main().functions();
    NotedPrintOpeners openers;
    PrintTextDispatch(ctx, functions, openers).btnPrintTextClick();
    // When no window was asked for, the port is closed and settle decides the exit code.
    if (openers.window == PrintTextWindow::None) {
        functions.ClosePort();
        s.settle(out);
        if (out.exit == kExitOk) out.fail(kExitPrinter, "the printer's text mode offers no test print");
        return out;
    }
    // The print window's logic; the port the dispatch left open is closed
    // once it has printed, as after the window closes.
    TextPrinting logic(ctx, openers.window, openers.paperWidth);
    Report refused;
    const bool label = openers.window == PrintTextWindow::Label || openers.window == PrintTextWindow::LabelCpcl;
    // Sizes are sent only for label windows whose size fields are visible; a missing side takes
    // the label's default. Any other window refuses --width and --height.
    if (label && logic.sizeFieldsVisible()) {
        request.width = width.empty() ? logic.sizes().defaultWidth : width;
        request.height = height.empty() ? logic.sizes().defaultHeight : height;
    } else if (!width.empty() || !height.empty()) {
        refused.fail(kExitUsage, "the " + ctx.globals.PrtDefName + "'s test print has no size (--width, --height)");
    }
    // The code page is checked only after no earlier refusal, and it must be one of
    // logic.codePages(); for example, a refusal lists "437, 850".
    if (!codePage.empty() && refused.exit == kExitOk) {
        const int cp = std::stoi(codePage);
        const auto& pages = logic.codePages();
        const bool listed =
            std::any_of(pages.begin(), pages.end(), [cp](const CodePageChoice& c) { return c.codePage == cp; });
        if (openers.window == PrintTextWindow::Form25 || !logic.encodingVisible() || !logic.encodingEnabled()) {
            refused.fail(kExitUsage, "the " + ctx.globals.PrtDefName + "'s test print has no encoding choice");
        } else if (!listed) {
            std::string names;
            for (const CodePageChoice& c : pages) names += (names.empty() ? "" : ", ") + std::to_string(c.codePage);
            refused.fail(kExitUsage, "code page " + codePage + " is not one of " + names);
        } else {
            request.encodingChecked = true;
            request.codePage = cp;
        }
    }
    // The window's own Check runs again, now with the sizes and code page filled in.
    if (refused.exit == kExitOk && !logic.Check(request)) refused.fail(kExitUsage, s.ui().lastError());
    if (refused.exit != kExitOk) {
        functions.ClosePort();
        return refused;
    }
    const bool printed = logic.Print(request);
    // The port is closed whether or not Print succeeded.
    functions.ClosePort();
    s.settle(out);
    if (!printed && out.exit == kExitOk) out.fail(kExitPrinter, "the test print was not sent");
    out.result.set("window", windowName(openers.window));
    out.result.set("text", request.text);
    // Width is set only in the label branch, and height always with it, so both are reported
    // together.
    if (!request.width.empty()) {
        out.result.set("width_mm", ValueJson(request.width));
        out.result.set("height_mm", ValueJson(request.height));
    }
    if (request.encodingChecked) out.result.set("code_page", request.codePage);
    if (out.exit == kExitOk)
        out.lines.push_back(std::string("printed the test text (") + windowName(openers.window) +
                            (request.width.empty() ? "" : ", " + request.width + " x " + request.height + " mm") + ")");
    return out;
}

}  // namespace

std::vector<Command> PrintTestCommands() {
    return {
        {"print-test", "print-test [--width MM] [--height MM] [--code-page N] [TEXT]",
         "Prints a test text the way the main window's print-text button does: the printer's text mode and "
         "language choose the job (a TSPL or CPCL label, a page in the connection's language, or plain text). "
         "Without TEXT a line of letters and digits is printed. --width and --height size a label (the label's "
         "defaults otherwise; checked against the model's ranges once the printer chose a label); --code-page "
         "sends the text in that code page (one of the utility's encoding list, e.g. 65001 for UTF-8) instead "
         "of the system's.",
         true, printTest},
    };
}

}  // namespace zarvo::cli
