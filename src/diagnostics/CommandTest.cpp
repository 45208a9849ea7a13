/*
 * Holds the command test window's logic: building the bytes of a page typed as text or as hex
 * pairs, converting pages between the two forms, loading a file into a page, and sending,
 * repeating and reading over the printer channel. For a DPL printer Open reads the current
 * control-character set, which then replaces placeholders when a page is built and is changed by
 * SwitchControlSet. dpl_ and set_ are read and written under mutex_. Received data and tips go to
 * view_ when one is set, errors to ctx_'s message boxes.
 */
#include "diagnostics/CommandTest.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "catalogue/ModelLists.h"
#include "context/AppContext.h"
#include "core/CodePage.h"
#include "core/TextFiles.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueNames.h"
#include "protocol/KeyValueProtocol.h"
#include "protocol/ProtocolFlavour.h"

namespace zarvo {

namespace {

// The setting that names a DPL printer's current control-character set.
constexpr std::string_view kControlCodes = "control_codes";
// The four bytes between the start character and the letter of a set switch.
constexpr std::string_view kSwitchBody = "KcCC";
// Longest wait of a repeat without looking whether it was stopped.
constexpr int kStopCheckMs = 50;
// Wait in ms after a single send before its read; a repeat waits kRepeatReadDelayMs instead.
constexpr int kSendReadDelayMs = 1000;
constexpr int kRepeatReadDelayMs = 100;
// ReadData passes these to ChannelReadFull as the pause between tries and the number of tries.
constexpr int kReadPauseMs = 100;
constexpr int kReadTries = 2;
// The UTF-8 byte order mark, dropped by BytesToText only when what follows it is valid UTF-8.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Takes char32_t so HexCharacterAllowed can check characters typed in an editor.
bool isHexDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Expects a hex digit: HexPageBytes checks every token with isHexDigit first. Both 'b' and 'B'
// give 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

// Every line break (CR LF, a lone CR or LF) as `to`.
std::string normaliseLineBreaks(std::string_view text, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // CR LF counts as one break: the LF is skipped, so "a\r\nb" and "a\nb" both give a,
            // `to`, b.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += to;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The number of a field's text; nullopt for no number, INT_MAX for digits too many for one.
std::optional<long long> fieldValue(std::string_view text) {
    const std::string_view t = trimView(text);
    // When parseInteger gives nothing but the text is all digits, as for a twenty-digit number,
    // the value is INT_MAX; a sign or any other character gives nullopt.
    if (auto n = parseInteger(t)) return n;
    if (!t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return INT_MAX;
    return std::nullopt;
}

// No number counts as 0, a value below low becomes lowValue and one above high becomes high. With
// low 1, lowValue 1, high 64: "" gives 1, "500" gives 64, "-3" gives 1.
std::string fieldRule(std::string_view text, long long low, long long lowValue, long long high) {
    long long v = fieldValue(text).value_or(0);
    // Caps the value at INT_MAX before the range checks, so the result always fits the int
    // FieldNumber later reads.
    v = std::min<long long>(v, INT_MAX);
    if (v < low) v = lowValue;
    if (v > high) v = high;
    return std::to_string(v);
}

std::string systemReason(const std::filesystem::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

}  // namespace

// ---- control characters --------------------------------------------------------------

const std::array<ControlCodeSet, 3>& ControlCodeSets() {
    // Index 0 is the set SetSwitchBytes assumes when the current one is unknown; each set's
    // characters replace kControlPlaceholders by index.
    static const std::array<ControlCodeSet, 3> sets{{
        {"standard", "FormPrintTextLabel_lblStandard", "标准", {"\x01", "\x02", "\x0D", "\x1B", "^"}, 'S', '\x02'},
        {"alternate", "FormPrintTextLabel_lblAlternate", "替代", {"^", "~", "\x0D", "\x1B", "@"}, '1', '~'},
        {"alternate-2", "FormPrintTextLabel_lblAlternate2", "替代2", {"^", "~", "|", "\x1B", "@"}, '2', '~'},
    }};
    return sets;
}

const ControlCodeSet* FindControlCodeSet(std::string_view name) {
    for (const ControlCodeSet& set : ControlCodeSets())
        if (equalsIgnoreCase(trimView(name), set.name)) return &set;
    return nullptr;
}

std::string SetSwitchBytes(const ControlCodeSet* current, const ControlCodeSet& target) {
    // The bytes start with the start character of the set currently in force (the first set's when
    // none is known), then kSwitchBody and the target's letter: six bytes in all.
    const ControlCodeSet& from = current ? *current : ControlCodeSets()[0];
    std::string bytes(1, from.startCharacter);
    bytes += kSwitchBody;
    bytes += target.switchLetter;
    return bytes;
}

std::string ControlCharacterInsertion(std::size_t index, const ControlCodeSet& set, bool hexMode) {
    // An index past the placeholders gives an empty insertion; in hex mode the set's character is
    // inserted as its hex pairs instead of the placeholder.
    if (index >= kControlPlaceholders.size()) return {};
    return hexMode ? HexPairs(set.characters[index]) : std::string(kControlPlaceholders[index]);
}

// ---- pages ---------------------------------------------------------------------------------

PageBytes TextPageBytes(std::string_view page, const ControlCodeSet* set, int codePage) {
    // Line breaks first: a <CR> placeholder becomes a lone CR that must stay one.
    std::string text = normaliseLineBreaks(page, "\r\n");
    // Without a set, as BuildBytes gives for a non-DPL printer, placeholders stay as typed text.
    if (set)
        for (std::size_t i = 0; i < kControlPlaceholders.size(); ++i)
            text = replaceAll(std::move(text), kControlPlaceholders[i], set->characters[i]);
    // Converted from UTF-8 to the code page last; the error text stays empty because a text page
    // cannot fail.
    return {true, Utf8ToCodePage(text, codePage), {}};
}

PageBytes HexPageBytes(std::string_view page, const ControlCodeSet* set) {
    // Strips 0x prefixes, so "0x1B,0x41" reads as 1B 41; tabs, commas and line breaks then count
    // as blanks.
    std::string text = replaceAll(replaceAll(std::string(page), "0x", ""), "0X", "");
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\t' || c == ',') c = ' ';
    // Placeholders become their pairs with blanks around them, before the
    // trim, so that one at either end leaves no empty token behind.
    if (set)
        for (std::size_t i = 0; i < kControlPlaceholders.size(); ++i)
            text = replaceAll(std::move(text), kControlPlaceholders[i], " " + HexPairs(set->characters[i]));
    const std::vector<std::string> parts = SplitText(trim(text), ' ');
    PageBytes out{true, {}, {}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& token = parts[i];
        // Empty parts (runs of blanks) are skipped; an empty last part, which
        // only an empty page has, is a bad token.
        if (token.empty() && i + 1 < parts.size()) continue;
        // A token is one or two hex digits: "1B 4" gives the bytes 0x1B and 0x04, while "1B4"
        // fails.
        const bool good = !token.empty() && token.size() <= 2 &&
                          std::all_of(token.begin(), token.end(), [](char c) { return isHexDigit(c); });
        // The error carries the token's index among the split parts, blank runs included, and the
        // token itself: part 3 "ZZ" gives Command Error!3|ZZ.
        if (!good) return {false, {}, "Command Error!" + std::to_string(i) + "|" + token};
        int value = 0;
        for (char c : token) value = value * 16 + hexValue(c);
        out.bytes += static_cast<char>(value);
    }
    return out;
}

std::string HexPairs(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        // Each byte becomes two upper-case digits and a blank, so a byte of value 27 gives "1B ";
        // the trailing blank is kept.
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

std::string TextPageToHex(std::string_view page, int codePage) {
    // Goes through TextPageBytes without a set, so line breaks come out as 0D 0A and placeholders
    // as their typed characters.
    return HexPairs(TextPageBytes(page, nullptr, codePage).bytes);
}

PageBytes HexPageToText(std::string_view page, int codePage) {
    // A blank page gives an empty text instead of the bad-token error HexPageBytes returns for an
    // empty page.
    if (trimView(page).empty()) return {true, {}, {}};
    PageBytes r = HexPageBytes(page, nullptr);
    if (!r.ok) return r;
    // The editor keeps its own line breaks; CR LF is what a text page sends.
    return {true, normaliseLineBreaks(CodePageToUtf8(r.bytes, codePage), "\n"), {}};
}

std::string BytesToText(std::string_view bytes, int codePage) {
    // The mark is dropped only when the rest is valid UTF-8; otherwise the whole file, mark
    // included, is read in the language's code page.
    if (bytes.starts_with(kUtf8Bom) && IsValidUtf8(bytes.substr(kUtf8Bom.size()))) bytes.remove_prefix(kUtf8Bom.size());
    const std::string text = IsValidUtf8(bytes) ? std::string(bytes) : CodePageToUtf8(bytes, codePage);
    return normaliseLineBreaks(text, "\n");
}

// Filters for typed characters: hex mode accepts hex digits and blanks, number fields only 0 to 9.
bool HexCharacterAllowed(char32_t c) { return isHexDigit(c) || c == ' '; }
bool DigitCharacterAllowed(char32_t c) { return c >= '0' && c <= '9'; }

std::string IntervalFieldRule(std::string_view text) {
    // An interval below kMinRepeatIntervalMs is raised to it; large ones are only capped at
    // INT_MAX.
    return fieldRule(text, kMinRepeatIntervalMs, kMinRepeatIntervalMs, INT_MAX);
}

std::string ReadLengthFieldRule(std::string_view text) { return fieldRule(text, 1, 1, kMaxReadLength); }

// Reads a field already ruled; the clamp keeps any value within int and no number gives 0.
int FieldNumber(std::string_view ruledText) {
    return static_cast<int>(std::clamp<long long>(fieldValue(ruledText).value_or(0), INT_MIN, INT_MAX));
}

std::string RepeatCountText(int count, const std::string& timesText) {
    const std::string number = std::to_string(count);
    // The count goes where {0} stands in the language text, so 5 and "{0} times" give "5 times"; a
    // text without {0} follows the number directly.
    if (timesText.find("{0}") != std::string::npos) return replaceAll(timesText, "{0}", number);
    return number + timesText;
}

std::string CommandTestRecreateModel(std::string_view mapModel) {
    const std::string model(mapModel);
    // The first list or single name that holds the model, checked in this order, decides; no match
    // gives kLibraryModel.
    if (InNameList(model, lists::kCmdTestRecreateListA)) return lists::kCmdTestRecreateAsListA;
    if (InNameList(model, lists::kCmdTestRecreateListB)) return lists::kCmdTestRecreateAsListB;
    if (model == lists::kCmdTestRecreateSingle1) return lists::kCmdTestRecreateAsSingle1;
    if (model == lists::kCmdTestRecreateSingle2) return lists::kCmdTestRecreateAsSingle2;
    return CommandTest::kLibraryModel;
}

// ---- the window's logic ---------------------------------------------------------------------

CommandTest::CommandTest(AppContext& ctx) : ctx_(ctx) {}

std::string CommandTest::text(const std::string& key) const { return ctx_.Text(key); }

// The code page follows the system language, for building text pages as for reading them back.
int CommandTest::codePage() const { return CodePageOfLanguage(ctx_.env.systemLanguageId); }

bool CommandTest::dplPrinter() const {
    // dpl_ and set_ are only touched under mutex_.
    std::lock_guard lock(mutex_);
    return dpl_;
}

const ControlCodeSet* CommandTest::controlSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

void CommandTest::setControlSet(const ControlCodeSet* set) {
    {
        std::lock_guard lock(mutex_);
        set_ = set;
    }
    // The view is told after the lock is released, so its showControlSet may call controlSet
    // without locking mutex_ a second time.
    if (view_) view_->showControlSet();
}

int CommandTest::openPort() {
    PrinterChannel& channel = ctx_.printerChannel;
    // On failure the reason is shown, the channel closed and the channel's code returned for
    // callers to pass on; kOk leaves the port open for the caller to close.
    const int r = channel.ChannelOpen(ctx_.globals.CurrentPort);
    if (OpenSucceeded(r)) return prt::kOk;
    ctx_.MsgError(channel.OpenFailureText(r));
    channel.ChannelClose();
    return r;
}

void CommandTest::Open() {
    PrinterChannel& channel = ctx_.printerChannel;
    AppGlobals& g = ctx_.globals;
    if (int r = channel.ChannelCreate(kLibraryModel); r != prt::kOk) {
        // Without a handle nothing below could reach the printer.
        ctx_.MsgError(ResultText(ctx_.channelMessages, "_Err_CreatePrinter", r));
        return;
    }
    // Only printers in the key/value list are queried; for others the channel is closed again and
    // no set is read.
    if (!InNameList(g.PrtBasName, lists::kCmdTestKeyValueList)) {
        channel.ChannelClose();
        return;
    }
    if (openPort() != prt::kOk) return;
    // The previous function may have left another printer's language and
    // flavour: the key/value traffic goes through the TSPL channel just
    // opened, and the flavour is read from this printer.
    g.ChannelLanguage = kLangTspl;
    ChannelTransport openChannel(channel, ChannelTransport::Route::OpenTsplChannel);
    KeyValueProtocol kv(ctx_.keyValue, openChannel);
    g.ProtocolFlavour =
        ChooseProtocolFlavour(kv, g.PrtDefName, {lists::kVersionQueryList, lists::kKeyFlavourList}, g.ProtocolFlavour);
    // Only a flavour 1 printer is asked for its language; when it says dpl its current set is
    // read, and a value naming no known set leaves set_ null.
    if (g.ProtocolFlavour == 1 && equalsIgnoreCase(trim(kv.GetVal(kv::value::Ppl)), "dpl")) {
        {
            std::lock_guard lock(mutex_);
            dpl_ = true;
        }
        const std::string codes = trim(kv.GetVal(kControlCodes));
        // An empty value is shown as a read error and leaves the set as it was.
        if (codes.empty()) ctx_.MsgError(text("_Err_ReadData"));
        else setControlSet(FindControlCodeSet(codes));
    }
    channel.ChannelClose();
}

bool CommandTest::SwitchControlSet(const ControlCodeSet& target) {
    PrinterChannel& channel = ctx_.printerChannel;
    if (openPort() != prt::kOk) return false;
    // On a write failure the channel is closed and the window keeps the old set.
    if (int r = channel.ChannelWrite(SetSwitchBytes(controlSet(), target)); r != prt::kOk) {
        channel.ChannelClose();
        ctx_.MsgError(ResultText(ctx_.channelMessages, "_Err_WriteData", r));
        return false;
    }
    // The new set is recorded before the reset so later pages use it; the reset then goes over the
    // TSPL route of the still open channel.
    setControlSet(&target);
    ctx_.MsgInfo(text("SendOkTip") + "\r\n" + text("msgSRP"));
    ChannelTransport openChannel(channel, ChannelTransport::Route::OpenTsplChannel);
    KeyValueProtocol kv(ctx_.keyValue, openChannel);
    kv.DoCmd(kv::action::ResetPrinter);
    channel.ChannelClose();
    return true;
}

std::optional<std::string> CommandTest::Insertion(std::size_t index, bool hexMode) {
    const ControlCodeSet* set = controlSet();
    // Without a known set nothing is inserted and an error is shown with the channel's last
    // result.
    if (!set) {
        ctx_.MsgError("请选择控制字符:" + std::to_string(ctx_.printerChannel.lastResult));
        return std::nullopt;
    }
    return ControlCharacterInsertion(index, *set, hexMode);
}

std::optional<std::string> CommandTest::BuildBytes(std::string_view page, bool hexMode) {
    // Placeholders are only replaced for a DPL printer; for others they go out as typed.
    const ControlCodeSet* set = dplPrinter() ? controlSet() : nullptr;
    PageBytes built = hexMode ? HexPageBytes(page, set) : TextPageBytes(page, set, codePage());
    if (built.ok) return std::move(built.bytes);
    ctx_.MsgError(built.error);
    return std::nullopt;
}

std::optional<std::string> CommandTest::ConvertPage(std::string_view page, bool toHex) {
    // A DPL page holds placeholders that have no bytes of their own.
    if (dplPrinter()) return std::string();
    if (toHex) return TextPageToHex(page, codePage());
    PageBytes converted = HexPageToText(page, codePage());
    if (converted.ok) return std::move(converted.bytes);
    ctx_.MsgError(converted.error);
    return std::nullopt;
}

std::optional<std::string> CommandTest::LoadFile(const std::filesystem::path& path, bool hexMode) {
    std::error_code ec;
    // The size is checked before opening, so a file over the limit is refused without being read.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        ctx_.MsgError(path.string() + ": " + ec.message());
        return std::nullopt;
    }
    if (size > kMaxLoadFileBytes) {
        ctx_.MsgError(replaceAll(text("FormCommandTest_msgFileTooLarge"), "{0}", path.string()));
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ctx_.MsgError(systemReason(path, errno));
        return std::nullopt;
    }
    // Never more than the limit, whatever the file grew to since.
    std::string bytes(static_cast<std::size_t>(kMaxLoadFileBytes) + 1, '\0');
    std::size_t got = 0;
    // Reads until end of file or one byte past the limit, so a file that grew past
    // kMaxLoadFileBytes since the size check is still refused below.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            ctx_.MsgError(systemReason(path, error));
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > kMaxLoadFileBytes) {
        ctx_.MsgError(replaceAll(text("FormCommandTest_msgFileTooLarge"), "{0}", path.string()));
        return std::nullopt;
    }
    bytes.resize(got);
    // Hex mode shows the raw bytes as pairs; text mode drops a valid UTF-8 mark and decodes.
    return hexMode ? HexPairs(bytes) : BytesToText(bytes, codePage());
}

void CommandTest::readOnce(int readLength, bool reportNothing) {
    std::array<std::uint8_t, kMaxReadLength> buffer{};
    // The length is clamped to 1..kMaxReadLength so it fits the buffer; got is clamped too, should
    // the channel report more than asked.
    const auto wanted = static_cast<std::size_t>(std::clamp(readLength, 1, kMaxReadLength));
    std::size_t got = 0;
    const int r = ctx_.printerChannel.ChannelRead(buffer.data(), wanted, &got);
    got = std::min(got, wanted);
    if (got > 0) {
        if (view_) view_->appendReceived(HexPairs({reinterpret_cast<const char*>(buffer.data()), got}));
    } else if (reportNothing) {
        ctx_.MsgError(r == prt::kOk ? text("_Err_ReadData") : ResultText(ctx_.channelMessages, "_Err_ReadData", r));
    }
}

// An open or write failure returns failed with the channel's code and an empty key, having already
// been shown; the read comes only after kSendReadDelayMs.
JobEnding CommandTest::SendOnce(const std::string& bytes, bool andRead, int readLength) {
    PrinterChannel& channel = ctx_.printerChannel;
    if (int r = openPort(); r != prt::kOk) return JobEnding::failed({}, r);
    if (int r = channel.ChannelWrite(bytes); r != prt::kOk) {
        channel.ChannelClose();
        ctx_.MsgError(ResultText(ctx_.channelMessages, "_Err_WriteData", r));
        return JobEnding::failed({}, r);
    }
    ctx_.MsgInfo(text("SendTip"));
    if (view_) view_->showSendTip();
    if (andRead) {
        ctx_.clock.sleepMs(kSendReadDelayMs);
        readOnce(readLength, true);
    }
    channel.ChannelClose();
    return JobEnding::finished();
}

JobEnding CommandTest::Repeat(const std::string& bytes, int intervalMs, bool andRead, int readLength,
                              const std::function<bool()>& stop) {
    PrinterChannel& channel = ctx_.printerChannel;
    // The count starts at 0 for each repeat, even one whose port fails to open.
    repeatCount_ = 0;
    if (int r = openPort(); r != prt::kOk) return JobEnding::failed({}, r);
    // The wait before each write, looking now and then whether to stop.
    auto waitFor = [&](int ms) {
        // Sleeps in slices of at most kStopCheckMs, so a stop is seen within one slice; 120 ms
        // sleeps 50, 50, 20. Gives false once stop is true, which ends the loop.
        while (ms > 0 && !stop()) {
            const int slice = std::min(ms, kStopCheckMs);
            ctx_.clock.sleepMs(slice);
            ms -= slice;
        }
        return !stop();
    };
    // The first write also waits one interval; intervals below kMinRepeatIntervalMs are raised to
    // it.
    while (waitFor(std::max(intervalMs, kMinRepeatIntervalMs))) {
        if (const int r = channel.ChannelWrite(bytes); r != prt::kOk) {
            if (stop()) break;  // refused because the repeat was stopped: no failure
            channel.ChannelClose();
            // A write failure while not stopping ends the repeat as failed; ShowFailure shows it
            // under _Err_WriteData.
            return JobEnding::failed("_Err_WriteData", r);
        }
        ++repeatCount_;
        if (andRead) {
            ctx_.clock.sleepMs(kRepeatReadDelayMs);
            readOnce(readLength, false);
        }
    }
    channel.ChannelClose();
    // A repeat runs until stopped, so it ends as cancelled, not finished.
    return JobEnding::cancelled();
}

JobEnding CommandTest::ReadData(int readLength) {
    PrinterChannel& channel = ctx_.printerChannel;
    if (int r = openPort(); r != prt::kOk) return JobEnding::failed({}, r);
    std::array<std::uint8_t, kMaxReadLength> buffer{};
    const auto wanted = static_cast<std::size_t>(std::clamp(readLength, 1, kMaxReadLength));
    std::size_t got = 0;
    channel.ChannelReadFull(buffer.data(), wanted, &got, kReadPauseMs, kReadTries);
    got = std::min(got, wanted);
    // Whatever arrives within ChannelReadFull's tries is shown; an empty read shows no message,
    // unlike SendOnce.
    if (got > 0 && view_) view_->appendReceived(HexPairs({reinterpret_cast<const char*>(buffer.data()), got}));
    channel.ChannelClose();
    return JobEnding::finished();
}

void CommandTest::Close() { ctx_.printerChannel.ChannelClose(); }

void CommandTest::ShowFailure(const JobEnding& ending) {
    // Only failures carrying a message key are shown here; open and single-send failures have an
    // empty key because they were shown when they happened.
    if (ending.outcome != JobOutcome::Failed || ending.messageKey.empty()) return;
    ctx_.MsgError(ResultText(text(ending.messageKey), ending.code));
}

}  // namespace zarvo
