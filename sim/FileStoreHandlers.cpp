/*
 * Recognises the file-store commands of four command dialects in the simulated printer's input and
 * keeps what they send in its FileStore. handle sends the key/value head, or a prefix of it, to
 * keyValue and otherwise picks the TSPL, DPL or ZPL parser by the profile's "ppl" setting; each
 * parser answers NeedMore for a prefix that may still become its command, an empty Match to let
 * other handlers try, or Handled with the count of bytes it used. Transfers spanning many reads
 * claim the input: a match sets block_ or payload_, and takeClaimed is then fed the following
 * bytes until it reports done. chunk_ lasts between separate chunk commands after a setval
 * file_info announcement, and label_ gathers size, position and picture name from TSPL or DPL
 * lines until a print command draws it.
 */
#include "sim/FileStoreHandlers.h"
#include "sim/WireBytes.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zarvo::sim {

namespace {

using Outcome = CommandHandler::Outcome;
using Match = CommandHandler::Match;

// The wire forms, written out here on their own so that the simulator checks
// the host's bytes instead of sharing its constants.
const std::string kHead("\x1B\x1C\x26\x20\x56\x31\x20", 7);
const std::string kDoFile = "do \"file\"\r\n";
const std::string kBlockMarker("\xDD\xCC\xBB\xAA", 4);
constexpr std::size_t kBlockData = 1024;
// A block packet is the 4-byte marker, a 4-byte packet number, a 2-byte data length, 1024 data
// bytes and a 2-byte sum: 4 + 4 + 2 + 1024 + 2 = 1036.
constexpr std::size_t kBlockPacket = kBlockData + 12;
// Chunk header: the 7-byte head, the 11-byte do "file" line, then offset, length and CRC of 4
// bytes each, 7 + 11 + 12 = 30.
constexpr std::size_t kChunkHeader = 30;
constexpr std::size_t kMaxChunk = 1024 * 1024;
// A language command waiting for its end is given up past this size.
constexpr std::size_t kMaxLanguageCommand = 1024 * 1024;

std::optional<long long> number(std::string_view s) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The chunk CRC, kept here on its own: reflected CRC-32, started at 0,
// finished with XOR FFFFFFFF.
std::uint32_t chunkCrc(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// A double-quoted field at pos; pos moves past it.
std::optional<std::string> quotedAt(std::string_view s, std::size_t& pos) {
    // No escapes: the field ends at the next quote, and on failure pos is left where it was.
    if (pos >= s.size() || s[pos] != '"') return std::nullopt;
    const auto end = s.find('"', pos + 1);
    if (end == std::string_view::npos) return std::nullopt;
    std::string out(s.substr(pos + 1, end - pos - 1));
    pos = end + 1;
    return out;
}

// The quoted fields of a text command's rest ("a" "b" "c").
std::vector<std::string> quotedFields(std::string_view rest) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    // Spaces between fields are skipped and the first other character ends the list, so "a" x "b"
    // gives only "a"; callers then check the count.
    while (pos < rest.size()) {
        if (rest[pos] == ' ') {
            ++pos;
            continue;
        }
        auto q = quotedAt(rest, pos);
        if (!q) break;
        out.push_back(*q);
    }
    return out;
}

// A name starting with 'R', as with the "R_" prefix, goes to RAM (0); any other name, the empty
// one included, goes to flash (1).
int areaOf(std::string_view name) { return !name.empty() && name.front() == 'R' ? 0 : 1; }

std::size_t capacityOf(const PrinterProfile& p, int area) { return area == 0 ? p.ramCapacity : p.flashCapacity; }

std::size_t freeOf(SimulatedPrinter& printer, int area) {
    if (printer.faults().memoryFull) return 0;
    const std::size_t cap = capacityOf(printer.profile(), area), used = printer.files().used(area);
    // A used size above the capacity gives 0 instead of wrapping: capacity 1000 with 1200 used
    // leaves 0.
    return used >= cap ? 0 : cap - used;
}

// An answer that the acknowledgement faults may delay.
void answerAck(SimulatedPrinter& printer, const std::string& ack) {
    // The silent fault drops the acknowledgement; ackDelayMs moves it later through sendLater,
    // otherwise it is answered at once.
    const FaultPlan& f = printer.faults();
    if (f.silent) return;
    if (f.ackDelayMs > 0) printer.sendLater(ack, f.ackDelayMs);
    else printer.reply(ack);
}

void answerAnnouncement(SimulatedPrinter& printer, const std::string& ok) {
    const std::string& a = printer.faults().announceReply;
    if (a == "none") return;
    // The "o" fault answers "O" in place of the given answer, refusals included; "none" sends
    // nothing.
    printer.reply(a == "o" ? std::string("O") : ok);
}

struct DplCodes {
    char stx, cr, soh;
};
DplCodes dplCodes(const PrinterProfile& p) {
    const std::string set = setting(p, "control_codes");
    if (set == "alternate") return {'~', '\r', '^'};
    if (set == "alternate-2") return {'~', '|', '^'};
    return {'\x02', '\r', '\x01'};
}

// Where a CR LF line ends: the position of the CR before the input's first
// LF; npos when there is no LF or no CR before it.
std::size_t lineEnd(std::string_view input) {
    // Only CR LF counts: for "AB" CR LF it gives 2, while for "AB" LF followed later by a CR LF it
    // gives npos.
    const auto lf = input.find('\n');
    if (lf == std::string_view::npos || lf == 0 || input[lf - 1] != '\r') return std::string_view::npos;
    return lf - 1;
}

std::optional<int> digits(std::string_view s) {
    // Six digits at most keep the value inside int; signs, spaces and an empty text are refused,
    // leading zeros are not.
    if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<int>(*number(s));
}

}  // namespace

// ---- dispatch --------------------------------------------------------------------------------------

CommandHandler::Match FileStoreHandler::handle(SimulatedPrinter& printer, std::string_view input) {
    // A partial head also goes to keyValue, which returns an empty match until all seven bytes are
    // there, so the dialect parsers below never take it.
    if (startsWith(input, kHead) || couldBecome(input, kHead)) return keyValue(printer, input);
    const std::string ppl = setting(printer.profile(), "ppl");
    if (ppl == "tsc") return tspl(printer, input);
    if (ppl == "dpl") return dpl(printer, input);
    if (ppl == "zpl") return zpl(printer, input);
    return {};
}

// ---- key/value -----------------------------------------------------------------------------------

CommandHandler::Match FileStoreHandler::keyValue(SimulatedPrinter& printer, std::string_view input) {
    if (input.size() < kHead.size()) return {};
    const std::string_view rest = input.substr(kHead.size());
    if (startsWith(rest, kDoFile) || couldBecome(rest, kDoFile)) return chunk(printer, input);
    const auto end = input.find("\r\n");
    if (end == std::string_view::npos) return {};  // the key/value handler waits for the line
    const std::string_view line = input.substr(kHead.size(), end - kHead.size());
    const Match handled{Outcome::Handled, end + 2};
    PrinterProfile& profile = printer.profile();
    FileStore& store = printer.files();
    const FaultPlan& faults = printer.faults();

    if (startsWith(line, "getval ")) {
        const auto fields = quotedFields(line.substr(7));
        if (fields.size() != 1) return {};
        const std::string& name = fields[0];
        auto answer = [&](const std::string& text) { printer.reply(text + profile.textReplyTail); };
        auto capacity = [&](std::size_t value) {
            printer.noteCommand("getval " + name);
            // The command is noted even when the "none" fault leaves it unanswered; "junk" answers
            // "n/a".
            if (faults.capacityAnswers == "none") return;
            answer(faults.capacityAnswers == "junk" ? std::string("n/a") : std::to_string(value));
        };
        if (name == "bitmaps" || name == "labels" || name == "autoform" || name == "fonts") {
            printer.noteCommand("getval " + name);
            std::string list;
            // Names are joined by commas in storage order; an empty store gives an empty answer.
            for (const std::string& n : store.names(name)) list += (list.empty() ? "" : ",") + n;
            answer(list);
            // The template list comes with a second piece, read on its own.
            if (name == "labels") {
                printer.queueReply(std::string());
                printer.reply(std::string(1, '\0'));
            }
            return handled;
        }
        if (name == "use_capacity") return capacity(store.used(1)), handled;
        if (name == "remain_capacity") return capacity(freeOf(printer, 1)), handled;
        if (name == "use_capacity_ram") return capacity(store.used(0)), handled;
        if (name == "remain_capacity_ram") return capacity(freeOf(printer, 0)), handled;
        // used_capacity counts both areas, while free_capacity, like remain_capacity, reports only
        // flash.
        if (name == "used_capacity") return capacity(store.used(0) + store.used(1)), handled;
        if (name == "free_capacity") return capacity(freeOf(printer, 1)), handled;
        if (name == "pack_length" && faults.packLength) {
            printer.noteCommand("getval " + name);
            // ApplyFileStoreFault keeps only "none" or a number from 0 to FFFFFFFF, so this parse
            // succeeds; the answer is 4 little-endian bytes without the text tail.
            if (*faults.packLength != "none")
                printer.reply(leBytes(static_cast<std::uint32_t>(*number(*faults.packLength)), 4));
            return handled;
        }
        // Defaults only when the profile has no such setting; otherwise the empty match leaves it
        // to another handler.
        if ((name == "dpi" || name == "autoform_switch") && !profile.settings.count(name)) {
            printer.noteCommand("getval " + name);
            answer(name == "dpi" ? "203" : "off");
            return handled;
        }
        return {};
    }
    if (startsWith(line, "setval ")) {
        const auto fields = quotedFields(line.substr(7));
        // Only setval "file_info" belongs here; other setval lines go to other handlers.
        if (fields.size() != 2 || fields[0] != "file_info") return {};
        printer.noteCommand("setval file_info=" + fields[1]);
        // len:N;type:T;name:X;
        std::string kind, name;
        std::optional<long long> length;
        std::string_view info = fields[1];
        // For "len:2048;type:bitmaps;name:logo;" this yields length 2048, kind bitmaps and name
        // logo; parts without a colon and unknown keys are skipped, and a repeated key keeps its
        // last value.
        while (!info.empty()) {
            const auto semi = info.find(';');
            const std::string_view part = info.substr(0, semi);
            const auto colon = part.find(':');
            if (colon != std::string_view::npos) {
                const std::string_view key = part.substr(0, colon), value = part.substr(colon + 1);
                if (key == "len") length = number(value);
                else if (key == "type") kind = value;
                else if (key == "name") name = value;
            }
            if (semi == std::string_view::npos) break;
            info.remove_prefix(semi + 1);
        }
        // Any announcement, even one refused below, ends an unfinished chunk transfer.
        chunk_.reset();
        // Refused when the length is missing, not a number, zero or negative, when type or name is
        // empty, or when the length exceeds free flash: with 1000 bytes free, len:1001 gets NG.
        if (!length || *length <= 0 || kind.empty() || name.empty() ||
            static_cast<std::size_t>(*length) > freeOf(printer, 1)) {
            answerAnnouncement(printer, std::string("NG\0", 3));
            return handled;
        }
        // The announcement already replaces any older file with an empty one.
        StoredFile& file =
            store.create(kind, name, 1, kind == "bitmaps" ? StoredFormat::MonoBmpFile : StoredFormat::Other);
        file.expected = static_cast<std::size_t>(*length);
        chunk_ = ChunkTarget{kind, name, file.expected};
        answerAnnouncement(printer, std::string("OK\0", 3));
        return handled;
    }
    if (!startsWith(line, "do ")) return {};
    const auto fields = quotedFields(line.substr(3));
    if (fields.size() != 3) return {};
    const std::string &action = fields[0], &kind = fields[1], &name = fields[2];
    if (action != "download" && action != "print" && action != "delete") return {};
    printer.noteAction(ReceivedAction{action, {kind, name}, {}});
    if (action == "download") {
        answerAnnouncement(printer, "OK");
        // With the "o" or "none" fault the download is not started, so the following blocks are
        // not claimed.
        if (printer.faults().announceReply != "ok") return handled;
        block_ = BlockTarget{kind, name, areaOf(name), 0};
        // UntilDone: the following input goes to takeClaimed until it reports done.
        return {Outcome::Handled, end + 2, Claim::UntilDone, 0};
    }
    if (action == "delete") {
        store.remove(kind, name);
        printer.reply("OK");
        return handled;
    }
    const StoredFile* file = store.find(kind, name);
    // No answer is sent; a missing file is still recorded as a printed label, marked "(not
    // stored)" and without a picture.
    store.print(kind + " " + name + (file ? "" : " (not stored)"), file ? FileStore::render(*file) : std::nullopt);
    return handled;
}

CommandHandler::ClaimStep FileStoreHandler::takeClaimed(SimulatedPrinter& printer, std::string_view bytes) {
    // A language download in progress takes the bytes before any block transfer.
    if (payload_) return takePayload(printer, bytes);
    if (!block_) return {0, true};
    // Only as many marker bytes as have arrived are compared, so a partial marker waits; other
    // bytes end the transfer and are left for the other handlers.
    const std::size_t compared = std::min(bytes.size(), kBlockMarker.size());
    if (bytes.substr(0, compared) != std::string_view(kBlockMarker).substr(0, compared)) {
        finishBlock(printer);
        return {0, true};
    }
    // A packet is taken only when all 1036 bytes are there, whatever its length field says.
    if (bytes.size() < kBlockPacket) return {0, false};
    const std::string_view packet = bytes.substr(0, kBlockPacket);
    const std::uint32_t number = le(packet, 4, 4);
    const std::size_t n = le(packet, 8, 2);
    const FaultPlan& f = printer.faults();
    std::uint16_t status = 0;
    // Checks in order: a length above 1024 gives 2, a wrong sum 1, a packet number other than the
    // expected one 3, and data beyond the area's free space 4.
    if (n > kBlockData) {
        status = 2;
    } else {
        std::uint32_t sum = 0;
        // The sum covers marker, number, length and the n counted data bytes, 10 + n in all (15
        // bytes for n = 5), and is compared in 16 bits with the two bytes at 1034.
        for (std::size_t i = 0; i < 10 + n; ++i) sum += static_cast<std::uint8_t>(packet[i]);
        if (static_cast<std::uint16_t>(sum) != le(packet, 10 + kBlockData, 2)) status = 1;
        else if (number != block_->next) status = 3;
        else if (n > freeOf(printer, block_->area)) status = 4;
    }
    // A set ackStatus replaces even a good packet's status, so the packet is then rejected and not
    // stored.
    if (f.ackStatus != 0) status = static_cast<std::uint16_t>(f.ackStatus);
    answerAck(printer, PacketAck(packet, status, f.ackWrongNumber, f.ackWrongSum));
    if (status != 0) {
        printer.noteCommand("block " + std::to_string(number) + " rejected");
        // A rejected packet is consumed but the claim stays, so the host can send it again.
        return {kBlockPacket, false};
    }
    FileStore& store = printer.files();
    StoredFile* file = store.find(block_->kind, block_->name);
    // The first packet creates a fresh file over any older one; a file removed during the transfer
    // is created again.
    if (!file || block_->next == 0) {
        const StoredFormat format = block_->kind == "bitmaps" ? StoredFormat::PrinterBitmap : StoredFormat::Other;
        file = &store.create(block_->kind, block_->name, block_->area, format);
    }
    file->bytes.append(packet.substr(10, n));
    ++block_->next;
    printer.noteCommand("block " + std::to_string(number) + " n=" + std::to_string(n));
    // A packet with fewer than 1024 data bytes is the last: 2500 bytes come as 1024, 1024 and 452.
    // A file of exactly 2048 bytes stays open until an empty packet or bytes without the marker
    // arrive, or the claim is abandoned.
    if (n < kBlockData) {
        finishBlock(printer);
        return {kBlockPacket, true};
    }
    return {kBlockPacket, false};
}

void FileStoreHandler::finishBlock(SimulatedPrinter& printer) {
    if (!block_) return;
    // Writes out what is stored even when the transfer stopped short.
    if (const StoredFile* file = printer.files().find(block_->kind, block_->name)) printer.files().completed(*file);
    block_.reset();
}

void FileStoreHandler::claimAbandoned(SimulatedPrinter& printer) {
    // A language download cut off is dropped unstored, while a block transfer keeps the packets it
    // took.
    if (payload_) printer.noteCommand("download cut off: " + payload_->name);
    payload_.reset();
    finishBlock(printer);
}

CommandHandler::ClaimStep FileStoreHandler::takePayload(SimulatedPrinter& printer, std::string_view bytes) {
    Payload& p = *payload_;
    std::size_t taken = bytes.size();
    if (p.form == Payload::Form::TsplTemplate) {
        // Up to and including CR LF EOP CR LF; a file that runs past the
        // printer's limit is given up at the same byte however it arrives.
        static const std::string kEnd = "\r\nEOP\r\n";
        const std::size_t limit = kMaxLanguageCommand + kEnd.size();
        const std::size_t before = p.bytes.size();
        p.bytes.append(bytes.substr(0, limit - before));
        // The search starts kEnd.size() bytes before the new ones, so a marker split across reads
        // is found; bytes after it are left unclaimed, and the marker is not stored.
        const auto end = p.bytes.find(kEnd, before >= kEnd.size() ? before - kEnd.size() : 0);
        if (end == std::string::npos) {
            const std::size_t appended = p.bytes.size() - before;
            // At the limit the download is dropped and the claim released; the bytes taken so far
            // are lost.
            if (p.bytes.size() < limit) return {appended, false};
            printer.noteCommand("download too long: " + p.name);
            payload_.reset();
            return {appended, true};
        }
        taken = end + kEnd.size() - before;
        p.bytes.resize(end);
        storePayload(printer);
        return {taken, true};
    }
    if (p.form == Payload::Form::Dpl && p.expected == 0) {
        // The bitmap file's size from its header.
        const std::size_t need = 6 - std::min<std::size_t>(6, p.bytes.size());
        const std::size_t head = std::min(need, bytes.size());
        p.bytes.append(bytes.substr(0, head));
        bytes.remove_prefix(head);
        if (p.bytes.size() < 6) return {head, false};
        // Bytes 2 to 5 of the bitmap file's start give its total size little-endian: 3E 01 00 00
        // means 318 bytes.
        p.expected = le(p.bytes, 2, 4);
        // A size under 62 or over 1 MiB is refused: the six bytes are reported as unknown and the
        // rest goes to other handlers.
        if (p.expected < 62 || p.expected > kMaxLanguageCommand) {
            printer.noteUnknown(p.bytes);
            payload_.reset();
            return {head, true};
        }
        const std::size_t more = std::min(bytes.size(), p.expected - p.bytes.size());
        p.bytes.append(bytes.substr(0, more));
        taken = head + more;
    } else {
        const std::size_t more = std::min(bytes.size(), p.expected - p.bytes.size());
        p.bytes.append(bytes.substr(0, more));
        taken = more;
    }
    if (p.bytes.size() < p.expected) return {taken, false};
    storePayload(printer);
    return {taken, true};
}

void FileStoreHandler::storePayload(SimulatedPrinter& printer) {
    Payload p = std::move(*payload_);
    payload_.reset();
    FileStore& store = printer.files();
    switch (p.form) {
    case Payload::Form::TsplImage:
    case Payload::Form::TsplTemplate: {
        const bool image = p.form == Payload::Form::TsplImage;
        // Each language store writes to flash (area 1), replacing a file of the same name, without
        // checking free memory.
        StoredFile& file = store.create("tspl", p.name, 1, image ? StoredFormat::TsplImage : StoredFormat::Other);
        file.bytes = std::move(p.bytes);
        printer.noteCommand("tspl download " + p.name + " " + std::to_string(file.bytes.size()));
        store.completed(file);
        break;
    }
    case Payload::Form::Dpl: {
        StoredFile& file = store.create("dpl", p.name, 1, StoredFormat::MonoBmpFile);
        file.bytes = std::move(p.bytes);
        printer.noteCommand("dpl download " + p.name + " " + std::to_string(file.bytes.size()));
        store.completed(file);
        break;
    }
    case Payload::Form::Zpl: {
        StoredFile& file = store.create("zpl", p.name, 1, StoredFormat::ZplGraphic);
        file.bytes = std::move(p.bytes);
        file.zplTotal = p.zplTotal;
        file.zplRow = p.zplRow;
        printer.noteCommand("zpl download " + p.name + " " + p.zplTotal);
        store.completed(file);
        break;
    }
    }
}

CommandHandler::Match FileStoreHandler::chunk(SimulatedPrinter& printer, std::string_view input) {
    const std::size_t headSize = kHead.size() + kDoFile.size();
    // Nothing is answered until the 30-byte header, then the whole chunk, is there.
    if (input.size() < kChunkHeader) return {Outcome::NeedMore, 0};
    const std::uint32_t offset = le(input, headSize, 4);
    const std::size_t n = le(input, headSize + 4, 4);
    const std::uint32_t crc = le(input, headSize + 8, 4);
    // An oversized chunk has only its header skipped and noted; the data behind it goes to the
    // other handlers.
    if (n > kMaxChunk) {
        printer.noteUnknown(input.substr(0, kChunkHeader));
        return {Outcome::Handled, kChunkHeader};
    }
    if (input.size() < kChunkHeader + n) return {Outcome::NeedMore, 0};
    const std::string_view data = input.substr(kChunkHeader, n);
    StoredFile* file = chunk_ ? printer.files().find(chunk_->kind, chunk_->name) : nullptr;
    std::uint8_t status = 0;
    // Status in order: 1 no announced file (or it was removed), 2 CRC mismatch, 3 offset other
    // than the bytes held or data past the announced length, 4 memory full. Announced 3000 with
    // 2048 held, offset 2048 and n 1024 gives 3.
    if (!file) status = 1;
    else if (chunkCrc(data) != crc) status = 2;
    else if (offset != file->bytes.size() || offset + n > chunk_->length) status = 3;
    else if (printer.faults().memoryFull) status = 4;
    if (printer.faults().ackStatus != 0) status = static_cast<std::uint8_t>(printer.faults().ackStatus);
    // Eight bytes: three fixed, the offset in four little-endian bytes, then the status at byte 7.
    std::string ack("\x1B\x1C\x26", 3);
    ack += leBytes(offset, 4);
    ack += static_cast<char>(status);
    answerAck(printer, ack);
    if (status != 0) {
        printer.noteCommand("chunk " + std::to_string(offset) + " rejected");
        return {Outcome::Handled, kChunkHeader + n};
    }
    file->bytes.append(data);
    printer.noteCommand("chunk " + std::to_string(offset) + " n=" + std::to_string(n));
    // Complete only at exactly the announced length; chunk_ is then cleared, so a further chunk
    // gets status 1.
    if (file->bytes.size() == chunk_->length) {
        printer.files().completed(*file);
        chunk_.reset();
    }
    return {Outcome::Handled, kChunkHeader + n};
}

// ---- TSPL ----------------------------------------------------------------------------------------

CommandHandler::Match FileStoreHandler::tspl(SimulatedPrinter& printer, std::string_view input) {
    FileStore& store = printer.files();
    static const std::string kDownload = "DOWNLOAD E,\"";
    // A prefix of the download command waits for more bytes.
    if (couldBecome(input, kDownload)) return {Outcome::NeedMore, 0};
    if (startsWith(input, kDownload)) {
        const auto quote = input.find('"', kDownload.size());
        // Each limit holds alike whether the bytes came at once or in pieces.
        if (quote == std::string_view::npos) return input.size() > 4096 ? Match{} : Match{Outcome::NeedMore, 0};
        if (quote > 4096) return {};
        const std::string name(input.substr(kDownload.size(), quote - kDownload.size()));
        const std::string_view after = input.substr(quote + 1);
        if (after.empty()) return {Outcome::NeedMore, 0};
        // Image form: DOWNLOAD E,"A.BMP",1200, is consumed through its last comma and the next
        // 1200 bytes are claimed raw.
        if (after[0] == ',') {
            const auto comma = after.find(',', 1);
            if (comma == std::string_view::npos) return after.size() > 12 ? Match{} : Match{Outcome::NeedMore, 0};
            if (comma > 12) return {};
            const auto size = digits(after.substr(1, comma - 1));
            // A size of 0, or one that is not 1 to 6 digits, is refused.
            if (!size || *size == 0) return {};
            payload_ = Payload{Payload::Form::TsplImage, name, static_cast<std::size_t>(*size), {}, {}, {}};
            return {Outcome::Handled, quote + 1 + comma + 1, Claim::Count, static_cast<std::size_t>(*size)};
        }
        // Template form: the name's closing quote and CR LF are consumed (quote + 3) and the body
        // is claimed up to CR LF EOP CR LF.
        if (startsWith(after, "\r\n") || couldBecome(after, "\r\n")) {
            if (after.size() < 2) return {Outcome::NeedMore, 0};
            payload_ = Payload{Payload::Form::TsplTemplate, name, 0, {}, {}, {}};
            return {Outcome::Handled, quote + 3, Claim::UntilDone, 0};
        }
        return {};
    }
    // The text commands end with CR LF at the line's first LF; anything else
    // goes to the other handlers, which end a line at its LF.
    const auto end = lineEnd(input);
    if (end == std::string_view::npos) return {};
    const std::string_view line = input.substr(0, end);
    const Match handled{Outcome::Handled, end + 2};
    if (line == "~!F") {
        printer.noteCommand("tspl list");
        std::string listing;
        // Each name ends with CR and one LF ends the listing: two files A and B answer A CR B CR
        // LF.
        for (const std::string& n : store.names("tspl")) listing += n + "\r";
        printer.reply(listing + "\n");
        return handled;
    }
    std::size_t pos = 0;
    if (startsWith(line, "KILL E,")) {
        pos = 7;
        const auto name = quotedAt(line, pos);
        if (!name) return {};
        store.remove("tspl", *name);
        printer.noteCommand("tspl kill " + *name);
        return handled;
    }
    if (startsWith(line, "RUN ")) {
        pos = 4;
        const auto name = quotedAt(line, pos);
        if (!name) return {};
        printer.noteCommand("tspl run " + *name);
        store.print("tspl run " + *name, std::nullopt);
        return handled;
    }
    if (startsWith(line, "SIZE ")) {
        // SIZE <w>mm,<h>mm: 8 dots per millimetre.
        const std::string_view v = line.substr(5);
        const auto comma = v.find(',');
        if (comma == std::string_view::npos) return {};
        // SIZE 60 mm,40 mm gives 480 by 320 dots; a value the digits check refuses, such as one
        // with a leading space, counts as 0.
        auto mm = [](std::string_view s) {
            if (s.ends_with("mm")) s.remove_suffix(2);
            while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
            return digits(s).value_or(0);
        };
        label_ = Label{mm(v.substr(0, comma)) * 8, mm(v.substr(comma + 1)) * 8, 0, 0, {}};
        printer.noteCommand("line " + std::string(line));
        return handled;
    }
    if (line == "DIRECTION 0" || line == "CLS") {
        if (line == "CLS") label_.picture.clear();
        printer.noteCommand("line " + std::string(line));
        return handled;
    }
    if (startsWith(line, "PUTBMP ")) {
        const std::string_view v = line.substr(7);
        const auto c1 = v.find(','), c2 = v.find(',', c1 == std::string_view::npos ? 0 : c1 + 1);
        if (c1 == std::string_view::npos || c2 == std::string_view::npos) return {};
        // PUTBMP 10,20,"A.BMP" places A.BMP at x 10, y 20; text after the closing quote is
        // ignored.
        pos = c2 + 1;
        const auto name = quotedAt(v, pos);
        if (!name) return {};
        label_.x = digits(v.substr(0, c1)).value_or(0);
        label_.y = digits(v.substr(c1 + 1, c2 - c1 - 1)).value_or(0);
        label_.picture = *name;
        printer.noteCommand("line " + std::string(line));
        return handled;
    }
    if (startsWith(line, "PRINT ")) {
        printer.noteCommand("line " + std::string(line));
        std::optional<Raster> picture;
        // The label keeps its settings after printing, so PRINT can repeat it; a picture not
        // stored gives a label without a raster.
        if (const StoredFile* file = store.find("tspl", label_.picture)) picture = FileStore::render(*file);
        store.print("tspl label " + label_.picture,
                    picture ? std::optional<Raster>(
                                  ComposeLabel(label_.widthDots, label_.heightDots, *picture, label_.x, label_.y))
                            : std::nullopt);
        return handled;
    }
    return {};
}

// ---- DPL ---------------------------------------------------------------------------------------------

CommandHandler::Match FileStoreHandler::dpl(SimulatedPrinter& printer, std::string_view input) {
    FileStore& store = printer.files();
    const DplCodes c = dplCodes(printer.profile());
    const std::string stx(1, c.stx), cr(1, c.cr);
    // Upload form: SOH D STX IEB, the name, the line-end code, then a bitmap file whose size its
    // own header gives.
    const std::string upload = std::string(1, c.soh) + "D" + stx + "IEB";
    if (couldBecome(input, upload)) return {Outcome::NeedMore, 0};
    if (startsWith(input, upload)) {
        const auto nameEnd = input.find(c.cr, upload.size());
        if (nameEnd == std::string_view::npos) return input.size() > 256 ? Match{} : Match{Outcome::NeedMore, 0};
        if (nameEnd > 256) return {};
        const std::string name(input.substr(upload.size(), nameEnd - upload.size()));
        payload_ = Payload{Payload::Form::Dpl, name, 0, {}, {}, {}};
        return {Outcome::Handled, nameEnd + 1, Claim::UntilDone, 0};
    }
    const auto end = lineEnd(input);
    if (input.find('\n') == std::string_view::npos) {
        // A line that starts with the start character waits for its line end
        // here: the other handlers would take a lone control byte as data.
        // The control-code switch (start character, "KcCC", letter) has no
        // line end: it is left to its own handler.
        const std::string codeSwitch = stx + "KcCC";
        const bool maybeSwitch = startsWith(input, codeSwitch) || couldBecome(input, codeSwitch);
        // A start-character line without an LF yet waits up to 256 bytes; a longer one is left to
        // the other handlers.
        if (startsWith(input, stx) && !maybeSwitch && input.size() <= 256) return {Outcome::NeedMore, 0};
        return {};
    }
    // Lines end at CR LF; commands that carry the DPL line-end code, such as xEG and E, have it
    // just before that CR LF.
    if (end == std::string_view::npos || (startsWith(input, stx) && end > 256)) return {};
    const std::string_view line = input.substr(0, end);
    const Match handled{Outcome::Handled, end + 2};
    if (line == stx + "WG") {
        printer.noteCommand("dpl list");
        // Answers G, each name, then AVAIL with the free flash bytes, each ended with the line-end
        // code, and a final LF.
        std::string listing = "G" + cr;
        for (const std::string& n : store.names("dpl")) listing += n + cr;
        listing += "AVAIL " + std::to_string(freeOf(printer, 1)) + cr + "\n";
        printer.reply(listing);
        return handled;
    }
    if (startsWith(line, stx + "xEG") && line.ends_with(cr)) {
        // The name lies between STX xEG and the closing line-end code: STX xEG LOGO CR gives LOGO.
        const std::string name(line.substr(4, line.size() - 5));
        store.remove("dpl", name);
        printer.noteCommand("dpl delete " + name);
        return handled;
    }
    if (line == stx + "m" || line == stx + "L") {
        if (line == stx + "L") label_.picture.clear();
        printer.noteCommand("dpl " + std::string(line.substr(1)));
        return handled;
    }
    if (startsWith(line, stx + "KcLW")) {
        // KcLW<w×10>;CL<h×10>: tenths of a millimetre, 8 dots per millimetre.
        const std::string_view v = line.substr(5);
        const auto semi = v.find(";CL");
        if (semi == std::string_view::npos) return {};
        // KcLW0600;CL0400 gives 600 × 8 / 10 = 480 by 320 dots.
        label_.widthDots = digits(v.substr(0, semi)).value_or(0) * 8 / 10;
        label_.heightDots = digits(v.substr(semi + 3)).value_or(0) * 8 / 10;
        printer.noteCommand("dpl " + std::string(line.substr(1)));
        return handled;
    }
    if (startsWith(line, "1Y11000") && line.size() > 15) {
        // Fixed fields: 4 digits of x at 7, 4 of y at 11, the picture name from 15;
        // 1Y1100000100020LOGO puts LOGO at 10, 20.
        label_.x = digits(line.substr(7, 4)).value_or(0);
        label_.y = digits(line.substr(11, 4)).value_or(0);
        label_.picture = std::string(line.substr(15));
        printer.noteCommand("dpl " + std::string(line));
        return handled;
    }
    if (line == "E" + cr) {
        printer.noteCommand("dpl print");
        std::optional<Raster> picture;
        if (const StoredFile* file = store.find("dpl", label_.picture)) picture = FileStore::render(*file);
        store.print("dpl label " + label_.picture,
                    picture ? std::optional<Raster>(
                                  ComposeLabel(label_.widthDots, label_.heightDots, *picture, label_.x, label_.y))
                            : std::nullopt);
        return handled;
    }
    return {};
}

// ---- ZPL ---------------------------------------------------------------------------------------------

CommandHandler::Match FileStoreHandler::zpl(SimulatedPrinter& printer, std::string_view input) {
    FileStore& store = printer.files();
    static const std::string kGraphic = "~DGE:";
    if (couldBecome(input, kGraphic)) return {Outcome::NeedMore, 0};
    if (startsWith(input, kGraphic)) {
        const auto c1 = input.find(',', kGraphic.size());
        const auto c2 = c1 == std::string_view::npos ? c1 : input.find(',', c1 + 1);
        const auto c3 = c2 == std::string_view::npos ? c2 : input.find(',', c2 + 1);
        if (c3 == std::string_view::npos) return input.size() > 512 ? Match{} : Match{Outcome::NeedMore, 0};
        if (c3 > 512) return {};
        // ~DGE:LOGO.GRF,200,10, claims the next 400 hexadecimal characters; total and row are kept
        // as sent for rendering.
        const std::string name(input.substr(kGraphic.size(), c1 - kGraphic.size()));
        const std::string_view total = input.substr(c1 + 1, c2 - c1 - 1), row = input.substr(c2 + 1, c3 - c2 - 1);
        const auto t = digits(total);
        if (!t || !digits(row)) return {};
        const std::size_t hexSize = 2 * static_cast<std::size_t>(*t);
        // Six digits allow a total up to 999999, but only totals up to 524288 fit under the 1 MiB
        // limit.
        if (hexSize == 0 || hexSize > kMaxLanguageCommand) return {};
        payload_ = Payload{Payload::Form::Zpl, name, hexSize, {}, std::string(total), std::string(row)};
        return {Outcome::Handled, c3 + 1, Claim::Count, hexSize};
    }
    if (couldBecome(input, "^XA")) return {Outcome::NeedMore, 0};
    if (!startsWith(input, "^XA")) return {};
    const auto xz = input.find("^XZ");
    // A format waits for ^XZ up to 64 KiB; a CR LF right after ^XZ is consumed too.
    if (xz == std::string_view::npos) return input.size() > 65536 ? Match{} : Match{Outcome::NeedMore, 0};
    if (xz > 65536) return {};
    std::size_t consumed = xz + 3;
    if (input.substr(consumed, 2) == "\r\n") consumed += 2;
    const std::string_view body = input.substr(3, xz - 3);
    auto nameAfter = [&](std::size_t at) {
        std::size_t e = at;
        while (e < body.size() && body[e] != '\r' && body[e] != '\n' && body[e] != '^') ++e;
        return std::string(body.substr(at, e - at));
    };
    // A listing anywhere in the format takes precedence over deletes and prints in it.
    if (body.find("^HWE:*.GRF") != std::string_view::npos) {
        printer.noteCommand("zpl list");
        std::string listing = "\r\n- DIR E:*.GRF\r\n";
        for (const StoredFile& f : store.files)
            if (f.kind == "zpl") listing += "* E:" + f.name + " " + std::to_string(f.bytes.size() / 2) + "\r\n";
        listing += "-  " + std::to_string(freeOf(printer, 1)) + " bytes free\r\n";
        printer.reply(listing);
        return {Outcome::Handled, consumed};
    }
    if (body.find("^IDE:") != std::string_view::npos) {
        // Every ^IDE: in the format is deleted, with no answer.
        for (auto at = body.find("^IDE:"); at != std::string_view::npos; at = body.find("^IDE:", at + 5)) {
            const std::string name = nameAfter(at + 5);
            store.remove("zpl", name);
            printer.noteCommand("zpl delete " + name);
        }
        return {Outcome::Handled, consumed};
    }
    // Only the first ^XGE: is printed, on a fixed 600 × 480 dot label.
    if (const auto at = body.find("^XGE:"); at != std::string_view::npos) {
        const std::string name = nameAfter(at + 5);
        printer.noteCommand("zpl print " + name);
        int x = 0, y = 0;
        if (const auto fo = body.find("^FO"); fo != std::string_view::npos) {
            const std::string_view v = body.substr(fo + 3);
            const auto comma = v.find(',');
            // ^FO50,30 gives x 50, y 30; ^FO without a comma leaves both 0.
            std::size_t e = comma == std::string_view::npos ? 0 : comma + 1;
            while (e < v.size() && v[e] >= '0' && v[e] <= '9') ++e;
            if (comma != std::string_view::npos) {
                x = digits(v.substr(0, comma)).value_or(0);
                y = digits(v.substr(comma + 1, e - comma - 1)).value_or(0);
            }
        }
        std::optional<Raster> picture;
        if (const StoredFile* file = store.find("zpl", name)) picture = FileStore::render(*file);
        store.print("zpl label " + name,
                    picture ? std::optional<Raster>(ComposeLabel(600, 480, *picture, x, y)) : std::nullopt);
        return {Outcome::Handled, consumed};
    }
    return {};
}

// ---- faults ------------------------------------------------------------------------------------------

bool ApplyFileStoreFault(FaultPlan& f, const std::string& key, const std::string& value, std::string* error) {
    // A refused value sets *error and still returns true, since the key was one of these; error
    // must point somewhere for that case.
    auto bad = [&] {
        *error = "bad " + key + " '" + value + "'";
        return true;
    };
    auto n = number(value);
    if (key == "ackno") f.ackWrongNumber = value != "0";
    else if (key == "acksum") f.ackWrongSum = value != "0";
    else if (key == "full") f.memoryFull = value != "0";
    else if (key == "ackstatus") {
        if (!n || *n < 0 || *n > 255) return bad();
        f.ackStatus = static_cast<int>(*n);
    } else if (key == "ackdelay") {
        if (!n || *n < 0 || *n > 600000) return bad();
        f.ackDelayMs = static_cast<int>(*n);
    } else if (key == "announce") {
        if (value != "ok" && value != "o" && value != "none") return bad();
        f.announceReply = value;
    } else if (key == "packlen") {
        // packlen must fit the 4-byte answer; it is kept as text and parsed when answered.
        if (value != "none" && (!n || *n < 0 || *n > 0xFFFFFFFFLL)) return bad();
        f.packLength = value;
    } else if (key == "capacity") {
        if (value != "ok" && value != "none" && value != "junk") return bad();
        f.capacityAnswers = value;
    } else {
        return false;
    }
    return true;
}

std::uint32_t SimChunkCrc(std::string_view bytes) { return chunkCrc(bytes); }

}  // namespace zarvo::sim
