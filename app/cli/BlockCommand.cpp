// The parameter block of the printers that keep their settings in one
// 256-byte block: saved to a file and written back, through the parameter
// form's own read and write.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Commands.h"
#include "catalogue/CatalogueKeys.h"
#include "core/TextFiles.h"
#include "parameters/BlockForm.h"
#include "parameters/BlockLayouts.h"
#include "parameters/ParameterDispatch.h"
#include "protocol/PrinterLanguage.h"

namespace zarvo::cli {

namespace {

// The file: one line naming the block's form, then the 256 bytes. A block
// is only ever written back to a printer of the same form, whose bytes mean
// the same settings.
constexpr std::string_view kFileHead = "ZarvoParameterBlock ";

// Secrets never go into the file: their bytes are zero there, and a write
// keeps the printer's own.
void copySecrets(const BlockFormLayout& layout, const ParameterBlock* from, ParameterBlock& to) {
    for (const BlockField& f : layout.fields) {
        if (!f.secret) continue;
        for (std::size_t i = f.offset; i < std::size_t{f.offset} + f.size && i < to.size(); ++i)
            to[i] = from ? (*from)[i] : 0;
    }
    StoreBlockChecksum(to);
}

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
        const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
        if (!std::filesystem::is_directory(folder, ec)) return out.fail(kExitUsage, "no folder " + folder.string());
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) return out.fail(kExitUsage, "cannot read " + path.string());
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto nl = content.find('\n');
        if (!content.starts_with(kFileHead) || nl == std::string::npos || nl > 80 ||
            content.size() - nl - 1 != fromFile.size())
            return out.fail(kExitUsage, path.string() + " is no parameter block saved by block read");
        fileForm = content.substr(kFileHead.size(), nl - kFileHead.size());
        std::copy(content.begin() + static_cast<std::ptrdiff_t>(nl + 1), content.end(), fromFile.begin());
        if (BlockChecksum(fromFile) != (fromFile[254] | (fromFile[255] << 8)))
            return out.fail(kExitUsage, path.string() + " is damaged (its checksum does not match)");
    }

    AppContext& ctx = s.ctx();
    FunctionRunner& f = s.main().functions();
    // The parameter button's printer step: check, open, flavour, language, the form.
    const std::optional<ParameterFormChoice> choice = f.ParameterSettingStep();
    if (!choice) {
        f.ClosePort();
        s.settle(out);
        if (out.exit == kExitOk) out.fail(kExitPrinter, "the parameter settings did not open");
        return out;
    }
    const BlockFormLayout* layout = FindBlockFormLayout(ParameterFormName(choice->form));
    if (!layout) {
        f.ClosePort();
        return out.fail(kExitUsage, "the " + ctx.globals.PrtDefName +
                                        " keeps its settings as named values, not in a block: use get and set");
    }
    LanguageDetectionLists lists;
    if (ctx.zarvVar) {
        const ProtocolLists& p = ctx.zarvVar->protocolLists;
        lists.languages = {p.cpcl, p.tspl, p.esc, p.zpl};
    }
    lists.haveTwoProtocol = ctx.ReadIni(catalogue::kCatalogueFile, catalogue::kCatalogueSection, "HaveTwoProtocol");
    lists.gds = ctx.ReadIni(catalogue::kCatalogueFile, catalogue::kCatalogueSection, "GDS");
    const BlockExchange exchange{
        ctx.channelTransport,
        ctx.clock,
        [&ctx](const std::string& key) { return ctx.Text(key); },
        ctx.globals.ChannelLanguage,
        [&ctx, lists] {
            return DetectPrinterLanguage(ctx.keyValue, ctx.globals.PrtBasName, ctx.globals.ProtocolFlavour, lists).code;
        },
        [&ctx](const std::string& line) { ctx.DebugLog(line); }};
    // The form reads the block when it opens, and a write follows that read.
    BlockReadOutcome current = ReadFormBlock(exchange, *layout);
    if (!current.ok) {
        f.ClosePort();
        s.settle(out);
        if (out.exit == kExitOk) out.fail(kExitPrinter, OneLine(current.errorText));
        return out;
    }
    out.result.set("form", layout->form);
    if (!reading && fileForm != layout->form) {
        f.ClosePort();
        return out.fail(kExitUsage, path.string() + " holds a " + fileForm + " block; the " + ctx.globals.PrtDefName +
                                        " takes a " + layout->form + " block");
    }
    if (reading) {
        ParameterBlock saved = current.block;
        copySecrets(*layout, nullptr, saved);
        f.ClosePort();
        const std::string bytes =
            std::string(kFileHead) + layout->form + "\n" + std::string(saved.begin(), saved.end());
        if (IoResult r = writeFileAtomic(path, bytes); !r)
            return out.fail(kExitUsage, "cannot write " + path.string() + ": " + r.error);
        out.lines.push_back("saved the " + std::string(layout->form) + " block to " + path.string());
    } else {
        copySecrets(*layout, &current.block, fromFile);
        const BlockWriteOutcome written = WriteFormBlock(exchange, fromFile, *layout);
        f.ClosePort();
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
    s.settle(out);
    return out;
}

}  // namespace

std::vector<Command> BlockCommands() {
    return {
        {"block", "block read FILE | block write FILE",
         "The parameter block of the printers that keep their settings in one: read saves it to FILE, write sends "
         "FILE back. The Bluetooth password is never saved; a write keeps the printer's own.",
         true, block},
    };
}

}  // namespace zarvo::cli
