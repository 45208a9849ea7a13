/*
 * Runs the font window's printer operations: each one opens a ChannelSession on the shared
 * context, talks to the printer through its key/value protocol or raw channel calls, and stores
 * results in the public fields while anything to show goes to the notice list. getSpace also reads
 * the printer language (and DPL control codes), and kind() depends on that language, so FormShow
 * has to run before listing, deleting, test printing or downloading give language-specific
 * results. StartDownload checks the chosen file on the calling thread and returns a Job whose
 * function, runDownload, announces and sends the file by one of three paths, then refreshes the
 * list and the space.
 */
#include "downloads/FontManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "catalogue/ModelLists.h"
#include "core/CodePage.h"
#include "core/TextFiles.h"
#include "downloads/ChannelSession.h"
#include "downloads/DownloadText.h"
#include "editions/EditionTable.h"
#include "protocol/ChannelTransport.h"

namespace zarvo {

namespace {

// deleteOne polls for the key/value "OK" up to this many times, kOkWaitPauseMs apart, so about 550
// ms at most.
constexpr int kOkWaitRounds = 11;
constexpr int kOkWaitPauseMs = 50;
// The most bytes read back as the answer to one key-number delete.
constexpr std::size_t kDeleteReadSize = 128;
// Upper bounds for the test label's millimetre sizes and its DPL offsets, checked in testLabel.
constexpr int kMaxSizeMm = 999;
constexpr int kMaxOffset = 9999;
// The encoding entry that keeps the test text as UTF-8 (code page 65001) instead of converting it.
constexpr const char* kUtf8Entry = "UTF-8";

// A whole number within [low, high]; nullopt for anything else.
std::optional<int> inRange(std::string_view text, int low, int high) {
    const auto n = WholeNumber(trim(text));
    if (!n || *n < low || *n > high) return std::nullopt;
    return static_cast<int>(*n);
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é" counts
// once; CheckTestPrint compares this with kMaxTestTextChars.
std::size_t codePointCount(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A key/value answer is "OK" once the line end and zero bytes after it are left out.
bool answeredOk(std::string_view reply) {
    // Trailing NUL, CR and LF bytes are stripped in any order, so "OK\r\n\0\0" passes, but "OKAY"
    // and an empty reply do not.
    while (!reply.empty() && (reply.back() == '\0' || reply.back() == '\r' || reply.back() == '\n'))
        reply.remove_suffix(1);
    return reply == "OK";
}

}  // namespace

// The flavour is taken from the globals here and taken again in FormShow, so a change of printer
// after construction is seen on the next opening.
FontManager::FontManager(DownloadsContext ctx, bool debugMode, FontTiming timing)
    : ctx_(ctx), debugMode_(debugMode), timing_(timing) {
    flavour_ = ctx_.globals.ProtocolFlavour;
}

// Exchanging with an empty list hands each notice out once only.
std::vector<Notice> FontManager::takeNotices() { return std::exchange(notices_, {}); }

void FontManager::notice(MsgIcon icon, const std::string& key, std::string text) {
    // An empty text means the message is looked up by its key; callers pass a formatted text to
    // show something else.
    if (text.empty()) text = ctx_.Text(key);
    notices_.push_back({icon, key, std::move(text)});
}

// ---- printer kinds -----------------------------------------------------------------------------

bool FontManager::inDownloadList() const { return InNameList(ctx_.globals.PrtBasName, lists::kDownloadList); }

bool FontManager::dplFieldsShown() const { return kind() == PrinterKind::Dpl; }

// A listed flavour 1 printer speaking TSPL, ZPL or DPL keeps its fonts in its
// own language's store only in the editions that download them that way; in
// every other edition the fonts go to the key/value store, so they are listed,
// deleted and printed from there too (otherwise a downloaded font would never
// be listed).
PrinterKind FontManager::kind() const {
    // Only the two listed editions send a listed flavour 1 printer's fonts through its own
    // language; every other case falls to the key/value store.
    const std::string& edition = ctx_.globals.OemCo;
    const bool edited =
        edition == editions::kFontLanguagePathEdition1 || edition == editions::kFontLanguagePathEdition2;
    if (!edited || flavour_ != 1 || !inDownloadList()) return PrinterKind::KeyValue;
    // language_ is empty until getSpace has run readLanguage, and then the result is always
    // KeyValue.
    if (language_ == "tsc") return PrinterKind::Tspl;
    if (language_ == "zpl") return PrinterKind::Zpl;
    if (language_ == "dpl") return PrinterKind::Dpl;
    return PrinterKind::KeyValue;
}

// Every language kind downloads through its language; otherwise flavour 2 uses chunk packets and
// any other flavour uses block packets.
FontPath FontManager::path() const {
    if (kind() != PrinterKind::KeyValue) return FontPath::Language;
    return flavour_ == 2 ? FontPath::Chunk : FontPath::Block;
}

// ---- space and list ----------------------------------------------------------------------------

void FontManager::readLanguage(KeyValueProtocol& kv) {
    // Flavour 1 asks the printer for "ppl"; other flavours take the channel's language name, and
    // "tspl" is mapped to "tsc" so that kind() compares one spelling.
    if (flavour_ == 1) {
        language_ = toLowerAscii(trim(kv.GetVal("ppl")));
    } else {
        language_ = toLowerAscii(ctx_.channel.printerLanguageName);
        if (language_ == "tspl") language_ = "tsc";
    }
    // The DPL commands use the printer's control-code set.
    if (language_ == "dpl" && inDownloadList()) codes_ = DplControlCodesFor(trim(kv.GetVal("control_codes")));
}

bool FontManager::getSpace(KeyValueProtocol& kv) {
    readLanguage(kv);
    // Flavour 2 uses the same capacity keys for every storage area; flavour 1 uses the RAM keys
    // only when the storage input is kAreaRam.
    const bool ram = inputs.storage == kAreaRam;
    const std::string usedName = flavour_ == 2 ? "used_capacity" : ram ? "use_capacity_ram" : "use_capacity";
    const std::string freeName = flavour_ == 2 ? "free_capacity" : ram ? "remain_capacity_ram" : "remain_capacity";
    const std::string used = trim(kv.GetVal(usedName));
    const std::string free = trim(kv.GetVal(freeName));
    const auto freeValue = WholeNumber(free);
    const auto usedValue = WholeNumber(used);
    // A missing answer or one that is no number leaves the space unknown.
    if (!freeValue || !usedValue) return false;
    freeBytes = *freeValue;
    // Keeps the running download job's free space in step with the latest answer.
    if (download_) download_->freeBytes = *freeValue;
    std::string text = ctx_.Text("FormDLF_SpaceInfo");
    // {0} is the free space and {1} the used space, each grouped with the inputs' separator.
    text = replaceAll(text, "{0}", FileManager::GroupThousands(*freeValue, inputs.groupSeparator));
    text = replaceAll(text, "{1}", FileManager::GroupThousands(*usedValue, inputs.groupSeparator));
    spaceText = text;
    return true;
}

void FontManager::listFonts(KeyValueProtocol& kv) {
    switch (kind()) {
    case PrinterKind::KeyValue:
        fonts = ParseKeyValueFontList(kv.GetVal("fonts"), flavour_);
        // In debug mode a flavour 2 list also gets a debug font entry in flash.
        if (flavour_ == 2 && debugMode_) fonts.push_back({kAreaFlash, std::string(kDebugFontName)});
        break;
    // The language kinds send their list query and parse its reply; DPL also needs the control
    // codes for both the query and the parsing.
    case PrinterKind::Tspl: fonts = ParseTsplFontList(kv.SendLine(kTsplListQuery)); break;
    case PrinterKind::Zpl: fonts = ParseZplFontList(kv.SendLine(kZplFontListQuery)); break;
    case PrinterKind::Dpl: fonts = ParseDplFontList(kv.SendLine(DplFontListQuery(codes_)), codes_); break;
    }
}

void FontManager::FormShow() {
    // The flavour is read again before getSpace, because getSpace uses it to choose the key names.
    // getSpace runs before listFonts because it sets the language that kind() reads.
    flavour_ = ctx_.globals.ProtocolFlavour;
    Session s(ctx_);
    if (!s.opened()) {
        notice(MsgIcon::Error, "_Err_OpenPort", ctx_.channel.OpenFailureText(s.result()));
        return;
    }
    getSpace(s.kv());
    listFonts(s.kv());
}

// The language is not read again here, so the list follows the kind found at the last getSpace.
void FontManager::GetAllFonts() {
    Session s(ctx_);
    if (!s.opened()) {
        notice(MsgIcon::Error, "_Err_OpenPort", ctx_.channel.OpenFailureText(s.result()));
        return;
    }
    listFonts(s.kv());
}

// ---- delete ------------------------------------------------------------------------------------

std::optional<Notice> FontManager::CheckDelete(bool all) const {
    // Deleting all needs a non-empty list, and deleting one needs a selected index inside the
    // list; otherwise the "msgsi" information notice is returned.
    const bool ok =
        all ? !fonts.empty() : inputs.selected >= 0 && static_cast<std::size_t>(inputs.selected) < fonts.size();
    if (ok) return std::nullopt;
    return Notice{MsgIcon::Information, "msgsi", ctx_.Text("msgsi")};
}

void FontManager::deleteOne(Session& s, const StoredEntry& entry) {
    KeyValueProtocol& kv = s.kv();
    switch (kind()) {
    case PrinterKind::KeyValue:
        // The key/value delete polls for an exact "OK"; when none comes, the poll just runs out
        // and nothing is reported.
        kv.DoCmdQuotedArgs("delete", "fonts", AreaPrefix(entry.area) + entry.name);
        for (int round = 0; round < kOkWaitRounds; ++round) {
            ctx_.channel.clock().sleepMs(kOkWaitPauseMs);
            if (kv.GetVal("") == "OK") break;
        }
        break;
    // The language deletes send their command line and read no answer.
    case PrinterKind::Tspl: kv.SendLine(TsplKill(entry.name)); break;
    case PrinterKind::Zpl: kv.SendLine(ZplDeleteFont(entry.name)); break;
    case PrinterKind::Dpl: kv.SendLine(DplDeleteFont(codes_, entry.name)); break;
    }
}

// do "delete" "fonts" "<name>" on a key-number printer: true when answered
// "OK", false otherwise; nullopt when the command could not be written.
std::optional<bool> FontManager::deleteKeyNumber(Session& s, const std::string& name, bool secondRead) {
    // A non-zero result from the write gives nullopt; both callers turn that into false with
    // value_or.
    if (s.kv().DoCmdQuotedArgs("delete", "fonts", name) != 0) return std::nullopt;
    ctx_.channel.clock().sleepMs(timing_.deleteReadPauseMs);
    std::uint8_t reply[kDeleteReadSize] = {};
    std::size_t got = 0;
    int r = ctx_.channel.ChannelReadEOF(reply, 0, sizeof reply, 0, 0, &got);
    // With secondRead, a failed or short first read (fewer than 2 bytes) gets exactly one more
    // read into the same buffer.
    if (secondRead && (r != prt::kOk || got < 2)) r = ctx_.channel.ChannelReadEOF(reply, 0, sizeof reply, 0, 0, &got);
    if (r != prt::kOk || got < 2) return false;
    return answeredOk(std::string_view(reinterpret_cast<const char*>(reply), got));
}

void FontManager::Delete(bool all) {
    if (auto refused = CheckDelete(all)) {
        notices_.push_back(*refused);
        return;
    }
    Session s(ctx_);
    if (!s.opened()) {
        notice(MsgIcon::Error, "_Err_OpenPort", ctx_.channel.OpenFailureText(s.result()));
        return;
    }
    KeyValueProtocol& kv = s.kv();
    Clock& clock = ctx_.channel.clock();
    // The index is used only when deleting one font, after CheckDelete has confirmed it is in
    // range.
    const auto index = static_cast<std::size_t>(inputs.selected);
    auto notDeleted = [&](const std::string& names) {
        notice(MsgIcon::Information, kFontNotDeletedKey, replaceAll(ctx_.Text(kFontNotDeletedKey), "{0}", names));
    };

    // Flavour 1 reads no answer per font, so the entries leave the local list whatever the printer
    // did, and then the space is read again.
    if (flavour_ == 1) {
        if (all) {
            for (const StoredEntry& e : fonts) deleteOne(s, e);
            fonts.clear();
        } else {
            deleteOne(s, fonts[index]);
            fonts.erase(fonts.begin() + static_cast<std::ptrdiff_t>(index));
        }
        getSpace(kv);
        return;
    }
    // Key-number printers answer each delete; a font that stays is named.
    if (all && language_ == "dpl" && inDownloadList()) {
        for (const StoredEntry& e : fonts) kv.SendLine(DplDeleteFont(codes_, e.name));
        fonts.clear();
        getSpace(kv);
        return;
    }
    if (!all) {
        const std::string name = fonts[index].name;
        // The entry is removed only when the printer answers OK; the pause before the space query
        // gives the printer time to update its capacity.
        if (deleteKeyNumber(s, name, false).value_or(false)) {
            fonts.erase(fonts.begin() + static_cast<std::ptrdiff_t>(index));
            clock.sleepMs(timing_.deleteSpacePauseMs);
            getSpace(kv);
        } else {
            notDeleted(name);
        }
        return;
    }
    std::string failures;
    // The loop walks backwards so that erasing index i does not shift any entry it has not yet
    // visited. For example, with [A,B,C] where B fails: C is erased, B is kept and recorded as
    // "B,", A is erased, leaving [B] and the message "B".
    for (std::size_t i = fonts.size(); i-- > 0;) {
        const std::string name = fonts[i].name;
        if (deleteKeyNumber(s, name, true).value_or(false)) fonts.erase(fonts.begin() + static_cast<std::ptrdiff_t>(i));
        else failures += name + ",";
    }
    getSpace(kv);
    if (!failures.empty()) {
        // Drops the trailing comma after the last failed name.
        failures.pop_back();
        notDeleted(failures);
    }
}

// ---- test print --------------------------------------------------------------------------------

std::string FontManager::testLabel(std::string* errorKey) const {
    // Precondition: the selected index is inside the list, which CheckTestPrint checks before any
    // call.
    const StoredEntry& entry = fonts[static_cast<std::size_t>(inputs.selected)];
    FontTestLabel label;
    label.font = entry.name;
    // Any area other than RAM gets the "E_" prefix.
    label.areaPrefix = entry.area != kAreaRam ? "E_" : "R_";
    const bool doubleByte = inputs.encodingChecked && inputs.encodingEntry == inputs.doubleByteText;
    // With the encoding box checked and a single-byte entry, "UTF-8" keeps the text unchanged, and
    // any other entry is read as a number, so "1252" converts to code page 1252; otherwise the
    // code page comes from the program's language ID.
    if (inputs.encodingChecked && !doubleByte) {
        const int codePage = inputs.encodingEntry == kUtf8Entry ? 65001 : std::atoi(inputs.encodingEntry.c_str());
        label.text = codePage == 65001 ? inputs.testText : Utf8ToCodePage(inputs.testText, codePage);
    } else {
        label.text = Utf8ToCodePage(inputs.testText, CodePageOfLanguage(std::atoi(ctx_.globals.LanguageId.c_str())));
    }
    const int lang = ctx_.globals.ChannelLanguage;
    // The kinds are chosen in order: the catalogue's Redstart list first, then the DPL kind, then
    // the channel language. TSPL is chosen by either its channel language or its kind.
    if (InNameList(ctx_.globals.PrtBasName, ctx_.catalogue("Redstart_PrintFontText")))
        label.kind = FontTestKind::Redstart;
    else if (kind() == PrinterKind::Dpl) label.kind = FontTestKind::Dpl;
    else if (lang == kLangCpcl) label.kind = FontTestKind::Cpcl;
    else if (lang == kLangTspl || kind() == PrinterKind::Tspl) label.kind = FontTestKind::Tspl;
    else if (lang == kLangZpl) label.kind = FontTestKind::Zpl;
    else if (lang == kLangEpl) label.kind = FontTestKind::Epl;
    else label.kind = FontTestKind::Plain;

    // A field out of range sets the error key but still yields its lower bound, so the label keeps
    // building; for example, width "0" sets "FormDLF_ErrNumber" and a width of "1".
    auto field = [&](const std::string& text, int low, int high) {
        auto v = inRange(text, low, high);
        if (!v) *errorKey = "FormDLF_ErrNumber";
        return v.value_or(low);
    };
    // Only the TSPL and DPL labels read the size and offset inputs; the other kinds ignore them.
    if (label.kind == FontTestKind::Tspl) {
        label.widthMm = std::to_string(field(inputs.widthMm, 1, kMaxSizeMm));
        label.heightMm = std::to_string(field(inputs.heightMm, 1, kMaxSizeMm));
    } else if (label.kind == FontTestKind::Dpl) {
        label.labelWidthMm = field(inputs.labelWidthMm, 1, kMaxSizeMm);
        label.labelHeightMm = field(inputs.labelHeightMm, 1, kMaxSizeMm);
        label.x = field(inputs.x, 1, kMaxOffset);
        label.y = field(inputs.y, 1, kMaxOffset);
        label.doubleByte = doubleByte;
    }
    // errorKey must be non-null and empty on entry. Any rejected field gives an empty command.
    if (!errorKey->empty()) return {};
    return FontTestCommand(label, codes_);
}

// The checks run in order: the selection, then a limit of 255 code points on the test text, then a
// dry run of testLabel for its number fields.
std::optional<Notice> FontManager::CheckTestPrint() const {
    if (inputs.selected < 0 || static_cast<std::size_t>(inputs.selected) >= fonts.size())
        return Notice{MsgIcon::Information, "msgsi", ctx_.Text("msgsi")};
    if (codePointCount(inputs.testText) > kMaxTestTextChars)
        return Notice{MsgIcon::Error, "FormDLF_ErrTestText", ctx_.Text("FormDLF_ErrTestText")};
    std::string key;
    testLabel(&key);
    if (!key.empty()) return Notice{MsgIcon::Error, key, ctx_.Text(key)};
    return std::nullopt;
}

void FontManager::TestPrint() {
    if (auto refused = CheckTestPrint()) {
        notices_.push_back(*refused);
        return;
    }
    std::string key;
    // Building the label again cannot fail here, because CheckTestPrint has just passed with the
    // same inputs.
    const std::string command = testLabel(&key);
    Session s(ctx_);
    if (!s.opened()) {
        notice(MsgIcon::Error, "_Err_OpenPort", ctx_.channel.OpenFailureText(s.result()));
        return;
    }
    if (const int r = s.write(command); r != prt::kOk)
        notice(MsgIcon::Error, "_Err_WriteData", ResultText(ctx_.channel.messages(), "_Err_WriteData", r));
}

// ---- download ----------------------------------------------------------------------------------

std::optional<Notice> FontManager::CheckChosenFileName(const std::string& name) const {
    // The name must be valid UTF-8 with no spaces, and every lead byte at or above 0x80 must be C2
    // or C3. An accented Latin-1 letter passes; any three- or four-byte character fails.
    const bool plain =
        IsValidUtf8(name) && std::none_of(name.begin(), name.end(), [](char c) { return c == ' '; }) && [&] {
            // Nothing above U+00FF: two-byte sequences led by C2 or C3 only.
            for (std::size_t i = 0; i < name.size(); ++i) {
                const auto c = static_cast<unsigned char>(name[i]);
                if (c >= 0x80 && (c & 0xC0) != 0x80 && c != 0xC2 && c != 0xC3) return false;
            }
            return true;
        }();
    if (!plain) return Notice{MsgIcon::Error, "msgASCIIFileName", ctx_.Text("msgASCIIFileName")};
    if (!FontNameLongEnough(name))
        return Notice{MsgIcon::Error, "FormDLF_ErrFontName", ctx_.Text("FormDLF_ErrFontName")};
    return std::nullopt;
}

std::shared_ptr<Job> FontManager::StartDownload() {
    // An empty path ends the click with no notice.
    if (inputs.path.empty()) return nullptr;
    std::error_code ec;
    // The error_code overload does not throw; a missing path and one that is not a regular file
    // both give the same notice.
    if (!std::filesystem::is_regular_file(inputs.path, ec)) {
        notice(MsgIcon::Error, "_Err_FileNotExist");
        return nullptr;
    }
    const std::string fileName = std::filesystem::path(inputs.path).filename().string();
    if (auto refused = CheckChosenFileName(fileName)) {
        notices_.push_back(*refused);
        return nullptr;
    }
    const FontPath chosen = path();
    // Only a DPL language download needs a valid font ID, since the ID goes into the DPL command.
    if (chosen == FontPath::Language && kind() == PrinterKind::Dpl && !ValidFontId(trim(inputs.fontId))) {
        notice(MsgIcon::Error, "FormDLF_ErrFontId");
        return nullptr;
    }
    // Each start makes a new job, carries over the last known free space, and resets the unit to
    // 1; the chunk path may raise it later.
    download_ = std::make_shared<DownloadJob>();
    download_->kind = "fonts";
    download_->fileName = fileName;
    if (freeBytes) download_->freeBytes = *freeBytes;
    unit_ = 1;
    // The job captures this, so the FontManager must outlive the job; the path and the file name
    // are fixed at the time of the click.
    return Job::fromFunction(
        "btnDLFont", [this, chosen, fileName](JobContext& context) { return runDownload(context, chosen, fileName); });
}

JobEnding FontManager::runDownload(JobContext& context, FontPath chosen, const std::string& fileName) {
    DownloadJob& job = *download_;
    // Every failure records its notice and sets the job's cancel flag before returning the failed
    // ending with its key and code.
    auto fail = [&](MsgIcon icon, const std::string& key, int code = 0, std::string text = {}) {
        notice(icon, key, std::move(text));
        job.cancel = true;
        return JobEnding::failed(key, code);
    };
    Session s(ctx_);
    if (!s.opened()) return fail(MsgIcon::Error, "_Err_OpenPort", s.result(), ctx_.channel.OpenFailureText(s.result()));
    KeyValueProtocol& kv = s.kv();
    Clock& clock = ctx_.channel.clock();
    // The file is read again when the job runs, not at the click.
    auto file = ReadFileBytes(inputs.path);
    if (!file) return fail(MsgIcon::Error, "_Err_FileNotExist");
    // A negative free space in the job means unknown, and is passed on as nullopt.
    const std::optional<std::int64_t> known =
        job.freeBytes.load() >= 0 ? std::optional<std::int64_t>(job.freeBytes.load()) : std::nullopt;

    switch (chosen) {
    case FontPath::Language: {
        std::string buffer;
        switch (kind()) {
        case PrinterKind::Zpl: buffer = ZplFontDownload(fileName, *file); break;
        case PrinterKind::Tspl: buffer = TsplFontDownload(fileName, *file); break;
        // The default case is the DPL download; the space check then counts the whole command
        // buffer, not just the file.
        default: buffer = DplFontDownload(codes_, trim(inputs.fontId), fileName, *file); break;
        }
        job.data.assign(buffer.begin(), buffer.end());
        job.packetSize = kLanguagePieceSize;
        if (!FitsFreeSpace(known, job.total())) return fail(MsgIcon::Warning, kNoSpaceKey);
        break;
    }
    case FontPath::Chunk: {
        job.data = std::move(*file);
        if (!FitsFreeSpace(known, job.total())) return fail(MsgIcon::Warning, kNoSpaceKey);
        std::uint8_t answer[4] = {};
        // The packet size comes from the raw "pack_length" answer, with at most 4 bytes read.
        const int count = kv.GetValRaw("pack_length", answer);
        job.packetSize = PacketSizeFromAnswer(answer, count);
        // The total must fit in 32 bits.
        if (job.total() > 0xFFFFFFFFull) return fail(MsgIcon::Error, kTransferIoErrorKey);
        const std::string info = "len:" + std::to_string(job.total()) + ";type:fonts;name:" + fileName + ";";
        std::uint8_t reply[3] = {};
        const int got = kv.SetValRead("file_info", info, reply);
        if (got != 3 || reply[0] != 'O' || reply[1] != 'K') return fail(MsgIcon::Error, kTransferIoErrorKey);
        // Progress then counts kilobytes: 4096-byte packets give a unit of 4, and anything under
        // 2048 bytes gives 1.
        unit_ = std::max<std::size_t>(1, job.packetSize / 1024);
        break;
    }
    case FontPath::Block: {
        job.data = std::move(*file);
        if (!FitsFreeSpace(known, job.total())) return fail(MsgIcon::Warning, kNoSpaceKey);
        job.packetSize = kDefaultPacketSize;
        kv.DoCmdQuotedArgs("download", "fonts", AreaPrefix(inputs.storage) + fileName);
        clock.sleepMs(timing_.announceWaitMs);
        std::uint8_t ok[2] = {};
        std::size_t got = 0;
        // The block announcement must be answered with exactly the 2 bytes "OK".
        ctx_.channel.ChannelReadFull(ok, 2, &got, 100, 2);
        if (got != 2 || ok[0] != 'O' || ok[1] != 'K') return fail(MsgIcon::Error, kTransferIoErrorKey);
        unit_ = 1;
        break;
    }
    }
    job.prepare();
    if (context.cancelRequested() || job.cancel) return JobEnding::cancelled();
    // The progress total is packetCount times the unit; for example, 10 packets of 4096 bytes give
    // 40.
    context.setTotal(static_cast<std::int64_t>(job.packetCount * unit_));

    std::int64_t shown = 0;
    // advance receives only the difference from what was already shown, so with a unit of 4, three
    // packets sent bring the shown count to 12.
    auto progress = [&](std::size_t sent) {
        const auto units = static_cast<std::int64_t>(sent * unit_);
        context.advance(units - shown);
        shown = units;
    };
    auto stopped = [&] { return job.cancel.load() || context.cancelRequested(); };
    if (chosen == FontPath::Language) {
        // Pieces one after another, with no pause and no acknowledgement.
        for (std::size_t k = 0; k < job.packetCount; ++k) {
            if (stopped()) return JobEnding::cancelled();
            const std::size_t offset = k * job.packetSize;
            // Offsets step by the piece size, and the last piece takes what remains; for example,
            // 5000 bytes in 2048-byte pieces are sent as 2048, 2048 and 904.
            const std::size_t n = std::min(job.packetSize, job.total() - offset);
            const int r = ctx_.channel.ChannelWrite(job.data.data() + offset, n);
            if (r != prt::kOk) {
                // A write that fails after a stop request counts as cancelled rather than failed.
                if (stopped()) return JobEnding::cancelled();
                return fail(MsgIcon::Error, kTransferIoErrorKey, r);
            }
            job.sent = k + 1;
            progress(k + 1);
        }
    } else {
        const JobEnding sent = SendTransfer(
            ctx_.channel, job, chosen == FontPath::Chunk ? TransferProtocol::Chunk : TransferProtocol::Block,
            timing_.transfer, [&](std::size_t n, std::size_t) { progress(n); },
            [&context] { return context.cancelRequested(); });
        // A cancelled transfer returns quietly. A failed one adds a notice with its own key, but,
        // unlike fail, leaves the job's cancel flag unset.
        if (sent.outcome == JobOutcome::Cancelled) return sent;
        if (sent.outcome == JobOutcome::Failed) {
            notice(MsgIcon::Error, sent.messageKey);
            return sent;
        }
    }

    // The list and the space after a download that every packet reached.
    if (chosen == FontPath::Language) {
        switch (kind()) {
        case PrinterKind::Zpl:
            fonts = ParseZplFontList(kv.SendLineWait(kZplFontListQuery, timing_.zplListWaitMs));
            break;
        case PrinterKind::Tspl:
            clock.sleepMs(timing_.tsplListPauseMs);
            fonts = ParseTsplFontList(kv.SendLine(kTsplListQuery));
            break;
        default: {
            clock.sleepMs(timing_.dplListPauseMs);
            const std::string reply = kv.SendLine(DplFontListQuery(codes_));
            // The DPL list must mention the font ID, or the download is reported as an I/O failure
            // even though every piece was written.
            if (reply.find(trim(inputs.fontId)) == std::string::npos) return fail(MsgIcon::Error, kTransferIoErrorKey);
            fonts = ParseDplFontList(reply, codes_);
            break;
        }
        }
    } else {
        // Each key/value path waits endPauseMs before listing again, and adds the debug entry just
        // as listFonts does.
        clock.sleepMs(timing_.endPauseMs);
        fonts = ParseKeyValueFontList(kv.GetVal("fonts"), flavour_);
        if (flavour_ == 2 && debugMode_) fonts.push_back({kAreaFlash, std::string(kDebugFontName)});
    }
    // The space is refreshed before the session closes, and success is noticed last.
    getSpace(kv);
    s.close();
    notice(MsgIcon::Information, kDownloadSuccessKey);
    return JobEnding::finished();
}

}  // namespace zarvo
