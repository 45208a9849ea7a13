// The commands that work with the chosen printer, each through the logic the
// corresponding window or button uses.
#include <chrono>
#include <cstdio>

#include "Commands.h"
#include "catalogue/ModelNames.h"
#include "connection/TrafficTrace.h"
#include "core/AppGlobals.h"
#include "diagnostics/CommandTest.h"
#include "diagnostics/DiagnosticsContext.h"
#include "diagnostics/PrinterInformation.h"
#include "diagnostics/PrinterStatus.h"
#include "printers/FunctionButtons.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo::cli {

namespace {

// Gives the text the context holds for _Err_ReadData, or "no answer" when that text is empty, so
// report lines and errors never end blank.
std::string readFailureText(Session& s) {
    const std::string t = s.ctx().Text("_Err_ReadData");
    return t.empty() ? "no answer" : t;
}

// The function button behind a command: a model that does not offer it
// gets nothing sent (exit 2), as the main window shows no such button.
bool offered(Session& s, const std::string& buttonName, Report& out) {
    // Matches the exact button name among the buttons the main window's gating shows, so callers
    // must pass the name as the window spells it.
    const auto& visible = s.main().gating().visibleButtons;
    if (std::find(visible.begin(), visible.end(), buttonName) != visible.end()) return true;
    out.fail(kExitUsage, "the " + s.ctx().globals.PrtDefName + " does not offer this function");
    return false;
}

// ---- check ---------------------------------------------------------------------------

Report check(Session& s, const Args& args) {
    // A failed printer check first lets settle put its own outcome into the report; the generic
    // exit 1 is set only if settle left success.
    Report out;
    if (!args.empty()) return out.fail(kExitUsage, "check takes no arguments");
    FunctionRunner& f = s.main().functions();
    if (!f.PrinterCheck()) {
        s.settle(out);
        if (out.exit == kExitOk) out.fail(kExitPrinter, "the printer check failed");
        return out;
    }
    // The function check: open, the protocol flavour, the command language, close.
    if (!f.FileManagementButton()) {
        // A failed function check adds no failure of its own; the report's exit comes from settle
        // alone.
        s.settle(out);
        return out;
    }
    // These values are read only after both checks succeeded. Each one goes to the JSON result and
    // to an aligned text line.
    const AppGlobals& g = s.ctx().globals;
    out.result.set("model", g.PrtDefName);
    out.result.set("base_model", g.PrtBasName);
    out.result.set("library_model", g.CurrentMapModel);
    out.result.set("port", g.CurrentPort);
    out.result.set("flavour", g.ProtocolFlavour);
    out.result.set("language", ProtocolTypeName(g.ChannelLanguage));
    out.result.set("printer_language", s.ctx().printerChannel.printerLanguageName);
    out.lines = {"model:            " + g.PrtDefName,
                 "base model:       " + g.PrtBasName,
                 "library model:    " + g.CurrentMapModel,
                 "port:             " + g.CurrentPort + " (opened)",
                 "protocol flavour: " + std::to_string(g.ProtocolFlavour),
                 "command language: " + ProtocolTypeName(g.ChannelLanguage)};
    // The printer language line is added only when the channel has a name, while the JSON field is
    // set even when it is empty.
    if (!s.ctx().printerChannel.printerLanguageName.empty())
        out.lines.push_back("printer language: " + s.ctx().printerChannel.printerLanguageName);
    // Settle runs last, so any message box shown during the check can still fail the report.
    s.settle(out);
    return out;
}

// ---- info --------------------------------------------------------------------------------

Report info(Session& s, const Args& args) {
    Report out;
    if (!args.empty()) return out.fail(kExitUsage, "info takes no arguments");
    // A model without btnPrinterInformation exits 2 here, before the port is touched.
    if (!offered(s, "btnPrinterInformation", out)) return out;
    // The chosen printer is reselected before the diagnostics logic takes its context from the
    // session.
    s.main().reselect();
    PrinterInformation logic(DiagnosticsContext::Of(s.ctx()));
    const PrinterInformationResult r = logic.Read();
    // Only a port that did not open maps to exit 3, and only when settle has not already set a
    // failure.
    if (!r.opened) {
        s.settle(out);
        if (out.exit == kExitOk) out.fail(kExitUnreachable, "the port did not open");
        return out;
    }
    // The failure text is looked up once and stands in for each unanswered fact in the text lines;
    // in JSON an unanswered fact is null.
    const std::string failure = readFailureText(s);
    bool missing = false;
    // Records one fact in both outputs and sets missing when there is no text, which later turns
    // an otherwise successful run into exit 1.
    auto fact = [&](const char* key, const char* caption, const std::optional<std::string>& text) {
        out.result.set(key, text ? Json(*text) : Json());
        out.lines.push_back(std::string(caption) + (text ? *text : failure));
        if (!text) missing = true;
    };
    // The production date is listed only when the logic returned a date entry; when that entry
    // also holds a parsed calendar date, its zero-padded year-month-day form replaces the raw
    // text.
    if (r.produceDate) {
        std::optional<std::string> date = r.produceDate->text;
        if (r.produceDate->date) {
            const auto& d = *r.produceDate->date;
            // Sixteen bytes fit even the widest year and month a calendar date can hold, plus the
            // dashes and terminator.
            char iso[16];
            std::snprintf(iso, sizeof iso, "%04d-%02u-%02u", static_cast<int>(d.year()),
                          static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
            date = iso;
        }
        fact("production_date", "production date:  ", date);
    }
    // Print length is always listed, so its absence counts as missing; the firmware version is
    // listed only when the outer optional is set, and its inner value may still be empty.
    fact("print_length", "print length:     ", r.printLength);
    if (r.firmwareVersion) fact("firmware_version", "firmware version: ", *r.firmwareVersion);
    s.settle(out);
    // Settle comes before the missing check, so a failure it found is kept over the generic one.
    if (out.exit == kExitOk && missing) out.fail(kExitPrinter, "the printer did not answer every question");
    return out;
}

// ---- status ------------------------------------------------------------------------------

Report status(Session& s, const Args& args) {
    Report out;
    if (!args.empty()) return out.fail(kExitUsage, "status takes no arguments");
    // The status command is gated on the button named Button4.
    if (!offered(s, "Button4", out)) return out;
    s.main().reselect();
    // When PrinterStatusButton fails, the report carries only what settle finds.
    if (!s.main().functions().PrinterStatusButton()) {
        s.settle(out);
        return out;
    }
    const PrinterStatusResult r = PrinterStatus(DiagnosticsContext::Of(s.ctx())).Refresh();
    // A model whose status logic shows nothing is bad usage (exit 2), not a printer failure.
    if (r.shown == PrinterStatusResult::Shown::Nothing) {
        s.settle(out);
        if (out.exit == kExitOk) out.fail(kExitUsage, "the " + s.ctx().globals.PrtDefName + " has no status to read");
        return out;
    }
    Json conditions = Json::array();
    // Each key is shown as its text; in the lines a key with empty text falls back to the key
    // itself, while JSON keeps both the key and the possibly empty text.
    for (const std::string& key : r.keys) {
        const std::string text = s.ctx().Text(key);
        conditions.push(Json::object().set("key", key).set("text", text));
        out.lines.push_back(text.empty() ? key : text);
    }
    out.result.set("conditions", conditions);
    s.settle(out);
    // A read failure still lists the keys that came back, then fails with exit 1 and the
    // read-failure text, if settle left success.
    if (out.exit == kExitOk && r.shown == PrinterStatusResult::Shown::ReadFailure)
        out.fail(kExitPrinter, readFailureText(s));
    return out;
}

// ---- get / set -----------------------------------------------------------------------------

// A setting name as the printers name them: letters, digits, '_', '.', '-'.
bool plainName(const std::string& name) {
    // The empty name and names over 64 characters are refused, so no name can carry a quote, a
    // space or a line break into a text command.
    if (name.empty() || name.size() > 64) return false;
    // Each byte is taken as unsigned char so that std::isalnum never gets a negative value for
    // bytes above 127.
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '-')) return false;
    return true;
}

Report get(Session& s, const Args& args) {
    Report out;
    // Every name is checked before the port opens, so one bad name sends nothing.
    if (args.empty()) return out.fail(kExitUsage, "get needs at least one setting name");
    for (const std::string& name : args)
        if (!plainName(name)) return out.fail(kExitUsage, "bad setting name \"" + name + "\"");
    s.main().reselect();
    DiagnosticsContext dctx = DiagnosticsContext::Of(s.ctx());
    Json values = Json::object();
    std::string unanswered;
    {
        // The diagnostics session lives only inside this block, which ends before settle runs.
        DiagnosticsSession session(dctx);
        if (!session.opened()) {
            s.settle(out);
            return out;
        }
        for (const std::string& name : args) {
            // An empty answer counts as no answer: the name gets null in JSON and the failure text
            // in its line, and it joins the list for the final error; for example, unanswered
            // names a and b give "no answer for a, b".
            const std::string answer = session.kv().GetVal(name);
            if (answer.empty()) {
                values.set(name, Json());
                out.lines.push_back(name + " = (" + readFailureText(s) + ")");
                unanswered += (unanswered.empty() ? "" : ", ") + name;
                continue;
            }
            // A secret is never shown, only that the printer has one.
            const std::string shown = IsSecretSettingName(name) ? std::string(answer.size(), '*') : answer;
            // The masked form keeps the answer's length (six characters show as six stars) in both
            // the line and JSON; other answers go through ValueJson.
            values.set(name, IsSecretSettingName(name) ? Json(shown) : ValueJson(answer));
            out.lines.push_back(name + " = " + shown);
        }
    }
    out.result.set("values", values);
    s.settle(out);
    // A failure from settle wins over the unanswered list.
    if (out.exit == kExitOk && !unanswered.empty()) out.fail(kExitPrinter, "no answer for " + unanswered);
    return out;
}

Report set(Session& s, const Args& args) {
    Report out;
    if (args.empty()) return out.fail(kExitUsage, "set needs at least one NAME=VALUE");
    std::vector<std::pair<std::string, std::string>> pairs;
    // The loop checks every argument before anything is sent. Each argument splits at its first
    // '=', so a value may itself hold '=' ("a=b=c" sets a to "b=c"), and an empty value is
    // allowed.
    for (const std::string& a : args) {
        const auto eq = a.find('=');
        if (eq == std::string::npos) return out.fail(kExitUsage, "\"" + a + "\" is not NAME=VALUE");
        std::string name = a.substr(0, eq), value = a.substr(eq + 1);
        if (!plainName(name)) return out.fail(kExitUsage, "bad setting name \"" + name + "\"");
        // The value travels in double quotes: it cannot hold one, nor a line break.
        if (value.find_first_of("\"\r\n") != std::string::npos || value.find('\0') != std::string::npos)
            return out.fail(kExitUsage, "the value of " + name + " cannot hold a double quote or a line break");
        // The command text is built only to test it: an empty result means the value cannot be
        // encoded, and since the port is not open yet nothing has been sent.
        if (s.ctx().keyValue.SetValCommand(name, value).empty())
            return out.fail(kExitUsage, "the value of " + name + " cannot be sent in the printer's code page");
        pairs.emplace_back(std::move(name), std::move(value));
    }
    s.main().reselect();
    DiagnosticsContext dctx = DiagnosticsContext::Of(s.ctx());
    Json written = Json::array();
    {
        DiagnosticsSession session(dctx);
        if (!session.opened()) {
            s.settle(out);
            return out;
        }
        for (const auto& [name, value] : pairs) {
            // Writing stops at the first nonzero result; names written before it stay in written,
            // so the report shows how far it got.
            if (session.kv().SetVal(name, value) != 0) {
                out.fail(kExitPrinter, "writing " + name + " failed");
                break;
            }
            written.push(name);
            out.lines.push_back(name + " set");
        }
    }
    // The written list is reported even when the loop stopped early or wrote nothing.
    out.result.set("written", written);
    s.settle(out);
    return out;
}

// ---- send (the command test) ------------------------------------------------------------------

class CollectingView : public CommandTestView {
public:
    // Appends the received hex pairs as the command test hands them over, for bytesFromPairs to
    // decode after the test ends.
    void appendReceived(const std::string& hexPairs) override { received += hexPairs; }
    std::string received;
};

// Decodes text such as "1B 21" into the bytes 0x1B and 0x21: spaces are skipped, and any other
// position starts a two-character hex pair. A lone last character is dropped, because the loop
// needs two characters left.
std::string bytesFromPairs(const std::string& pairs) {
    std::string out;
    for (std::size_t i = 0; i + 1 < pairs.size();) {
        if (pairs[i] == ' ') {
            ++i;
            continue;
        }
        out += static_cast<char>(std::stoi(pairs.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

Report send(Session& s, const Args& args) {
    Report out;
    bool hex = false, read = false, raw = false;
    int readLength = kMaxReadLength;
    std::string page;
    bool havePage = false;
    // Options may come before or after the single page argument; a second plain argument, an
    // unknown option or --read-length with no value after it fails with exit 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--hex") hex = true;
        else if (a == "--read") read = true;
        else if (a == "--raw") raw = true;
        else if (a == "--read-length" && i + 1 < args.size()) {
            // The read length goes through the same field rule the window's read-length field uses
            // before FieldNumber turns it into a number.
            readLength = FieldNumber(ReadLengthFieldRule(args[++i]));
        } else if (!a.starts_with("--") && !havePage) {
            page = a;
            havePage = true;
        } else return out.fail(kExitUsage, "send: unexpected \"" + a + "\"");
    }
    // An empty page is refused as well as a missing one.
    if (!havePage || page.empty()) return out.fail(kExitUsage, "send needs the TEXT or --hex BYTES to send");
    if (!offered(s, "btnCommandTest", out)) return out;
    // Bad hexadecimal is refused before the port opens. A page with
    // placeholders needs the printer's control-character set, which the
    // command test reads first.
    if (hex && page.find('<') == std::string::npos) {
        if (PageBytes b = HexPageBytes(page, nullptr); !b.ok) return out.fail(kExitUsage, b.error);
    }
    // A text command ends with a line end unless --raw; the page turns it into CR LF.
    if (!hex && !raw) page += "\n";
    FunctionRunner& f = s.main().functions();
    CollectingView view;
    std::optional<JobEnding> ending;
    bool badPage = false;
    std::string sent;
    // The click runs the lambda the way the button would, and results come out only through the
    // captured sent, ending and badPage.
    f.btnCommandTestClick([&] {
        CommandTest test(s.ctx());
        test.setView(&view);
        test.Open();
        // When BuildBytes gives nothing, nothing is sent and badPage is set; Close still runs
        // either way.
        if (auto bytes = test.BuildBytes(page, hex)) {
            sent = *bytes;
            ending = test.SendOnce(*bytes, read, readLength);
            // Only a failed ending shows the window's failure message.
            if (ending->outcome == JobOutcome::Failed) test.ShowFailure(*ending);
        } else {
            badPage = true;
        }
        test.Close();
    });
    // A bad page returns exit 2 without settle and uses the latest error box's text when there is
    // one.
    if (badPage) return out.fail(kExitUsage, s.ui().lastError().empty() ? "bad bytes" : s.ui().lastError());
    s.settle(out);
    out.result.set("sent_hex", HexText(sent));
    out.result.set("sent_length", sent.size());
    if (read) {
        // The collected hex pairs are turned back into bytes, so the answer can be counted and
        // shown as hex and as printable text.
        const std::string received = bytesFromPairs(view.received);
        out.result.set("received_hex", HexText(received));
        out.result.set("received_text", PrintableText(received));
        out.lines.push_back("received " + std::to_string(received.size()) + " bytes");
        if (!received.empty()) {
            out.lines.push_back("  hex:  " + HexText(received));
            out.lines.push_back("  text: " + PrintableText(received));
        }
    } else {
        out.lines.push_back("sent " + std::to_string(sent.size()) + " bytes");
    }
    return out;
}

// ---- the command buttons ---------------------------------------------------------------------

Report button(Session& s, const std::string& buttonName) {
    // Every command that only presses a button goes through here: gating, the button's logic, then
    // settle decides success, and "done" in JSON mirrors the exit.
    Report out;
    if (!offered(s, buttonName, out)) return out;
    s.main().functions().RunCommandButton(buttonName);
    s.settle(out);
    if (out.exit == kExitOk) out.lines.push_back("done");
    out.result.set("done", out.exit == kExitOk);
    return out;
}

Report learn(Session& s, const Args& args) {
    // Maps each kind the user can type to a button name, spelled exactly as offered expects it.
    static const std::vector<std::pair<std::string, std::string>> kinds = {{"auto", "btnStartLearn"},
                                                                           {"continuous", "btnContinueLenrn"},
                                                                           {"front", "btnFrontLearn"},
                                                                           {"paper", "btnHavePaperLightLearn"},
                                                                           {"no-paper", "btnNoPaperLightLearn"}};
    // With no argument the kind is auto; an unknown kind gets a message listing the accepted
    // names.
    const std::string kind = args.empty() ? "auto" : args.front();
    if (args.size() > 1) return Report().fail(kExitUsage, "learn takes one kind at most");
    for (const auto& [name, buttonName] : kinds)
        if (name == kind) return button(s, buttonName);
    return Report().fail(kExitUsage,
                         "unknown kind of learning \"" + kind + "\" (auto, continuous, front, paper, no-paper)");
}

Report noArgsButton(Session& s, const Args& args, const char* name, const char* buttonName) {
    // Shared by the button commands that take no arguments, so they all refuse arguments the same
    // way.
    if (!args.empty()) return Report().fail(kExitUsage, std::string(name) + " takes no arguments");
    return button(s, buttonName);
}

}  // namespace

// Each entry gives the name, synopsis, help text, whether a printer must be chosen, and the
// runner; the three button commands bind their button names in lambdas around noArgsButton.
std::vector<Command> PrinterCommands() {
    return {
        {"check", "check", "The function check: opens the port, reads the protocol flavour and the command language.",
         true, check},
        {"info", "info", "The printer information: production date, print length, firmware version.", true, info},
        {"status", "status", "The printer status: the conditions the printer reports.", true, status},
        {"get", "get NAME...", "Reads settings by name (the key/value text commands).", true, get},
        {"set", "set NAME=VALUE...",
         "Writes settings by name. Every value is checked before anything is sent; a value that cannot be sent "
         "sends nothing (exit 2).",
         true, set},
        {"send", "send [--hex] [--raw] [--read] [--read-length N] TEXT|BYTES",
         "The command test: sends TEXT (with a line end unless --raw) or hexadecimal BYTES (\"1B 21 52\"); with "
         "--read, one second later reads the answer (at most N bytes, 256 by default).",
         true, send},
        {"config-page", "config-page", "Prints the configuration page.", true,
         [](Session& s, const Args& a) { return noArgsButton(s, a, "config-page", "btnPrintConfigInfo"); }},
        {"learn", "learn [auto|continuous|front|paper|no-paper]",
         "Label learning (auto by default); paper and no-paper levels ask first (--yes).", true, learn},
        {"head-test", "head-test", "Prints the print module test.", true,
         [](Session& s, const Args& a) { return noArgsButton(s, a, "head-test", "btnModelTest"); }},
        {"factory-reset", "factory-reset", "Restores the factory settings; asks first, so it needs --yes.", true,
         [](Session& s, const Args& a) { return noArgsButton(s, a, "factory-reset", "btnFactorySetting"); }},
    };
}

}  // namespace zarvo::cli
