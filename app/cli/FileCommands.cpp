// The file window's work: what the printer stores, printing and deleting
// stored files, and downloading images and templates.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Commands.h"
#include "Progress.h"
#include "downloads/DownloadJob.h"
#include "downloads/FileManager.h"
#include "downloads/StoredFileCommands.h"

namespace zarvo::cli {

namespace {

// The file window's opening: the printer's flavour and language, then the
// logic of the full or the reduced window. Null after a failure (reported).
std::unique_ptr<FileManager> openFileWindow(Session& s, Report& out) {
    // File management is offered only when "Button2" is among the visible buttons. Otherwise the
    // command fails with exit 2 before any printer work.
    const auto& visible = s.main().gating().visibleButtons;
    if (std::find(visible.begin(), visible.end(), "Button2") == visible.end()) {
        out.fail(kExitUsage, "the " + s.ctx().globals.PrtDefName + " does not offer file management");
        return nullptr;
    }
    s.main().reselect();
    // No value means the button's printer step failed. Only settle puts a status into the report
    // here.
    const std::optional<bool> kestrel = s.main().functions().FileManagementButton();
    if (!kestrel) {
        s.settle(out);
        return nullptr;
    }
    auto fm = std::make_unique<FileManager>(DownloadsContext::Of(s.ctx()), *kestrel);
    fm->FormShow();
    // The window's choices after it opened.
    if (fm->flavour() == 1 || fm->kestrel()) fm->inputs.ppl = "ZPL";
    return fm;
}

// The notices of the last operation as the window shows them (lines on
// standard error); a warning or an error fails the command.
void showNotices(Session& s, FileManager& fm, Report& out) {
    // Every notice is shown. Only the first one that is not informational sets the failure,
    // because later ones find the exit no longer ok.
    for (const Notice& n : fm.takeNotices()) {
        s.ctx().MsgNotice(n.icon, n.text);
        if (n.icon != MsgIcon::Information && out.exit == kExitOk) out.fail(kExitPrinter, OneLine(n.text));
    }
}

// Each entry also adds a text line. The kind is padded so "image" lines up with "template". Any
// area other than kAreaRam is reported as "flash".
Json entriesJson(const std::vector<StoredEntry>& entries, Report& out, const char* kind) {
    Json list = Json::array();
    for (const StoredEntry& e : entries) {
        const char* area = e.area == kAreaRam ? "ram" : "flash";
        list.push(Json::object().set("area", area).set("name", e.name));
        out.lines.push_back(std::string(kind) + "  " + area + "  " + e.name);
    }
    return list;
}

struct FileArgs {
    bool templates = false;
    bool ram = false;
    std::string ppl, scale;
    std::vector<std::string> names;
};

// Options are read from index from. The last --template or --image wins. Download options are
// refused as unexpected when downloadOptions is false, and so is a --ppl or --scale with no value
// after it. Anything not starting with "--" becomes a name.
std::optional<FileArgs> parseFileArgs(const Args& args, std::size_t from, Report& out, bool downloadOptions) {
    FileArgs f;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--template") f.templates = true;
        else if (a == "--image") f.templates = false;
        else if (downloadOptions && a == "--ram") f.ram = true;
        else if (downloadOptions && a == "--flash") f.ram = false;
        else if (downloadOptions && (a == "--ppl" || a == "--scale") && i + 1 < args.size())
            (a == "--ppl" ? f.ppl : f.scale) = args[++i];
        else if (a.starts_with("--")) {
            out.fail(kExitUsage, "unexpected option " + a);
            return std::nullopt;
        } else f.names.push_back(a);
    }
    return f;
}

Report filesList(Session& s) {
    Report out;
    auto fm = openFileWindow(s, out);
    if (!fm) return out;
    fm->RunListAction(ListAction::GetAllImage);
    showNotices(s, *fm, out);
    // Templates are listed only when the window enables its template buttons.
    if (fm->templateButtonsEnabled()) {
        fm->RunListAction(ListAction::GetAllTmp);
        showNotices(s, *fm, out);
    }
    out.result.set("images", entriesJson(fm->images, out, "image   "));
    out.result.set("templates", entriesJson(fm->templates, out, "template"));
    // free_bytes appears in the JSON only when the window learned the free memory.
    if (fm->freeBytes) out.result.set("free_bytes", *fm->freeBytes);
    if (!fm->spaceText.empty()) out.lines.push_back("free: " + fm->spaceText);
    s.settle(out);
    return out;
}

// Print or delete one stored file, found by its name in the printer's list.
Report filesAct(Session& s, const FileArgs& f, bool print) {
    Report out;
    if (f.names.size() != 1) return out.fail(kExitUsage, "name one stored file");
    auto fm = openFileWindow(s, out);
    if (!fm) return out;
    fm->RunListAction(f.templates ? ListAction::GetAllTmp : ListAction::GetAllImage);
    showNotices(s, *fm, out);
    const auto& entries = f.templates ? fm->templates : fm->images;
    // The name as listed, in any letter case, with or without its extension.
    auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    const std::string wanted = lower(f.names.front());
    int found = -1, matches = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string name = lower(entries[i].name);
        // A name matches the listed name or its stem, in any case. "logo" matches "LOGO.BMP". If
        // both "logo.bmp" and "logo.png" are listed, "logo" matches two entries.
        if (name == wanted || lower(std::filesystem::path(entries[i].name).stem().string()) == wanted) {
            found = static_cast<int>(i);
            ++matches;
        }
    }
    // found keeps the last match, so more than one match is refused rather than guessed. The
    // ambiguity replaces any status settle set.
    if (matches > 1) {
        s.settle(out);
        return out.fail(kExitUsage, "\"" + f.names.front() + "\" names several stored files: give the full name");
    }
    if (found < 0) {
        s.settle(out);
        // A failure from the listing takes precedence over "no file".
        if (out.exit == kExitOk) out.fail(kExitUsage, "the printer stores no file \"" + f.names.front() + "\"");
        return out;
    }
    (f.templates ? fm->inputs.selectedTemplate : fm->inputs.selectedImage) = found;
    const ListAction action = f.templates ? (print ? ListAction::PrintTmp : ListAction::DelCurTmp)
                                          : (print ? ListAction::PrintImage : ListAction::DelCurImage);
    fm->RunListAction(action);
    showNotices(s, *fm, out);
    s.settle(out);
    if (out.exit == kExitOk) out.lines.push_back(std::string(print ? "printed " : "deleted ") + f.names.front());
    out.result.set("name", f.names.front());
    return out;
}

// The action word is args[0], and options are parsed from index 1 without download options. So
// "files list --ram" fails as an unexpected option.
Report files(Session& s, const Args& args) {
    if (args.empty()) return Report().fail(kExitUsage, "files needs list, print NAME or delete NAME");
    Report out;
    const auto f = parseFileArgs(args, 1, out, false);
    if (!f) return out;
    if (args.front() == "list") {
        if (!f->names.empty()) return out.fail(kExitUsage, "files list takes no names");
        return filesList(s);
    }
    if (args.front() == "print") return filesAct(s, *f, true);
    if (args.front() == "delete") return filesAct(s, *f, false);
    return out.fail(kExitUsage, "files: unknown action \"" + args.front() + "\" (list, print, delete)");
}

Report download(Session& s, const Args& args) {
    Report out;
    const auto f = parseFileArgs(args, 0, out, true);
    if (!f) return out;
    if (f->names.empty()) return out.fail(kExitUsage, "download needs at least one FILE");
    // Every file must be there and readable before anything is sent.
    for (const std::string& name : f->names) {
        std::ifstream in(name, std::ios::binary);
        std::error_code ec;
        // Each file must open and not be a directory before the file window opens, so a missing
        // file sends nothing.
        if (!in || std::filesystem::is_directory(name, ec)) return out.fail(kExitUsage, "cannot read " + name);
    }
    auto fm = openFileWindow(s, out);
    if (!fm) return out;
    // The type, storage area, language and scale are set once and used for every file in the loop.
    fm->inputs.type = f->templates ? FileType::Template : FileType::Image;
    fm->inputs.storage = f->ram ? kAreaRam : kAreaFlash;
    if (!f->ppl.empty()) fm->inputs.ppl = f->ppl;
    if (!f->scale.empty()) fm->inputs.scale = f->scale;
    Json done = Json::array();
    for (const std::string& name : f->names) {
        // The name check uses only the base name. A refusal stops the loop, and files already
        // downloaded stay reported.
        if (auto refused = fm->CheckChosenFileName(std::filesystem::path(name).filename().string())) {
            out.fail(kExitUsage, name + ": " + OneLine(refused->text));
            break;
        }
        fm->inputs.path = name;
        auto job = fm->StartDownload();
        if (!job) {
            showNotices(s, *fm, out);
            if (out.exit == kExitOk) out.fail(kExitPrinter, name + ": the download did not start");
            break;
        }
        ProgressLines progress(s, name);
        const JobEnding ending = job->run(&progress);
        showNotices(s, *fm, out);
        if (ending.outcome == JobOutcome::Failed && out.exit == kExitOk) {
            // An untranslated key is shown as it is, and a nonzero code is appended. Key "K" with
            // code 5 gives "name: K:5".
            const std::string text = s.ctx().Text(ending.messageKey);
            out.fail(kExitPrinter, name + ": " + (text.empty() ? ending.messageKey : text) +
                                       (ending.code ? ":" + std::to_string(ending.code) : ""));
        }
        // The loop stops at the first failure. The failed file is not added to "downloaded", which
        // still lists the earlier successes.
        if (out.exit != kExitOk) break;
        done.push(name);
        out.lines.push_back("downloaded " + name);
    }
    out.result.set("downloaded", done);
    s.settle(out);
    return out;
}

}  // namespace

std::vector<Command> FileCommands() {
    return {
        {"download", "download [--template] [--ram] [--ppl LANGUAGE] [--scale S] FILE...",
         "Downloads images (BMP, PNG, JPEG, GIF) or, with --template, label templates to the printer's flash (or "
         "RAM), as the file window does. Every file is checked before anything is sent.",
         true, download},
        {"files", "files list | files print [--template] NAME | files delete [--template] NAME",
         "The files the printer stores: lists images and templates with the free memory, prints or deletes one.", true,
         files},
    };
}

}  // namespace zarvo::cli
