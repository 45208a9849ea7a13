// Font downloads as the main window's font buttons do them: the font button
// opens the font library window or the user font window of the model, the
// fonts button the window that stores a font under its file name.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Commands.h"
#include "Progress.h"
#include "core/TextFiles.h"
#include "downloads/FontLibraryDownload.h"
#include "downloads/FontManager.h"

namespace zarvo::cli {

namespace {

// The two main window buttons that download fonts.
constexpr const char* kLibraryButton = "Button1";  // font library or user font window
constexpr const char* kStoredButton = "Button3";   // fonts stored by file name

// The parsed "font download" command line. library and stored record a window the user forced; ram
// starts false, so flash is the default area, and whichever of --ram and --flash comes last wins.
struct FontArgs {
    std::string path;
    bool library = false, stored = false;
    bool ram = false;
    std::string fontId;    // DPL printers of the fonts window
    std::string encoding;  // user font window
};

// Checks that args[0] is "download", then scans the rest once: the first bare word is FILE, and
// any other word fails. --id or --encoding given as the last word has no value and falls to the
// unexpected branch, so "download a.ttf --id" fails on "--id". On every failure the usage error is
// written into out and nullopt is returned.
std::optional<FontArgs> parseFontArgs(const Args& args, Report& out) {
    if (args.empty() || args.front() != "download") {
        out.fail(kExitUsage, args.empty() ? "font needs: download FILE"
                                          : "font: unknown action \"" + args.front() + "\" (download)");
        return std::nullopt;
    }
    FontArgs f;
    // Starts at 1 to skip "download".
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--library") f.library = true;
        else if (a == "--stored") f.stored = true;
        else if (a == "--ram") f.ram = true;
        else if (a == "--flash") f.ram = false;
        else if ((a == "--id" || a == "--encoding") && i + 1 < args.size())
            (a == "--id" ? f.fontId : f.encoding) = args[++i];
        else if (!a.starts_with("--") && f.path.empty()) f.path = a;
        else {
            out.fail(kExitUsage, "font download: unexpected \"" + a + "\"");
            return std::nullopt;
        }
    }
    // These checks run after the loop, so the order of the options does not matter.
    if (f.path.empty()) {
        out.fail(kExitUsage, "font download needs the FILE");
        return std::nullopt;
    }
    if (f.library && f.stored) {
        out.fail(kExitUsage, "--library and --stored exclude each other");
        return std::nullopt;
    }
    return f;
}

// The notices of the fonts window as it shows them (lines on standard
// error). Returns the first warning or error.
std::optional<Notice> showNotices(Session& s, FontManager& fm) {
    // The loop does not stop at the first warning: every notice returned is shown, and only the
    // first one that is not Information is kept.
    std::optional<Notice> first;
    for (const Notice& n : fm.takeNotices()) {
        s.ctx().MsgNotice(n.icon, n.text);
        if (n.icon != MsgIcon::Information && !first) first = n;
    }
    return first;
}

// The fonts window: the free space and the font list when it opens, then
// the download job, whose path (the printer's language, block or chunk
// packets) follows the flavour and language the window read.
Report storedFont(Session& s, const FontArgs& f) {
    Report out;
    AppContext& ctx = s.ctx();
    FontManager fm(DownloadsContext::Of(ctx), ctx.IsDebugMode());
    // Only the name is checked and reported, so "/tmp/x/ARIAL.TTF" gives "ARIAL.TTF".
    const std::string fileName = std::filesystem::path(f.path).filename().string();
    if (auto refused = fm.CheckChosenFileName(fileName))
        return out.fail(kExitUsage, f.path + ": " + OneLine(refused->text));
    // When the read fails, settle copies the session's outcome into out and the window is never
    // opened.
    if (!s.main().functions().ReadFlavourAndLanguageOnce()) {
        s.settle(out);
        return out;
    }
    // The area is set before FormShow opens the window.
    fm.inputs.storage = f.ram ? kAreaRam : kAreaFlash;
    fm.FormShow();
    if (auto failed = showNotices(s, fm)) {
        s.settle(out);
        // settle may already have set an exit code; the notice becomes the failure only when it
        // left kExitOk.
        if (out.exit == kExitOk) out.fail(kExitPrinter, OneLine(failed->text));
        return out;
    }
    if (!f.fontId.empty() && !fm.dplFieldsShown())
        return out.fail(kExitUsage, "the font ID (--id) is for DPL printers that take fonts in their language");
    fm.inputs.path = f.path;
    // The font ID is written only when one was given.
    if (!f.fontId.empty()) fm.inputs.fontId = f.fontId;
    auto job = fm.StartDownload();
    if (!job) {
        // Refused before anything was sent: a bad name or font ID.
        const auto refused = showNotices(s, fm);
        return out.fail(kExitUsage, refused ? OneLine(refused->text) : "the download did not start");
    }
    // The label names the path the window chose after reading the printer.
    s.progress("downloading " + fileName + " (" +
               (fm.path() == FontPath::Language ? "printer language"
                : fm.path() == FontPath::Chunk  ? "chunk packets"
                                                : "block packets") +
               ")");
    ProgressLines progress(s, fileName);
    const JobEnding ending = job->run(&progress);
    const auto failed = showNotices(s, fm);
    // 3 when the port did not open, 1 after an error; a warning (no room) fails too.
    s.settle(out);
    // Precedence: the session's own exit code first, then a warning or error notice, then a job
    // that did not finish. For example, a messageKey with no text and code 5 gives "<key>:5".
    if (out.exit == kExitOk && failed) out.fail(kExitPrinter, OneLine(failed->text));
    if (out.exit == kExitOk && ending.outcome != JobOutcome::Finished) {
        const std::string text = ctx.Text(ending.messageKey);
        out.fail(kExitPrinter,
                 (text.empty() ? ending.messageKey : text) + (ending.code ? ":" + std::to_string(ending.code) : ""));
    }
    // The result fields are set even on failure, so --json still reports the file, area and the
    // font list that was read.
    out.result.set("way", "stored");
    out.result.set("file", fileName);
    out.result.set("area", f.ram ? "ram" : "flash");
    Json fonts = Json::array();
    for (const StoredEntry& e : fm.fonts) fonts.push(e.name);
    out.result.set("fonts", fonts);
    // freeBytes is optional; the member is left out when it is unknown.
    if (fm.freeBytes) out.result.set("free_bytes", *fm.freeBytes);
    if (out.exit == kExitOk) {
        out.lines.push_back("downloaded " + fileName);
        if (!fm.spaceText.empty()) out.lines.push_back("free: " + fm.spaceText);
    }
    return out;
}

// The font library and user font windows: a whole file in timer block
// packets after an announcement, each packet acknowledged.
Report libraryFont(Session& s, const FontArgs& f) {
    Report out;
    AppContext& ctx = s.ctx();
    const FontLibraryWindow window =
        s.main().functions().OpensFontLibraryWindow() ? FontLibraryWindow::Library : FontLibraryWindow::UserFont;
    // Without --encoding the first entry of kUserFontEncodings is used.
    std::string encoding = kUserFontEncodings[0];
    if (!f.encoding.empty()) {
        if (window != FontLibraryWindow::UserFont)
            return out.fail(kExitUsage, "the " + ctx.globals.PrtDefName + " takes a font library, without --encoding");
        // The match ignores case, so "big5" upper-cased matches "BIG5", and the table's own
        // spelling is stored.
        const auto* end = std::end(kUserFontEncodings);
        const auto* found = std::find_if(std::begin(kUserFontEncodings), end,
                                         [&](const char* e) { return toUpperAscii(f.encoding) == e; });
        if (found == end) return out.fail(kExitUsage, "--encoding is GBK, BIG5, JIS, EUC or ASCII");
        encoding = *found;
    }
    if (!f.fontId.empty() || f.ram)
        return out.fail(kExitUsage, "--id and --ram belong to the fonts stored by name (--stored)");
    auto logic = FontLibraryDownloadFor(DownloadsContext::Of(ctx), window);
    if (auto refused = logic->choose(f.path)) return out.fail(kExitUsage, f.path + ": " + OneLine(*refused));
    if (!s.main().functions().ReadFlavourAndLanguageOnce()) {
        s.settle(out);
        return out;
    }
    std::vector<std::string> messages;
    // Any messages from start are shown as errors. When the transfer is null, the last message
    // becomes the failure text.
    FontLibraryTransfer* t = logic->start(f.path, encoding, &messages);
    for (const std::string& m : messages)
        ctx.MsgNotice(MsgIcon::Error, m);
    const std::string fileName = std::filesystem::path(f.path).filename().string();
    // Set before the null check, so a failed start still reports the window and file.
    out.result.set("way", window == FontLibraryWindow::Library ? "font library" : "user font");
    out.result.set("file", fileName);
    if (window == FontLibraryWindow::UserFont) out.result.set("encoding", encoding);
    if (!t) {
        s.settle(out);
        if (out.exit == kExitOk)
            out.fail(kExitPrinter, messages.empty() ? "the download did not start" : OneLine(messages.back()));
        return out;
    }
    s.progress("downloading " + fileName + ": " + std::to_string(t->packetCount()) + " packets of " +
               std::to_string(t->packetSize()) + " bytes");
    ProgressLines progress(s, fileName);
    // Drive steps the transfer on ctx.clock; after each step the callback reports packetsSent out
    // of packetCount.
    const StepOutcome o = Drive(*t, ctx.clock, [&] {
        progress.jobProgress(static_cast<std::int64_t>(t->packetsSent()), static_cast<std::int64_t>(t->packetCount()));
    });
    // endingText serves as the success line and as the failure text; an empty text falls back to a
    // fixed message in either case.
    const std::string text = OneLine(logic->endingText(o));
    out.result.set("packets", t->packetsSent());
    out.result.set("message", text);
    if (o.kind != StepOutcome::Kind::Finished)
        return out.fail(kExitPrinter, text.empty() ? "the download failed" : text);
    out.lines.push_back(text.empty() ? "downloaded " + fileName : text);
    return out;
}

// Checks the file first. The ifstream sits in a block so it closes before the download, and
// is_directory takes an error_code so it cannot throw. The visible buttons then choose the window.
// Only Button3 shown, or --stored, goes to storedFont. Only Button1 shown goes to libraryFont.
// Both shown with no flag is a usage error.
Report font(Session& s, const Args& args) {
    Report out;
    const auto f = parseFontArgs(args, out);
    if (!f) return out;
    {
        std::ifstream in(f->path, std::ios::binary);
        std::error_code ec;
        if (!in || std::filesystem::is_directory(f->path, ec)) return out.fail(kExitUsage, "cannot read " + f->path);
    }
    const auto& visible = s.main().gating().visibleButtons;
    auto shown = [&](const char* b) { return std::find(visible.begin(), visible.end(), b) != visible.end(); };
    const bool library = shown(kLibraryButton), stored = shown(kStoredButton);
    const std::string model = s.ctx().globals.PrtDefName;
    if (!library && !stored) return out.fail(kExitUsage, "the " + model + " does not offer font downloads");
    if (f->library && !library) return out.fail(kExitUsage, "the " + model + " offers only fonts stored by name");
    if (f->stored && !stored) return out.fail(kExitUsage, "the " + model + " offers only the font library download");
    if (library && stored && !f->library && !f->stored)
        return out.fail(kExitUsage, "the " + model +
                                        " offers both font downloads: choose --library (the font button: font "
                                        "library or user font) or --stored (a font stored under its file name)");
    s.main().reselect();
    // With library shown and no --stored, the library path is taken, including the case where
    // --library was given.
    return (f->stored || !library) ? storedFont(s, *f) : libraryFont(s, *f);
}

}  // namespace

// The true flag is the one the printer-less ListCommands entries set to false.
std::vector<Command> FontCommands() {
    return {
        {"font", "font download [--library|--stored] [--ram] [--id ID] [--encoding ENC] FILE",
         "Downloads a font the way the main window's font buttons do, chosen by the printer's model: a font "
         "library, a user font announced with its character encoding (--encoding GBK, BIG5, JIS, EUC or ASCII; "
         "GBK when not given), or a font stored under its file name in flash (or --ram), sent in the printer's "
         "own language or in packets as its protocol flavour takes them (--id: the font ID of a DPL printer, "
         "51-99, 9A-9Z or 9a-9z). --library or --stored chooses for a model that offers both. The file is "
         "checked before anything is sent.",
         true, font},
    };
}

}  // namespace zarvo::cli
