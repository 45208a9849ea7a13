/*
 * Carries out the file window's printer work: listing, printing and deleting stored images,
 * templates and auto templates, reporting free space, checking chosen file names and preparing
 * downloads. Each action opens a Session for its own duration. The command set used (key-value,
 * TSPL, DPL or ZPL) follows from the protocol flavour, the kestrel flag, the model lists and the
 * language read in FormShow. Messages for the window collect in notices_ until takeNotices.
 * StartDownload builds a TransferJob whose steps open a session and run prepareDownload, refresh
 * the lists and space afterwards, and close the session.
 */
#include "downloads/FileManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelLists.h"
#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "downloads/ChannelSession.h"
#include "downloads/DownloadText.h"
#include "downloads/ImageConversion.h"
#include "downloads/StoredFileNames.h"
#include "protocol/ChannelTransport.h"

namespace zarvo {

namespace {

constexpr const char* kLibraryModel = "Kittiwake";
constexpr int kListWaitMs = 2000;
constexpr int kOkWaitRounds = 11;
constexpr int kOkWaitPauseMs = 50;
constexpr int kAutoPauseMs = 100;
constexpr int kAnnounceWaitMs = 100;
constexpr int kTemplateWriteWaitMs = 2000;
constexpr int kBlockEndPauseMs = 1000;
constexpr int kChunkEndPauseMs = 2000;
constexpr int kSwitchPauseMs = 1000;
constexpr std::uint16_t kDensityKey = 253;
constexpr int kMaxPrintOffset = 9999;
constexpr int kMaxPrintSizeMm = 999;

std::string replaceFirst(std::string text, std::string_view what, std::string_view with) {
    // Only the first match is replaced; text without a match comes back unchanged.
    if (auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Code points of a UTF-8 text; nullopt when it is not UTF-8.
std::optional<std::vector<char32_t>> codePoints(std::string_view s) {
    // Each character is decoded by its lead byte: below 0x80 it takes one byte, 110xxxxx takes one
    // follower, 1110xxxx two and 11110xxx three. Any other lead byte, a cut-off sequence or a
    // follower that is not 10xxxxxx gives nullopt.
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // When extra > 0, i + extra must be below s.size(), so every follower exists; a two-byte
        // lead at the last index fails. When extra is 0, the +1 reduces the test to i < s.size().
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) return std::nullopt;
        // The lead keeps only its payload bits: 0x3F >> 1 is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

const char* kindOf(FileType type) {
    switch (type) {
    case FileType::Image: return "bitmaps";
    case FileType::Template: return "labels";
    case FileType::AutoTemplate: return "autoform";
    }
    // The returns after the switches cover values outside the listed enumerators.
    return "bitmaps";
}

DownloadFileType downloadTypeOf(FileType type) {
    switch (type) {
    case FileType::Image: return DownloadFileType::Image;
    case FileType::Template: return DownloadFileType::Template;
    case FileType::AutoTemplate: return DownloadFileType::AutoTemplate;
    }
    return DownloadFileType::Image;
}

}  // namespace

// ---- context -----------------------------------------------------------------------------------

DownloadsContext DownloadsContext::Of(AppContext& ctx) {
    return DownloadsContext{ctx.globals, ctx.printerChannel, ctx.keyValue, ctx.settings};
}

std::string DownloadsContext::catalogue(const std::string& key) const { return CatalogueList(settings, key); }

FileManager::FileManager(DownloadsContext ctx, bool kestrel) : ctx_(ctx), kestrel_(kestrel) {
    // The flavour is read here and again in FormShow, so a change of printer between the two is
    // seen when the window shows.
    flavour_ = ctx_.globals.ProtocolFlavour;
}

// The pending notices are handed over and the list is left empty.
std::vector<Notice> FileManager::takeNotices() { return std::exchange(notices_, {}); }

void FileManager::notice(MsgIcon icon, const std::string& key, std::string text) {
    // An empty text is replaced by the catalogue text for the key.
    if (text.empty()) text = ctx_.Text(key);
    notices_.push_back({icon, key, std::move(text)});
}

// ---- printer kinds --------------------------------------------------------------------------------

bool FileManager::inDownloadList() const { return InNameList(ctx_.globals.PrtBasName, lists::kDownloadList); }

bool FileManager::templateButtonsEnabled() const {
    return InNameList(ctx_.globals.PrtBasName, lists::kFileTemplateButtonsList);
}

PrinterKind FileManager::imageKind() const {
    // Only flavour 1 without kestrel can use a printer language. ZPL is tested against its own
    // list before the general download list, so a ZPL model need not be in kDownloadList. Any
    // other language falls back to key-value commands.
    if (kestrel_ || flavour_ != 1) return PrinterKind::KeyValue;
    const std::string& model = ctx_.globals.PrtBasName;
    if (language_ == "zpl" && InNameList(model, lists::kDownloadZplList)) return PrinterKind::Zpl;
    if (!InNameList(model, lists::kDownloadList)) return PrinterKind::KeyValue;
    if (language_ == "dpl") return PrinterKind::Dpl;
    if (language_ == "tsc") return PrinterKind::Tspl;
    return PrinterKind::KeyValue;
}

PrinterKind FileManager::templateKind() const {
    if (kestrel_ || flavour_ != 1) return PrinterKind::KeyValue;
    // Templates have only two kinds: TSPL for "tsc" models in kTemplateList, otherwise key-value.
    return language_ == "tsc" && InNameList(ctx_.globals.PrtBasName, lists::kTemplateList) ? PrinterKind::Tspl
                                                                                           : PrinterKind::KeyValue;
}

bool FileManager::printFieldsShown(FileType type) const {
    return !kestrel_ && flavour_ == 1 && type == FileType::Image && inDownloadList() &&
           (language_ == "tsc" || language_ == "dpl");
}

// ---- space --------------------------------------------------------------------------------------------

std::string FileManager::GroupThousands(std::int64_t value, const std::string& separator) {
    // The sign is dropped before grouping and put back in front. Example: 1234567 with "," has 7
    // digits, a separator goes before indexes 1 and 4, and the result is "1,234,567".
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

bool FileManager::GetSpace(KeyValueProtocol& kv) {
    // Flavour 2 without kestrel uses the used_capacity/free_capacity keys. Otherwise the RAM
    // storage area selects the _ram keys.
    const bool keyFrames = flavour_ == 2 && !kestrel_;
    const bool ram = inputs.storage == kAreaRam;
    const std::string usedName = keyFrames ? "used_capacity" : ram ? "use_capacity_ram" : "use_capacity";
    const std::string freeName = keyFrames ? "free_capacity" : ram ? "remain_capacity_ram" : "remain_capacity";
    const std::string used = trim(kv.GetVal(usedName));
    const std::string free = trim(kv.GetVal(freeName));
    // Both answers are needed. When either is missing, freeBytes and spaceText keep their earlier
    // values and false is returned.
    if (used.empty() || free.empty()) return false;
    const auto freeValue = WholeNumber(free);
    const auto usedValue = WholeNumber(used);
    // An answer that is no number leaves the free space unknown.
    if (!freeValue || !usedValue) return false;
    freeBytes = *freeValue;
    // The download being prepared gets the same figure, so its space check uses the latest answer.
    if (download_) download_->freeBytes = *freeValue;
    std::string text = ctx_.Text("FormDLF_SpaceInfo");
    text = replaceAll(text, "{0}", GroupThousands(*freeValue, inputs.groupSeparator));
    text = replaceAll(text, "{1}", GroupThousands(*usedValue, inputs.groupSeparator));
    spaceText = text;
    return true;
}

// ---- opening ----------------------------------------------------------------------------------------

void FileManager::readLanguage(KeyValueProtocol& kv) {
    // Flavour 1 or kestrel asks the printer's "ppl" key. Other flavours take the channel's
    // language name and rename "tspl" to "tsc", so that the kind checks compare against one
    // spelling. DPL control codes are read only for DPL models in the download list.
    if (flavour_ == 1 || kestrel_) {
        language_ = toLowerAscii(trim(kv.GetVal("ppl")));
        if (!kestrel_ && inDownloadList() && language_ == "dpl")
            codes_ = DplControlCodesFor(trim(kv.GetVal("control_codes")));
    } else {
        language_ = toLowerAscii(ctx_.channel.printerLanguageName);
        if (language_ == "tspl") language_ = "tsc";
    }
}

void FileManager::FormShow() {
    flavour_ = ctx_.globals.ProtocolFlavour;
    // The channel is created only when there is no TSPL handle yet. A failed creation is reported,
    // but the port is still tried.
    if (ctx_.channel.tsplHandle() == kNullHandle) {
        if (int r = ctx_.channel.ChannelCreate(kLibraryModel); r != prt::kOk)
            notice(MsgIcon::Error, "_Err_CreatePrinter", ResultText(ctx_.channel.messages(), "_Err_CreatePrinter", r));
    }
    Session s(ctx_);
    if (!s.opened()) {
        notice(MsgIcon::Error, "_Err_OpenPort", ctx_.channel.OpenFailureText(s.result()));
        return;
    }
    // GetSpace depends on the flavour, kestrel and the storage area, not on language_, so it can
    // run before the language is read.
    GetSpace(s.kv());
    readLanguage(s.kv());
    autoformOn = trim(s.kv().GetVal("autoform_switch")) == "on";
}

void FileManager::StorageChanged() {
    Session s(ctx_);
    if (!s.opened()) {
        notice(MsgIcon::Error, "_Err_OpenPort", ctx_.channel.OpenFailureText(s.result()));
        return;
    }
    // A change of storage area refreshes both the space figures and the image list, since both
    // depend on inputs.storage.
    GetSpace(s.kv());
    listImages(s);
}

// ---- lists ----------------------------------------------------------------------------------------------

void FileManager::listImages(Session& s) {
    KeyValueProtocol& kv = s.kv();
    switch (imageKind()) {
    // The second argument is the same condition that makes print and delete prefix names with
    // AreaPrefix.
    case PrinterKind::KeyValue: images = ParseKeyValueList(kv.GetVal("bitmaps"), flavour_ == 1 || kestrel_); break;
    case PrinterKind::Tspl: images = ParseTsplImageList(kv.SendLineWait(kTsplListQuery, kListWaitMs)); break;
    case PrinterKind::Dpl:
        images = ParseDplImageList(kv.SendLineWait(DplListQuery(codes_), kListWaitMs), codes_);
        break;
    case PrinterKind::Zpl: images = ParseZplImageList(kv.SendLineWait(kZplListQuery, kListWaitMs)); break;
    }
}

void FileManager::listTemplates(Session& s) {
    KeyValueProtocol& kv = s.kv();
    if (templateKind() == PrinterKind::Tspl) {
        templates.clear();
        // Every TSPL template is recorded in the flash area.
        for (const std::string& name : ParseTsplTemplateList(kv.SendLine(kTsplListQuery)))
            templates.push_back({kAreaFlash, name});
        return;
    }
    // Key-number printers store names without an area prefix: shown whole.
    templates = ParseKeyValueList(kv.GetVal("labels"), flavour_ == 1 || kestrel_);
    // The printer sends a second piece after the list; it is read and dropped.
    std::uint8_t rest[512];
    std::size_t count = 0;
    ctx_.channel.ChannelRead(rest, sizeof rest, &count);
}

void FileManager::listAuto(Session& s) {
    KeyValueProtocol& kv = s.kv();
    std::vector<std::string> shown;
    if (templateKind() == PrinterKind::Tspl) {
        // lastAutoAnswer_ keeps the names as the printer gave them, for later print and delete.
        // For key-value printers the shown names lose their first two characters, and names of two
        // characters or fewer are not shown.
        lastAutoAnswer_ = ParseTsplTemplateList(kv.SendLine(kTsplListQuery));
        shown = lastAutoAnswer_;
    } else {
        lastAutoAnswer_ = SplitNames(kv.GetVal("autoform"));
        for (const std::string& name : lastAutoAnswer_)
            if (name.size() > 2) shown.push_back(name.substr(2));
    }
    autoTemplates.clear();
    if (shown.empty()) return;
    std::string joined;
    // All shown names are joined into one row: names "ab1" and "cd2" give the single row "1,2".
    // With no names, the list stays empty.
    for (const std::string& name : shown) joined += (joined.empty() ? "" : ",") + name;
    autoTemplates.push_back(joined);
}

void FileManager::okWait(KeyValueProtocol& kv) {
    // Polls up to 11 times, 50 ms apart (about 550 ms of pauses), for an "OK" answer, and returns
    // the same way whether or not one arrives.
    for (int round = 0; round < kOkWaitRounds; ++round) {
        ctx_.channel.clock().sleepMs(kOkWaitPauseMs);
        if (kv.GetVal("") == "OK") return;
    }
}

void FileManager::printImage(Session& s, const StoredEntry& entry) {
    const int w = PrintFieldValue(inputs.widthMm, kMaxPrintSizeMm),
              h = PrintFieldValue(inputs.heightMm, kMaxPrintSizeMm);
    const int x = PrintFieldValue(inputs.x, kMaxPrintOffset), y = PrintFieldValue(inputs.y, kMaxPrintOffset);
    switch (imageKind()) {
    case PrinterKind::KeyValue: {
        const bool prefixed = flavour_ == 1 || kestrel_;
        // Flavour 1 or kestrel addresses the stored name with its area prefix; other printers use
        // the bare name.
        s.kv().DoCmdQuotedArgs("print", "bitmaps", prefixed ? AreaPrefix(entry.area) + entry.name : entry.name);
        break;
    }
    case PrinterKind::Tspl:
        s.write(TsplPrintImage(std::to_string(w), std::to_string(h), std::to_string(x), std::to_string(y), entry.name));
        break;
    case PrinterKind::Dpl: s.write(DplPrintImage(codes_, w, h, x, y, entry.name)); break;
    case PrinterKind::Zpl: s.write(ZplPrintImage(entry.name)); break;
    }
}

void FileManager::deleteImage(Session& s, const StoredEntry& entry) {
    KeyValueProtocol& kv = s.kv();
    switch (imageKind()) {
    case PrinterKind::KeyValue: {
        const bool prefixed = flavour_ == 1 || kestrel_;
        kv.DoCmdQuotedArgs("delete", "bitmaps", prefixed ? AreaPrefix(entry.area) + entry.name : entry.name);
        okWait(kv);
        break;
    }
    case PrinterKind::Tspl: kv.SendLine(TsplKill(entry.name)); break;
    case PrinterKind::Dpl: kv.SendLine(DplDeleteImage(codes_, entry.name)); break;
    // The ZPL delete command takes a list; here the list holds one name.
    case PrinterKind::Zpl: kv.SendLine(ZplDeleteImages({entry.name})); break;
    }
}

void FileManager::deleteTemplate(Session& s, const std::string& name, int area) {
    KeyValueProtocol& kv = s.kv();
    if (templateKind() == PrinterKind::Tspl) {
        kv.SendLine(TsplKill(name));
        return;
    }
    kv.DoCmdQuotedArgs("delete", "labels", AreaPrefix(area) + name);
    okWait(kv);
}

void FileManager::RunListAction(ListAction action) {
    auto needs = [&](int selected, std::size_t size) {
        // A negative index (no selection) or one past the list end fails. This gives an
        // information notice and opens no port.
        if (selected >= 0 && static_cast<std::size_t>(selected) < size) return true;
        notices_.push_back({MsgIcon::Information, "msgsi", ctx_.Text("msgsi")});
        return false;
    };
    // Checks that need no printer come first: nothing is opened for them.
    switch (action) {
    case ListAction::PrintImage:
    case ListAction::DelCurImage:
        if (!needs(inputs.selectedImage, images.size())) return;
        break;
    case ListAction::PrintTmp:
    case ListAction::DelCurTmp:
        if (!needs(inputs.selectedTemplate, templates.size())) return;
        break;
    default: break;
    }
    Session s(ctx_);
    if (!s.opened()) {
        notice(MsgIcon::Error, "_Err_OpenPort", ctx_.channel.OpenFailureText(s.result()));
        return;
    }
    KeyValueProtocol& kv = s.kv();
    Clock& clock = ctx_.channel.clock();
    switch (action) {
    case ListAction::GetAllImage: listImages(s); break;
    case ListAction::PrintImage: printImage(s, images[static_cast<std::size_t>(inputs.selectedImage)]); break;
    case ListAction::DelCurImage: {
        // The entry is removed from the list after the printer command, without a new list query,
        // so the list keeps matching the indexes shown.
        const auto at = images.begin() + inputs.selectedImage;
        deleteImage(s, *at);
        images.erase(at);
        GetSpace(kv);
        break;
    }
    case ListAction::DelAllImage:
        // ZPL deletes every name in one command, and sends none when the list is empty. Other
        // kinds delete one by one, and key-value deletes wait for OK after each.
        if (imageKind() == PrinterKind::Zpl) {
            std::vector<std::string> names;
            for (const StoredEntry& e : images) names.push_back(e.name);
            if (!names.empty()) kv.SendLine(ZplDeleteImages(names));
        } else {
            for (const StoredEntry& e : images) deleteImage(s, e);
        }
        images.clear();
        GetSpace(kv);
        break;
    case ListAction::GetAllTmp: listTemplates(s); break;
    case ListAction::PrintTmp: {
        const StoredEntry& e = templates[static_cast<std::size_t>(inputs.selectedTemplate)];
        if (templateKind() == PrinterKind::Tspl) s.write(TsplRun(e.name));
        else kv.DoCmdQuotedArgs("print", "labels", AreaPrefix(e.area) + e.name);
        break;
    }
    case ListAction::DelCurTmp: {
        const auto at = templates.begin() + inputs.selectedTemplate;
        deleteTemplate(s, at->name, at->area);
        templates.erase(at);
        GetSpace(kv);
        break;
    }
    case ListAction::DelAllTmp:
        for (const StoredEntry& e : templates) deleteTemplate(s, e.name, e.area);
        templates.clear();
        GetSpace(kv);
        break;
    case ListAction::GetAutoTmp: listAuto(s); break;
    case ListAction::PrintAutoTmp:
        // The names come from the last GetAutoTmp answer, unprefixed as the printer sent them,
        // with 100 ms between prints. Nothing is printed before a listing.
        for (const std::string& name : lastAutoAnswer_) {
            if (templateKind() == PrinterKind::Tspl) s.write(TsplRun(name));
            else kv.DoCmdQuotedArgs("print", "autoform", name);
            clock.sleepMs(kAutoPauseMs);
        }
        break;
    case ListAction::DeleteAutoTmp:
        for (const std::string& name : lastAutoAnswer_) {
            // TSPL kills without pauses; key-value deletes pause 100 ms after each.
            if (templateKind() == PrinterKind::Tspl) {
                kv.SendLine(TsplKill(name));
            } else {
                kv.DoCmdQuotedArgs("delete", "autoform", name);
                clock.sleepMs(kAutoPauseMs);
            }
        }
        lastAutoAnswer_.clear();
        autoTemplates.clear();
        GetSpace(kv);
        break;
    case ListAction::SwitchAutoform:
        // The flag flips here before the printer is told. The setting is saved, and the printer is
        // reset one second later.
        autoformOn = !autoformOn;
        kv.SetVal("autoform_switch", autoformOn ? "on" : "off");
        kv.DoCmd("save_param");
        clock.sleepMs(kSwitchPauseMs);
        kv.DoCmd("reset_printer");
        break;
    }
}

// ---- browse -----------------------------------------------------------------------------------------

std::optional<Notice> FileManager::CheckChosenFileName(const std::string& name) const {
    // Text that is not UTF-8, contains a space or has a code point above 0xFF is refused. Length
    // counts code points, not bytes, so "é.bmp" counts 5. Kestrel printers skip the length limit.
    const auto points = codePoints(name);
    const bool plain =
        points && std::none_of(points->begin(), points->end(), [](char32_t c) { return c == U' ' || c > 0xFF; });
    if (!plain) return Notice{MsgIcon::Error, "msgASCIIFileName", ctx_.Text("msgASCIIFileName")};
    if (kestrel_) return std::nullopt;
    const std::size_t length = points->size();
    // DPL models in the download list are refused at 20 code points or more; all others at 18 or
    // more.
    if (inDownloadList() && language_ == "dpl") {
        // The DPL limit is one shorter; the text is changed for this message only.
        if (length >= 20)
            return Notice{MsgIcon::Error, "_Error_1102", replaceFirst(ctx_.Text("_Error_1102"), "17", "16")};
    } else if (length >= 18) {
        return Notice{MsgIcon::Error, "_Error_1102", ctx_.Text("_Error_1102")};
    }
    return std::nullopt;
}

// ---- download ---------------------------------------------------------------------------------------

std::shared_ptr<TransferJob> FileManager::StartDownload(TransferTiming timing) {
    const FileType type = inputs.type;
    // Only images need no printer language chosen.
    if (type != FileType::Image && inputs.ppl.empty()) {
        notice(MsgIcon::Error, "_Err_Select_PPL");
        return nullptr;
    }
    // A missing path returns quietly for images and templates. For auto templates it reaches the
    // next check and gets the file-not-found notice.
    if (inputs.path.empty() && type != FileType::AutoTemplate) return nullptr;
    std::error_code ec;
    if (inputs.path.empty() || !std::filesystem::is_regular_file(inputs.path, ec)) {
        notice(MsgIcon::Error, "_Err_FileNotExist");
        return nullptr;
    }
    // Each start makes a new DownloadJob. The last known free space is copied so that
    // prepareDownload can check the size before any bytes are sent.
    download_ = std::make_shared<DownloadJob>();
    download_->kind = kindOf(type);
    if (freeBytes) download_->freeBytes = *freeBytes;
    const bool chunks = flavour_ == 2 && !kestrel_;
    // The three steps share one Session through this holder. before creates it, after uses it, and
    // close closes it only if before got as far as creating it.
    auto session = std::make_shared<std::unique_ptr<Session>>();
    TransferJob::Steps steps;
    steps.before = [this, session](JobContext& context) {
        *session = std::make_unique<Session>(ctx_);
        return prepareDownload(**session, context);
    };
    steps.after = [this, session] { afterTransfer(**session); };
    steps.close = [session] {
        if (*session) (*session)->close();
    };
    return std::make_shared<TransferJob>("btnDLFile", download_, ctx_.channel,
                                         chunks ? TransferProtocol::Chunk : TransferProtocol::Block, timing,
                                         std::move(steps));
}

JobEnding FileManager::oneWriteDownload(Session& s, const std::string& bytes, int pauseMs) {
    // The one-piece downloads open the port once more before their write.
    s.close();
    // A failed reopening or write adds a notice and ends the job Failed. On success the data is
    // emptied and prepared again, so the packet loop has nothing to send, and afterTransfer treats
    // a packet count of 0 as a one-write download.
    if (!s.open()) {
        notice(MsgIcon::Error, "_Err_OpenPort", ctx_.channel.OpenFailureText(s.result()));
        return JobEnding::failed("_Err_OpenPort", s.result());
    }
    const int r = s.write(bytes);
    if (r != prt::kOk) {
        notice(MsgIcon::Error, kTransferIoErrorKey);
        return JobEnding::failed(kTransferIoErrorKey, r);
    }
    ctx_.channel.clock().sleepMs(pauseMs);
    download_->data.clear();
    download_->prepare();
    return JobEnding::finished();
}

JobEnding FileManager::prepareDownload(Session& s, JobContext& context) {
    DownloadJob& job = *download_;
    const FileType type = inputs.type;
    auto fail = [&](MsgIcon icon, const std::string& key, int code = 0, std::string text = {}) {
        notice(icon, key, std::move(text));
        return JobEnding::failed(key, code);
    };
    // Every failure below adds a notice for the window and returns a Failed ending with the same
    // key.
    if (!s.opened()) return fail(MsgIcon::Error, "_Err_OpenPort", s.result(), ctx_.channel.OpenFailureText(s.result()));
    KeyValueProtocol& kv = s.kv();
    const bool keyValueFlavour1 = flavour_ == 1 || kestrel_;

    // The image, converted and checked against the printer's density.
    ConversionResult converted;
    if (type == FileType::Image) {
        converted = ConvertImageToMonoBmp(inputs.path, inputs.scale);
        if (!converted.ok) return fail(MsgIcon::Error, converted.messageKey);
        std::string density;
        // Flavour 1 or kestrel reads "dpi" as text. Others read one byte at key 253 and keep "203"
        // unless that read returns 1.
        if (keyValueFlavour1) {
            density = trim(kv.GetVal("dpi"));
        } else {
            density = "203";
            std::uint8_t value = 0;
            if (kv.GetKeyByte(kDensityKey, value) == 1) density = std::to_string(value);
        }
        int dpi = 203;
        // An empty answer keeps 203 dpi. A non-number refuses the download and shows the answer in
        // the message.
        if (!density.empty()) {
            const auto parsed = WholeNumber(density);
            if (!parsed) {
                return fail(MsgIcon::Error, "FormDLF_ErrDensity", 0,
                            replaceAll(ctx_.Text("FormDLF_ErrDensity"), "{0}", density));
            }
            dpi = static_cast<int>(*parsed);
        }
        // The converted image may be no wider than MaxImageWidth allows for that density.
        if (!CheckImageWidth(converted.image, MaxImageWidth(dpi))) return fail(MsgIcon::Error, "_E_ITW");
    }
    context.checkCancel();

    const std::string chosen = fileNameOf(inputs.path);
    // Other flavours keep the chosen name. Kestrel swaps the last three characters: "logo.png"
    // becomes "logo.GRF", and "tmp.txt" with ppl "TSPL" becomes "tmp.tspl.prn".
    if (!keyValueFlavour1) {
        job.fileName = chosen;
    } else if (kestrel_) {
        job.fileName = type == FileType::Image ? WithoutLast(chosen, 3) + "GRF"
                                               : WithoutLast(chosen, 3) + toLowerAscii(inputs.ppl) + ".prn";
    } else {
        job.fileName = GetFileName(inputs.path, downloadTypeOf(type), 1, inDownloadList(), language_, inputs.ppl);
    }

    // A file is refused before it is read whole when it cannot fit.
    std::error_code ec;
    // Only non-image files are checked here, on their size on disk; images are measured only after
    // conversion. A failed size read skips this check.
    const auto fileSize = std::filesystem::file_size(inputs.path, ec);
    const std::optional<std::int64_t> known =
        job.freeBytes.load() >= 0 ? std::optional<std::int64_t>(job.freeBytes.load()) : std::nullopt;
    if (type != FileType::Image && !ec && !FitsFreeSpace(known, fileSize)) return fail(MsgIcon::Warning, kNoSpaceKey);
    std::vector<std::uint8_t> fileBytes;
    if (type != FileType::Image) {
        auto bytes = ReadFileBytes(inputs.path);
        if (!bytes) return fail(MsgIcon::Error, "_Err_FileNotExist");
        fileBytes = std::move(*bytes);
    }

    // Flavour 1 or kestrel: TSPL templates and ZPL, DPL and TSPL images go as one write and return
    // from here. Key-value data goes in packets after a download announcement that the printer
    // must answer with "OK".
    if (keyValueFlavour1) {
        job.packetSize = kDefaultPacketSize;
        if (type != FileType::Image) {
            if (templateKind() == PrinterKind::Tspl)
                return oneWriteDownload(s, TsplTemplateDownload(job.fileName, fileBytes), kTemplateWriteWaitMs);
            job.data = std::move(fileBytes);
        } else {
            switch (imageKind()) {
            case PrinterKind::Zpl: return oneWriteDownload(s, ZplImageDownload(job.fileName, converted.image), 0);
            case PrinterKind::Dpl:
                return oneWriteDownload(s, DplImageDownload(codes_, job.fileName, converted.bmpFile), 0);
            case PrinterKind::Tspl: return oneWriteDownload(s, TsplImageDownload(job.fileName, converted.image), 0);
            case PrinterKind::KeyValue: {
                auto bitmap = PrinterBitmap(converted.image);
                if (!bitmap) return fail(MsgIcon::Error, "_E_ITW");
                job.data = std::move(*bitmap);
                break;
            }
            }
        }
        if (!FitsFreeSpace(known, job.total())) return fail(MsgIcon::Warning, kNoSpaceKey);
        kv.DoCmdQuotedArgs("download", job.kind, AreaPrefix(inputs.storage) + job.fileName);
        ctx_.channel.clock().sleepMs(kAnnounceWaitMs);
        std::uint8_t ok[2] = {};
        std::size_t got = 0;
        // Two tries, 100 ms apart, to read the two answer bytes.
        ctx_.channel.ChannelReadFull(ok, 2, &got, 100, 2);
        if (got != 2 || ok[0] != 'O' || ok[1] != 'K') return fail(MsgIcon::Error, kTransferIoErrorKey);
    } else {
        job.data = type == FileType::Image ? std::move(converted.bmpFile) : std::move(fileBytes);
        std::uint8_t answer[4] = {};
        const int count = kv.GetValRaw("pack_length", answer);
        // The packet size follows the printer's pack_length answer, from however many bytes it
        // returned.
        job.packetSize = PacketSizeFromAnswer(answer, count);
        // Totals above 4294967295 bytes, the largest 32-bit length, are refused before anything is
        // announced.
        if (job.total() > 0xFFFFFFFFull) return fail(MsgIcon::Error, kTransferIoErrorKey);
        // The space is checked before the announcement, so that a refused
        // download leaves no announced file behind.
        if (!FitsFreeSpace(known, job.total())) return fail(MsgIcon::Warning, kNoSpaceKey);
        const std::string info =
            "len:" + std::to_string(job.total()) + ";type:" + job.kind + ";name:" + job.fileName + ";";
        std::uint8_t reply[3] = {};
        // The file_info answer must be exactly three bytes beginning with "OK".
        const int got = kv.SetValRead("file_info", info, reply);
        if (got != 3 || reply[0] != 'O' || reply[1] != 'K') return fail(MsgIcon::Error, kTransferIoErrorKey);
    }
    // prepare derives packetCount from the data just set and clears sent and cancel for this run.
    job.prepare();
    return JobEnding::finished();
}

void FileManager::afterTransfer(Session& s) {
    // A packet count of 0 marks a one-write download, which gets no pause here. Packet transfers
    // wait 2 s for chunks or 1 s for blocks before listing again.
    const bool oneWrite = download_->packetCount == 0;
    if (!oneWrite) ctx_.channel.clock().sleepMs(flavour_ == 2 && !kestrel_ ? kChunkEndPauseMs : kBlockEndPauseMs);
    // Only the list of the downloaded type is read again, then the space, and a success notice
    // follows.
    switch (inputs.type) {
    case FileType::Image: listImages(s); break;
    case FileType::Template: listTemplates(s); break;
    case FileType::AutoTemplate: listAuto(s); break;
    }
    GetSpace(s.kv());
    notice(MsgIcon::Information, kDownloadSuccessKey);
}

}  // namespace zarvo
