/*
 * Takes, stores, lists, loads, compares and writes back printer settings snapshots as text files
 * under a per-printer folder. TakeSnapshot reads the printer through the form's own path (the
 * parameter block exchange, or the key/value protocol), drops secrets, and StoreSnapshot writes
 * the result as SnapshotFileText: a head of key=value lines, a blank line, then the settings.
 * ListSnapshots parses only that head through parseHead, while LoadSnapshot checks the whole file
 * and rebuilds the snapshot. RestoreSnapshot refuses another model or form, then reads the printer
 * before writing so that the printer's own secrets and unsaved settings stay in place.
 * KeepSettingsBefore chains take and store, asking the user whether to go on when either fails.
 */
#include "parameters/SettingsSnapshot.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <system_error>

#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "core/TimeFormat.h"
#include "core/UserProgramFolder.h"
#include "parameters/FormInputs.h"
#include "protocol/ChannelTransport.h"

namespace zarvo {

namespace {

constexpr std::string_view kBlockFileHead = "ZarvoParameterBlock ";
// The first line of every snapshot file; parseHead requires it followed by LF, so a file with any
// other first line loads as damaged.
constexpr std::string_view kSnapshotHead = "ZarvoSettingsSnapshot 1";
constexpr std::string_view kParamsLine = "[params]";
constexpr const char* kKeyValueExtension = ".settings";
constexpr const char* kBlockExtension = ".block";
// A snapshot is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestSnapshot = 256 * 1024;
// Bounds where the first newline of a block file may fall: the head "ZarvoParameterBlock " is 20
// characters, so the form name may be at most 60.
constexpr std::size_t kLongestFormName = 80;
// "yyyymmdd-hhnnss" is 8 + 1 + 6 characters; ListSnapshots splits file stems at this length.
constexpr std::size_t kStampLength = 15;  // yyyymmdd-hhnnss

// The English texts, for callers without a language file (the command-line
// tool, tests).
std::string say(const SnapshotText& text, const char* key) {
    // The language callback wins when it gives a non-empty text; otherwise this table, and for a
    // key not in it the key itself is shown.
    static const std::map<std::string, std::string, std::less<>> english = {
        {snapshotkey::kDamaged, "The snapshot file {0} is damaged or no settings snapshot ({1}). Nothing was sent."},
        {snapshotkey::kOtherModel, "This snapshot belongs to a {0} and cannot be written to a {1}. Nothing was sent."},
        {snapshotkey::kOtherForm,
         "This snapshot holds {0} settings; this printer takes {1} settings. Nothing was sent."},
        {snapshotkey::kNoAnswer, "the printer did not answer"},
    };
    std::string shown = text ? text(key) : std::string();
    if (shown.empty()) {
        auto it = english.find(key);
        shown = it == english.end() ? std::string(key) : it->second;
    }
    return shown;
}

// Head values stay on their line.
std::string oneLine(std::string_view value) {
    // Replacing CR, LF and NUL keeps a value from starting a new head line or ending the head
    // early with a blank line; '=' is kept because head lines are split at their first '='.
    std::string out(value);
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    return out;
}

// Uppercase two-digit bytes separated by blanks, stopping at the block's end; bytes 0x0A and 0xFF
// give "0A FF". Each piece is two digits and a NUL, which fits in 4.
std::string hexBytes(const ParameterBlock& block, std::size_t from, std::size_t count) {
    std::string out;
    char piece[4];
    for (std::size_t i = from; i < from + count && i < block.size(); ++i) {
        std::snprintf(piece, sizeof piece, "%02X", block[i]);
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

// The only form names LoadSnapshot accepts for the key-value kind.
bool keyValueForm(std::string_view form) { return form == "Kestrel" || form == "Plover"; }

}  // namespace

const std::string* SettingsSnapshot::value(std::string_view key) const {
    // Linear search; with a duplicate key the first line wins; nullptr when the key is absent.
    for (const auto& [k, v] : values)
        if (k == key) return &v;
    return nullptr;
}

// ---- the parameter block file ---------------------------------------------------------------

std::string BlockFileText(std::string_view form, const ParameterBlock& block) {
    // No length or checksum is added: the block's own checksum in its last two bytes is what
    // ParseBlockFile checks.
    return std::string(kBlockFileHead) + std::string(form) + "\n" + std::string(block.begin(), block.end());
}

BlockFile ParseBlockFile(std::string_view content, std::string_view name) {
    BlockFile out;
    const auto nl = content.find('\n');
    // The content must start with the head, have its first newline within the allowed length, and
    // carry exactly the block's size in bytes after it; anything else is rejected before copying.
    if (!content.starts_with(kBlockFileHead) || nl == std::string_view::npos || nl > kLongestFormName ||
        content.size() - nl - 1 != out.block.size()) {
        out.error = std::string(name) + " is no parameter block saved by block read";
        return out;
    }
    out.form = std::string(content.substr(kBlockFileHead.size(), nl - kBlockFileHead.size()));
    std::copy(content.begin() + static_cast<std::ptrdiff_t>(nl + 1), content.end(), out.block.begin());
    // The checksum is stored little-endian in bytes 254 and 255. On a mismatch the form and bytes
    // are still filled in, but the error marks the result as damaged.
    if (BlockChecksum(out.block) != (out.block[254] | (out.block[255] << 8)))
        out.error = std::string(name) + " is damaged (its checksum does not match)";
    return out;
}

void CopyBlockSecrets(const BlockFormLayout& layout, const ParameterBlock* from, ParameterBlock& to) {
    // Only secret fields are touched; their bytes are clamped to the block's size, and a null
    // `from` zeroes them.
    for (const BlockField& f : layout.fields) {
        if (!f.secret) continue;
        for (std::size_t i = f.offset; i < std::size_t{f.offset} + f.size && i < to.size(); ++i)
            to[i] = from ? (*from)[i] : 0;
    }
    // Changing any byte invalidates the stored checksum, so it is computed and stored again after
    // every copy.
    StoreBlockChecksum(to);
}

std::vector<std::pair<std::string, std::string>> BlockValues(const BlockFormLayout& layout,
                                                             const ParameterBlock& block) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const BlockField& f : layout.fields) {
        // Secret fields are left out, so no secret reaches the compared or shown values.
        if (f.secret) continue;
        std::string shown;
        if (f.encoding == BlockEncoding::Text) {
            // Text stops at the first zero byte or the field's end; any byte outside printable
            // ASCII is shown as '?'.
            for (std::size_t i = f.offset; i < std::size_t{f.offset} + f.size && i < block.size() && block[i]; ++i)
                shown += static_cast<char>(block[i] >= 0x20 && block[i] < 0x7F ? block[i] : '?');
        } else if (f.size == 1) {
            // A one-byte field shows as decimal: 0x1F gives "31".
            shown = std::to_string(block[f.offset]);
        } else {
            shown = hexBytes(block, f.offset, f.size);
        }
        out.emplace_back(f.component, std::move(shown));
    }
    return out;
}

// ---- files ----------------------------------------------------------------------------------

std::string SnapshotFolderName(std::string_view identity) {
    std::string name;
    for (char c : identity) {
        // The length is checked before appending, so the name never passes kSnapshotFolderNameMax
        // characters; the rest of the identity is dropped.
        if (name.size() == kSnapshotFolderNameMax) break;
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        name += kept ? c : '_';
    }
    // A name of dots only would be this folder or the one above.
    if (name.find_first_not_of('.') == std::string::npos) name = "printer";
    return name;
}

std::filesystem::path SnapshotsRoot(const std::filesystem::path& userDataRoot) {
    return UserProgramFolder(userDataRoot) / "snapshots";
}

std::string SnapshotFileText(const SettingsSnapshot& s) {
    // A block snapshot has no flavour line and its body is the block file; a key/value snapshot
    // writes "[params]" and one key=value line per setting in stored order.
    const bool block = s.kind == SnapshotKind::Block;
    std::string out(kSnapshotHead);
    out += "\nmodel=" + oneLine(s.model);
    out += "\nport=" + oneLine(s.port);
    out += "\nidentity=" + oneLine(s.identity);
    out += "\ndate=" + oneLine(s.date);
    out += std::string("\nkind=") + (block ? "block" : "key-value");
    out += "\nform=" + oneLine(s.form);
    if (!block) out += "\nflavour=" + std::to_string(s.flavour);
    // The blank line ends the head; parseHead cuts at the first "\n\n", and no head line can be
    // empty because each starts with its key.
    out += "\n\n";
    if (block) return out + BlockFileText(s.form, s.block);
    out += std::string(kParamsLine) + "\n";
    for (const auto& [key, value] : s.values) out += oneLine(key) + "=" + oneLine(value) + "\n";
    return out;
}

SnapshotStored StoreSnapshot(const std::filesystem::path& root, const SettingsSnapshot& snapshot,
                             std::chrono::system_clock::time_point when) {
    SnapshotStored out;
    // All snapshots of one printer share a folder named after its identity, which is what
    // ListSnapshots reads.
    const std::filesystem::path folder = root / SnapshotFolderName(snapshot.identity);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        out.error = "cannot make " + folder.string() + ": " + ec.message();
        return out;
    }
    const std::string stem = formatLocalTime(when, "yyyymmdd-hhnnss");
    const char* extension = snapshot.kind == SnapshotKind::Block ? kBlockExtension : kKeyValueExtension;
    std::filesystem::path file = folder / (stem + extension);
    // Two snapshots in the same second get "<stem>.settings", then "<stem>-2.settings", up to
    // "-99"; after that the name still exists and storing fails instead of replacing a file.
    for (int n = 2; std::filesystem::exists(file, ec) && n < 100; ++n)
        file = folder / (stem + "-" + std::to_string(n) + extension);
    if (std::filesystem::exists(file, ec)) {
        out.error = "too many snapshots at " + stem + " in " + folder.string();
        return out;
    }
    // The text goes through writeFileAtomic, and `path` is set only after it succeeds; callers
    // treat an empty path as not stored.
    if (IoResult r = writeFileAtomic(file, SnapshotFileText(snapshot)); !r) {
        out.error = r.error;
        return out;
    }
    out.path = file;
    return out;
}

namespace {

struct ParsedHead {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string_view body;
    bool ok = false;
    std::string get(std::string_view key) const {
        for (const auto& [k, v] : fields)
            if (k == key) return v;
        return {};
    }
};

// Needs the exact first line, a blank line ending the head, and an '=' on every head line; on any
// failure `ok` stays false and the fields read so far are left in `head`.
ParsedHead parseHead(std::string_view content) {
    ParsedHead head;
    const auto end = content.find("\n\n");
    if (!content.starts_with(std::string(kSnapshotHead) + "\n") || end == std::string_view::npos) return head;
    for (const std::string& line :
         SplitText(content.substr(kSnapshotHead.size() + 1, end - kSnapshotHead.size() - 1), '\n')) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) return head;
        head.fields.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    // The body starts right after the blank line; for a block snapshot it is the block file, whose
    // bytes may hold any value.
    head.body = content.substr(end + 2);
    head.ok = true;
    return head;
}

}  // namespace

std::vector<SnapshotListEntry> ListSnapshots(const std::filesystem::path& root, std::string_view identity) {
    std::vector<SnapshotListEntry> out;
    const std::filesystem::path folder = root / SnapshotFolderName(identity);
    std::error_code ec;
    // A missing or unreadable folder only gives an empty list: the error ends the loop.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        const std::string ext = p.extension().string();
        // Only ".settings" and ".block" files count, and hidden files are skipped.
        if ((ext != kKeyValueExtension && ext != kBlockExtension) || p.filename().string().starts_with(".")) continue;
        if (!it->is_regular_file(ec)) continue;
        SnapshotListEntry entry{p, "", ""};
        // Only the head is needed for the list.
        if (auto content = readWholeFile(p); content && content->size() <= kLargestSnapshot) {
            const ParsedHead head = parseHead(*content);
            entry.date = head.get("date");
            entry.form = head.get("form");
        }
        out.push_back(std::move(entry));
    }
    // File names are yyyymmdd-hhnnss[-n] (n from 2 for more in one second): newest first.
    auto order = [](const SnapshotListEntry& e) {
        const std::string stem = e.path.stem().string();
        const auto n = stem.size() > kStampLength + 1 ? parseInteger(stem.substr(kStampLength + 1)) : std::nullopt;
        return std::pair{stem.substr(0, kStampLength), n.value_or(1)};
    };
    std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return order(a) > order(b); });
    return out;
}

SnapshotLoaded LoadSnapshot(const std::filesystem::path& file, const SnapshotText& text) {
    SnapshotLoaded out;
    const std::string name = file.filename().string();
    auto damaged = [&](const std::string& why) {
        out.error = replaceAll(replaceAll(say(text, snapshotkey::kDamaged), "{0}", name), "{1}", why);
        return out;
    };
    std::error_code ec;
    // The size is checked before the file is read, so a huge file is never read into memory.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return damaged(ec.message());
    if (size > kLargestSnapshot) return damaged("too large");
    const auto content = readWholeFile(file);
    if (!content) return damaged("unreadable");
    const ParsedHead head = parseHead(*content);
    if (!head.ok) return damaged("no snapshot head");
    SettingsSnapshot s;
    s.model = head.get("model");
    s.port = head.get("port");
    s.identity = head.get("identity");
    s.date = head.get("date");
    s.form = head.get("form");
    const std::string kind = head.get("kind");
    if (s.model.empty() || s.form.empty()) return damaged("no model or form");
    // For a block, the layout must be known, the block file must parse with a matching checksum,
    // and its own form line must equal the head's form.
    if (kind == "block") {
        const BlockFormLayout* layout = FindBlockFormLayout(s.form);
        if (!layout) return damaged("unknown form " + s.form);
        BlockFile block = ParseBlockFile(head.body, name);
        if (!block.error.empty()) return damaged(block.error);
        if (block.form != s.form) return damaged("the block is of form " + block.form);
        s.kind = SnapshotKind::Block;
        s.block = block.block;
        // The field values are rebuilt from the bytes rather than read from the file, so they
        // always match the block.
        s.values = BlockValues(*layout, s.block);
    } else if (kind == "key-value") {
        if (!keyValueForm(s.form)) return damaged("unknown form " + s.form);
        const auto flavour = parseInteger(head.get("flavour"));
        // Only flavours 1 and 2 are accepted; a missing or other flavour marks the file damaged.
        if (!flavour || (*flavour != 1 && *flavour != 2)) return damaged("no protocol flavour");
        s.flavour = static_cast<int>(*flavour);
        s.kind = SnapshotKind::KeyValue;
        std::vector<std::string> lines = SplitText(head.body, '\n');
        if (lines.empty() || lines.front() != kParamsLine) return damaged("no settings");
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // Empty lines in the settings are skipped; at least one key=value line must remain.
            if (lines[i].empty()) continue;
            const auto eq = lines[i].find('=');
            if (eq == std::string::npos || eq == 0)
                return damaged("line " + std::to_string(i + 1) + " of the settings");
            s.values.emplace_back(lines[i].substr(0, eq), lines[i].substr(eq + 1));
        }
        if (s.values.empty()) return damaged("no settings");
    } else {
        return damaged("unknown kind " + kind);
    }
    out.snapshot = std::move(s);
    return out;
}

std::optional<std::string> SnapshotRefusal(const SettingsSnapshot& snapshot, std::string_view model,
                                           std::string_view form, const SnapshotText& text) {
    // The model is checked first, so a snapshot of another model and another form reports only the
    // model.
    if (snapshot.model != model)
        return replaceAll(replaceAll(say(text, snapshotkey::kOtherModel), "{0}", snapshot.model), "{1}", model);
    if (snapshot.form != form)
        return replaceAll(replaceAll(say(text, snapshotkey::kOtherForm), "{0}", snapshot.form), "{1}", form);
    return std::nullopt;
}

std::vector<SnapshotChange> CompareSnapshots(const SettingsSnapshot& earlier, const SettingsSnapshot& later) {
    std::vector<SnapshotChange> out;
    for (const auto& [key, before] : earlier.values) {
        const std::string* after = later.value(key);
        // A key missing from the later snapshot shows an empty `after`; keys only in the later one
        // follow in its order with an empty `before`.
        if (!after || *after != before) out.push_back({key, before, after ? *after : std::string()});
    }
    for (const auto& [key, after] : later.values)
        if (!earlier.value(key)) out.push_back({key, "", after});
    // Byte comparison runs only for two blocks of the same form. Bytes inside any layout field,
    // secrets included, are covered by the values above; with no known layout every byte is
    // compared.
    if (earlier.kind == SnapshotKind::Block && later.kind == SnapshotKind::Block && earlier.form == later.form) {
        std::vector<bool> inField(kParameterBlockSize, false);
        if (const BlockFormLayout* layout = FindBlockFormLayout(earlier.form))
            for (const BlockField& f : layout->fields)
                for (std::size_t i = f.offset; i < std::size_t{f.offset} + f.size && i < inField.size(); ++i)
                    inField[i] = true;
        // The last two bytes are the checksum and are never reported; a different byte 7 shows as
        // "byte 7" with its two hex values.
        for (std::size_t i = 0; i < kParameterBlockSize - 2; ++i)
            if (!inField[i] && earlier.block[i] != later.block[i])
                out.push_back(
                    {"byte " + std::to_string(i), hexBytes(earlier.block, i, 1), hexBytes(later.block, i, 1)});
    }
    return out;
}

// ---- with the printer -------------------------------------------------------------------------

bool FormKeepsSnapshots(ParameterForm form) {
    // The key/value forms plus every form whose name has a block layout.
    return form == ParameterForm::Kestrel || form == ParameterForm::Plover ||
           FindBlockFormLayout(ParameterFormName(form)) != nullptr;
}

// Model and port joined by a blank, such as "<model> COM3"; SnapshotFolderName turns the blank
// into '_'.
std::string PrinterIdentity(const AppContext& ctx) { return ctx.globals.PrtDefName + " " + ctx.globals.CurrentPort; }

std::filesystem::path SnapshotsRootOf(const AppContext& ctx) { return SnapshotsRoot(ctx.env.localAppData); }

namespace {

KestrelSettings keyValueLogic(AppContext& ctx, ParameterForm form) {
    // Plover gets the reduced variant and every other form the Kestrel one; message texts come
    // from the context's language.
    return KestrelSettings(
        ctx.globals, KestrelInputsOf(ctx), [&ctx](const std::string& key) { return ctx.Text(key); },
        form == ParameterForm::Plover ? KeyValueFormVariant::Plover : KeyValueFormVariant::Kestrel);
}

// The form's read as its window does it when it opens.
KestrelSettings::Outcome readKeyValue(AppContext& ctx, KestrelSettings& logic) {
    // The resolution is read before the settings, the same steps the window takes when it opens.
    ChannelTransport transport(ctx.printerChannel);
    KeyValueProtocol kv(ctx.keyValue, transport);
    logic.ReadResolution(kv);
    return logic.Read(kv);
}

// Only Error messages are kept, joined by newlines; "" when there are none.
std::string errorsOf(const std::vector<FormMessage>& messages) {
    std::string out;
    for (const FormMessage& m : messages)
        if (m.kind == FormMessage::Kind::Error) out += (out.empty() ? "" : "\n") + m.text;
    return out;
}

}  // namespace

SnapshotTaken TakeSnapshot(AppContext& ctx, ParameterForm form) {
    SnapshotTaken out;
    if (!FormKeepsSnapshots(form)) {
        out.status = SnapshotTaken::Status::NotSupported;
        return out;
    }
    // Texts come from the context's language file, so `say` falls back to English only for keys
    // that file lacks.
    const SnapshotText text = [&ctx](const std::string& key) { return ctx.Text(key); };
    SettingsSnapshot& s = out.snapshot;
    s.model = ctx.globals.PrtDefName;
    s.port = ctx.globals.CurrentPort;
    s.identity = PrinterIdentity(ctx);
    // The shown date uses a different format from the file's stem, which StoreSnapshot makes from
    // its own time argument.
    s.date = formatLocalTime(ctx.clock.wallNow(), "yyyy-mm-dd hh:nn:ss");
    s.form = ParameterFormName(form);
    if (const BlockFormLayout* layout = FindBlockFormLayout(s.form)) {
        const BlockReadOutcome read = ReadFormBlock(BlockExchangeOf(ctx), *layout);
        if (!read.ok) {
            out.error = read.errorText.empty() ? "the parameter block was not read" : read.errorText;
            return out;
        }
        s.kind = SnapshotKind::Block;
        s.block = read.block;
        // A null source zeroes every secret field and restores the checksum, so the stored block
        // carries no secret.
        CopyBlockSecrets(*layout, nullptr, s.block);
        s.values = BlockValues(*layout, s.block);
    } else {
        KestrelSettings logic = keyValueLogic(ctx, form);
        const KestrelSettings::Outcome read = readKeyValue(ctx, logic);
        // A printer that answered nothing leaves the form as it was made:
        // no snapshot of the form's own defaults.
        if (!read.ok || logic.ParamsSection() == keyValueLogic(ctx, form).ParamsSection()) {
            const std::string why = errorsOf(read.messages);
            // Without any error text from the read, the "no answer" message is given.
            out.error = why.empty() ? say(text, snapshotkey::kNoAnswer) : why;
            return out;
        }
        s.kind = SnapshotKind::KeyValue;
        s.flavour = logic.model().flavour;
        for (auto& line : logic.ParamsSection())
            if (!KestrelSettings::IsSecretParam(line.first)) s.values.push_back(std::move(line));
    }
    // Every earlier return leaves the default ReadFailed status, which KeepSettingsBefore treats
    // as a failed read.
    out.status = SnapshotTaken::Status::Taken;
    return out;
}

SnapshotRestored RestoreSnapshot(AppContext& ctx, ParameterForm form, const SettingsSnapshot& snapshot) {
    SnapshotRestored out;
    const SnapshotText text = [&ctx](const std::string& key) { return ctx.Text(key); };
    // The refusal comes before any printer exchange, so a wrong model or form sends nothing.
    if (auto refusal = SnapshotRefusal(snapshot, ctx.globals.PrtDefName, ParameterFormName(form), text)) {
        out.messages.push_back({FormMessage::Kind::Error, *refusal});
        return out;
    }
    if (snapshot.kind == SnapshotKind::Block) {
        const BlockFormLayout* layout = FindBlockFormLayout(snapshot.form);
        // A layout unknown here ends with ok false and no message.
        if (!layout) return out;
        const BlockExchange exchange = BlockExchangeOf(ctx);
        // The printer's own secrets go back with the snapshot's settings.
        const BlockReadOutcome current = ReadFormBlock(exchange, *layout);
        if (!current.ok) {
            out.messages.push_back({FormMessage::Kind::Error, current.errorText});
            return out;
        }
        ParameterBlock block = snapshot.block;
        // The snapshot's settings with the printer's secrets; the checksum is stored again before
        // writing.
        CopyBlockSecrets(*layout, &current.block, block);
        BlockWriteOutcome written = WriteFormBlock(exchange, block, *layout);
        out.ok = written.written;
        out.messages = std::move(written.messages);
        return out;
    }
    KestrelSettings logic = keyValueLogic(ctx, form);
    // The printer is read first so that settings the snapshot lacks keep the printer's current
    // values.
    KestrelSettings::Outcome read = readKeyValue(ctx, logic);
    if (!read.ok) {
        out.messages = std::move(read.messages);
        return out;
    }
    const auto lookup = [&snapshot](const std::string& key) -> std::optional<std::string> {
        if (const std::string* v = snapshot.value(key)) return *v;
        return std::nullopt;
    };
    KestrelSettings::Outcome applied = logic.Apply(lookup, true);
    if (!applied.ok) {
        out.messages = std::move(applied.messages);
        return out;
    }
    // A complaint from the check before setting stops the restore before anything is sent.
    if (auto fault = logic.CheckBeforeSet()) {
        out.messages.push_back({FormMessage::Kind::Error, *fault});
        return out;
    }
    ChannelTransport transport(ctx.printerChannel);
    KeyValueProtocol kv(ctx.keyValue, transport);
    KestrelSettings::Outcome set = logic.Set(kv);
    out.ok = set.ok;
    out.messages = std::move(set.messages);
    if (out.ok)
        out.messages.push_back(
            {FormMessage::Kind::Info, replaceAll(ctx.Text(snapshotkey::kRestored), "{0}", snapshot.date)});
    return out;
}

bool KeepSettingsBefore(AppContext& ctx, std::optional<ParameterForm> form) {
    // With no form, or a form that keeps no snapshot, the work goes on after only a log line.
    if (!form || !FormKeepsSnapshots(*form)) {
        ctx.DebugLog("Snapshot: none for " + ctx.globals.PrtDefName + " (" +
                     (form ? ParameterFormName(*form) : "no parameter form") + ")");
        return true;
    }
    // Each failure is logged and put to the user; the confirmation's answer decides whether the
    // reset or update goes on.
    auto goOnWithout = [&ctx](const char* key, const std::string& why) {
        ctx.DebugLog("Snapshot: " + why);
        return ctx.MsgConfirm(replaceAll(ctx.Text(key), "{0}", why));
    };
    const SnapshotTaken taken = TakeSnapshot(ctx, *form);
    if (taken.status != SnapshotTaken::Status::Taken) return goOnWithout(snapshotkey::kReadFailed, taken.error);
    // Stored under the per-user root, named by the clock's current time.
    const SnapshotStored stored = StoreSnapshot(SnapshotsRootOf(ctx), taken.snapshot, ctx.clock.wallNow());
    if (stored.path.empty()) return goOnWithout(snapshotkey::kStoreFailed, stored.error);
    ctx.DebugLog("Snapshot: " + stored.path.string());
    ctx.MsgInfo(replaceAll(ctx.Text(snapshotkey::kStored), "{0}", stored.path.string()));
    return true;
}

}  // namespace zarvo
