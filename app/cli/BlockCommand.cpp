// The parameter block of the printers that keep their settings in one
// 256-byte block: saved to a file and written back, through the parameter
// form's own read and write.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Commands.h"
#include "core/TextFiles.h"
#include "parameters/BlockForm.h"
#include "parameters/BlockLayouts.h"
#include "parameters/FormInputs.h"
#include "parameters/ParameterDispatch.h"
#include "parameters/SettingsSnapshot.h"

namespace zarvo::cli {

namespace {

// Argument and file problems fail with exit 2 before any printer work. For a write, the file is
// parsed before the parameter step runs, so a bad file opens nothing. Both directions then read
// the current block from the printer. The port is closed on every path that passes the parameter
// step.
Report block(Session& s, const Args& args) {
    Report out;
    if (args.size() != 2 || (args[0] != "read" && args[0] != "write"))
        return out.fail(kExitUsage, "block read FILE | block write FILE");
    const bool reading = args[0] == "read";
    const std::filesystem::path path = args[1];
    ParameterBlock fromFile{};
    std::string fileForm;
    if (reading) {
        std::error_code ec;
        // A bare name such as "out.bin" has no parent path, so the current folder is checked
        // instead. The file itself is only created after the block has been read.
        const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
        if (!std::filesystem::is_directory(folder, ec)) return out.fail(kExitUsage, "no folder " + folder.string());
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) return out.fail(kExitUsage, "cannot read " + path.string());
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const BlockFile file = ParseBlockFile(content, path.string());
        if (!file.error.empty()) return out.fail(kExitUsage, file.error);
        fileForm = file.form;
        fromFile = file.block;
    }

    AppContext& ctx = s.ctx();
    FunctionRunner& f = s.main().functions();
    // The parameter button's printer step: check, open, flavour, language, the form.
    const std::optional<ParameterFormChoice> choice = f.ParameterSettingStep();
    // When the step gives no choice, settle picks the exit status from what the printer work left
    // behind. Only if settle finds nothing does the generic exit 1 apply.
    if (!choice) {
        f.ClosePort();
        s.settle(out);
        if (out.exit == kExitOk) out.fail(kExitPrinter, "the parameter settings did not open");
        return out;
    }
    // A null layout means the chosen form has no block layout. Such printers are refused with exit
    // 2 before anything is read.
    const BlockFormLayout* layout = FindBlockFormLayout(ParameterFormName(choice->form));
    if (!layout) {
        f.ClosePort();
        return out.fail(kExitUsage, "the " + ctx.globals.PrtDefName +
                                        " keeps its settings as named values, not in a block: use get and set");
    }
    const BlockExchange exchange = BlockExchangeOf(ctx);
    // The form reads the block when it opens, and a write follows that read.
    BlockReadOutcome current = ReadFormBlock(exchange, *layout);
    if (!current.ok) {
        f.ClosePort();
        s.settle(out);
        if (out.exit == kExitOk) out.fail(kExitPrinter, OneLine(current.errorText));
        return out;
    }
    out.result.set("form", layout->form);
    // The form check needs the layout's form, so it waits for the lookup and read. A block saved
    // from one form is never sent to a printer of another.
    if (!reading && fileForm != layout->form) {
        f.ClosePort();
        return out.fail(kExitUsage, path.string() + " holds a " + fileForm + " block; the " + ctx.globals.PrtDefName +
                                        " takes a " + layout->form + " block");
    }
    if (reading) {
        ParameterBlock saved = current.block;
        // Secrets never go into the file: their bytes are zero there, and a
        // write keeps the printer's own.
        CopyBlockSecrets(*layout, nullptr, saved);
        // The port is closed before the file is written, so a failed file write still leaves the
        // port closed.
        f.ClosePort();
        if (IoResult r = writeFileAtomic(path, BlockFileText(layout->form, saved)); !r)
            return out.fail(kExitUsage, "cannot write " + path.string() + ": " + r.error);
        out.lines.push_back("saved the " + std::string(layout->form) + " block to " + path.string());
    } else {
        // The printer's current secret bytes are copied into the block from the file before it is
        // sent. Whatever the file holds at those places is replaced.
        CopyBlockSecrets(*layout, &current.block, fromFile);
        const BlockWriteOutcome written = WriteFormBlock(exchange, fromFile, *layout);
        f.ClosePort();
        // Every message of the write is passed on by its kind, whether or not the block was
        // written.
        for (const FormMessage& m : written.messages) {
            if (m.kind == FormMessage::Kind::Error) ctx.MsgError(m.text);
            else ctx.MsgInfo(m.text);
        }
        if (!written.written) {
            s.settle(out);
            if (out.exit == kExitOk) out.fail(kExitPrinter, "the block was not written");
            return out;
        }
        out.lines.push_back("wrote the " + std::string(layout->form) + " block from " + path.string());
    }
    // Even after a success line, settle can still fail the report, for example after a failed
    // write counted by the library.
    s.settle(out);
    return out;
}

}  // namespace

// The command is marked as needing a chosen printer.
std::vector<Command> BlockCommands() {
    return {
        {"block", "block read FILE | block write FILE",
         "The parameter block of the printers that keep their settings in one: read saves it to FILE, write sends "
         "FILE back. The Bluetooth password is never saved; a write keeps the printer's own.",
         true, block},
    };
}

}  // namespace zarvo::cli
