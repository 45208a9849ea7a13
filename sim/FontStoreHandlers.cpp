/*
 * Simulates the printer side of font storage: font-library and user-font downloads, announced by a
 * key/value action or a raw text header and then fed as checksummed block packets, plus ZPL and
 * DPL font uploads, listings and deletes. handle routes input to the key/value, ZPL or DPL parser.
 * An accepted announcement or upload header leaves state in library_ or payload_ and returns
 * Claim::UntilDone, and takeClaimed then receives the following bytes until the download ends or
 * claimAbandoned clears it. Fonts live in the printer's FileStore under the kinds fontlib,
 * userfont, zplfont and dplfont. ApplyFontStoreFault sets the FaultPlan fields that force a packet
 * status or a refused delete.
 */
#include "sim/FontStoreHandlers.h"
#include "sim/WireBytes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace zarvo::sim {

namespace {

using Outcome = CommandHandler::Outcome;
using Match = CommandHandler::Match;

// The wire forms, written out here so that the simulator checks the host's
// bytes instead of sharing its constants.
const std::string kHead("\x1B\x1C\x26\x20\x56\x31\x20", 7);
// Every block packet starts with these four bytes; takeClaimed compares them, even when only part
// of them has arrived, to tell a packet from whatever comes next.
const std::string kMarker("\xDD\xCC\xBB\xAA", 4);
// The trailing space is part of the match, and only these ten bytes are consumed when it matches.
const std::string kRawAnnouncement = "ZZZFONTDL ";
// A font download waiting for its bytes is given up past this size.
constexpr std::size_t kMaxFont = 32u * 1024u * 1024u;

// Accepts 1 to 10 digits and nothing else, so "12a" or "" give nullopt rather than a partial
// number; from_chars also fails on a value too large for size_t.
std::optional<std::size_t> decimal(std::string_view s) {
    std::size_t v = 0;
    if (s.empty() || s.size() > 10) return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Exactly eight hex digits, e.g. "00000400" gives 1024; any other length or stray character fails.
std::optional<std::size_t> hex8(std::string_view s) {
    if (s.size() != 8) return std::nullopt;
    std::size_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The quoted fields of a text command's rest ("a" "b").
std::vector<std::string> quotedFields(std::string_view rest) {
    // Spaces between fields are skipped; parsing stops at the first byte that is not a quote, or
    // at an unclosed quote, and returns the fields read so far, so "delete" "fonts" "A" gives
    // three fields and "a" b gives one.
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        if (rest[pos] == ' ') {
            ++pos;
            continue;
        }
        if (rest[pos] != '"') break;
        const auto end = rest.find('"', pos + 1);
        if (end == std::string_view::npos) break;
        out.emplace_back(rest.substr(pos + 1, end - pos - 1));
        pos = end + 1;
    }
    return out;
}

// Free bytes in area 1 for the listings: zero under the memoryFull fault, otherwise flashCapacity
// minus what area 1 holds, clamped at zero when usage reaches or exceeds capacity.
std::size_t freeFlash(SimulatedPrinter& printer) {
    if (printer.faults().memoryFull) return 0;
    const std::size_t cap = printer.profile().flashCapacity, used = printer.files().used(1);
    return used >= cap ? 0 : cap - used;
}

struct DplCodes {
    char stx, cr, soh;
};
// Codes in the order STX, line end, SOH: "alternate" uses '~' and '^' with CR, "alternate-2" also
// uses '|' as the line end, and any other value keeps bytes 02, 0D, 01.
DplCodes dplCodes(const PrinterProfile& p) {
    const std::string set = setting(p, "control_codes");
    if (set == "alternate") return {'~', '\r', '^'};
    if (set == "alternate-2") return {'~', '|', '^'};
    return {'\x02', '\r', '\x01'};
}

}  // namespace

CommandHandler::Match FontStoreHandler::handle(SimulatedPrinter& printer, std::string_view input) {
    // A partial head also goes to keyValue, which returns unmatched until the whole head and a CR
    // LF are present.
    if (startsWith(input, kHead) || couldBecome(input, kHead)) return keyValue(printer, input);
    // While the input is still a prefix of the raw header, more bytes are requested instead of
    // letting another parser see it.
    if (couldBecome(input, kRawAnnouncement)) return {Outcome::NeedMore, 0};
    if (startsWith(input, kRawAnnouncement)) {
        printer.noteCommand("font library ZZZFONTDL");
        return announced(printer, "fontlib", "ZZZFONTDL", kRawAnnouncement.size());
    }
    // Only the language named by the ppl setting has its font commands parsed; any other value
    // leaves the input unmatched.
    const std::string ppl = setting(printer.profile(), "ppl");
    if (ppl == "zpl") return zpl(printer, input);
    if (ppl == "dpl") return dpl(printer, input);
    return {};
}

CommandHandler::Match FontStoreHandler::announced(SimulatedPrinter& printer, std::string kind, std::string name,
                                                  std::size_t consumed) {
    // The announceReply fault "none" consumes the announcement with no answer and no download
    // state, and "o" does the same after a lone "O"; any other value answers "OK" and starts the
    // download.
    const std::string& a = printer.faults().announceReply;
    if (a == "none") return {Outcome::Handled, consumed};
    if (a == "o") {
        printer.reply("O");
        return {Outcome::Handled, consumed};
    }
    printer.reply("OK");
    // Packet size is 4096 only when font_packet_size is exactly "4096", otherwise 1024;
    // takeClaimed uses it for the packet length.
    const std::size_t size = setting(printer.profile(), "font_packet_size") == "4096" ? 4096 : 1024;
    library_ = Library{std::move(kind), std::move(name), size, 0};
    // The file is created in area 1 before any packet arrives, so accepted packets can append to
    // it and a cut-off download still leaves an entry.
    printer.files().create(library_->kind, library_->name, 1, StoredFormat::Other);
    return {Outcome::Handled, consumed, Claim::UntilDone, 0};
}

// ---- key/value ---------------------------------------------------------------------------------

CommandHandler::Match FontStoreHandler::keyValue(SimulatedPrinter& printer, std::string_view input) {
    if (input.size() < kHead.size()) return {};
    const auto end = input.find("\r\n");
    if (end == std::string_view::npos) return {};
    const std::string_view line = input.substr(kHead.size(), end - kHead.size());
    if (!startsWith(line, "do ")) return {};
    const auto fields = quotedFields(line.substr(3));
    const std::size_t consumed = end + 2;
    if (fields.size() == 1 && fields[0] == "font_download_quick") {
        printer.noteAction(ReceivedAction{"font_download_quick", {}, {}});
        return announced(printer, "fontlib", "quick", consumed);
    }
    if (fields.size() == 2 && fields[0] == "userfont_download") {
        printer.noteAction(ReceivedAction{"userfont_download", {fields[1]}, {}});
        return announced(printer, "userfont", fields[1], consumed);
    }
    // The fontKeep fault refuses with "NG" a delete of the font whose name equals it; other
    // deletes, and every delete while it is empty, stay unmatched for the other handlers.
    const std::string& keep = printer.faults().fontKeep;
    if (fields.size() == 3 && fields[0] == "delete" && fields[1] == "fonts" && !keep.empty() && fields[2] == keep) {
        printer.noteAction(ReceivedAction{"delete", {fields[1], fields[2]}, {}});
        printer.reply("NG");
        return {Outcome::Handled, consumed};
    }
    return {};
}

// ---- timer block packets -------------------------------------------------------------------------

CommandHandler::ClaimStep FontStoreHandler::takeClaimed(SimulatedPrinter& printer, std::string_view bytes) {
    // Takes only as many bytes as the payload still lacks and leaves the rest: with expected 1024,
    // 1000 held and 50 offered, 24 are taken and the file is stored.
    if (payload_) {
        Payload& p = *payload_;
        const std::size_t more = std::min(bytes.size(), p.expected - p.bytes.size());
        p.bytes.append(bytes.substr(0, more));
        if (p.bytes.size() < p.expected) return {more, false};
        StoredFile& file = printer.files().create(p.kind, p.name, 1, StoredFormat::Other);
        file.bytes = std::move(p.bytes);
        printer.noteCommand(p.kind + " download " + p.name + " " + std::to_string(file.bytes.size()));
        printer.files().completed(file);
        payload_.reset();
        return {more, true};
    }
    if (!library_) return {0, true};
    // Only the marker bytes that have arrived are compared, so a split packet waits, while any
    // other leading byte ends the library at once with nothing consumed.
    const std::size_t compared = std::min(bytes.size(), kMarker.size());
    if (bytes.substr(0, compared) != std::string_view(kMarker).substr(0, compared)) {
        finishLibrary(printer);
        return {0, true};
    }
    // Layout: marker (4), little-endian number at 4, data length n at 8, size data bytes from 10,
    // 16-bit sum at 10+size; with size 1024 a packet is 1036 bytes and nothing is taken until all
    // are present.
    const std::size_t size = library_->packetSize, whole = size + 12;
    if (bytes.size() < whole) return {0, false};
    const std::string_view packet = bytes.substr(0, whole);
    const std::uint32_t number = le(packet, 4, 4);
    const std::size_t n = le(packet, 8, 2);
    std::uint32_t sum = 0;
    // The sum covers marker, number, n and the whole data field including bytes past n, and is
    // compared after truncation to 16 bits.
    for (std::size_t i = 0; i < 10 + size; ++i) sum += static_cast<std::uint8_t>(packet[i]);
    std::uint16_t status = 0;
    // Precedence: oversize n (2), then bad sum (1), then out-of-order number (3); the fontStatusAt
    // fault then forces 1 on packet number fontStatusAt minus one, e.g. fontstatusat=3 rejects
    // packet 2.
    if (n > size) status = 2;
    else if (static_cast<std::uint16_t>(sum) != le(packet, 10 + size, 2)) status = 1;
    else if (number != library_->next) status = 3;
    const FaultPlan& f = printer.faults();
    if (f.fontStatusAt > 0 && number + 1 == static_cast<std::uint32_t>(f.fontStatusAt)) status = 1;
    // The silent fault only suppresses the acknowledgement; the packet is still checked and
    // stored.
    if (!f.silent) printer.reply(PacketAck(packet, status, false, f.ackWrongSum));
    // A rejected packet is consumed and the claim kept; next does not advance, so only a resend
    // with the expected number is accepted.
    if (status != 0) {
        printer.noteCommand("font packet " + std::to_string(number) + " rejected");
        return {whole, false};
    }
    if (StoredFile* file = printer.files().find(library_->kind, library_->name))
        file->bytes.append(packet.substr(10, n));
    ++library_->next;
    printer.noteCommand("font packet " + std::to_string(number) + " n=" + std::to_string(n));
    // A packet with fewer than size data bytes is the last; a full one keeps the claim open, so a
    // library whose length is an exact multiple of size ends only when a non-packet byte arrives.
    if (n < size) {
        finishLibrary(printer);
        return {whole, true};
    }
    return {whole, false};
}

// Does nothing when no library download is open, so the end of packets and the abandon path may
// both call it.
void FontStoreHandler::finishLibrary(SimulatedPrinter& printer) {
    if (!library_) return;
    if (const StoredFile* file = printer.files().find(library_->kind, library_->name)) printer.files().completed(*file);
    library_.reset();
}

// An unfinished payload is discarded unstored, while a library download's accepted packets are
// kept and marked complete.
void FontStoreHandler::claimAbandoned(SimulatedPrinter& printer) {
    if (payload_) printer.noteCommand("font download cut off: " + payload_->name);
    payload_.reset();
    finishLibrary(printer);
}

// ---- ZPL -----------------------------------------------------------------------------------------

CommandHandler::Match FontStoreHandler::zpl(SimulatedPrinter& printer, std::string_view input) {
    static const std::string kDownload = "~DSE:";
    if (couldBecome(input, kDownload)) return {Outcome::NeedMore, 0};
    if (startsWith(input, kDownload)) {
        const auto c1 = input.find(',', kDownload.size());
        const auto c2 = c1 == std::string_view::npos ? c1 : input.find(',', c1 + 1);
        // Waits up to 512 bytes for the second comma, then gives up as unmatched.
        if (c2 == std::string_view::npos) return input.size() > 512 ? Match{} : Match{Outcome::NeedMore, 0};
        const std::string_view name = input.substr(kDownload.size(), c1 - kDownload.size());
        const auto size = decimal(input.substr(c1 + 1, c2 - c1 - 1));
        // The size must be nonzero with its double within kMaxFont, and the name must end in
        // ".FNT"; "ARIAL.FNT" is stored as "ARIAL.TTF" and the claim expects twice the declared
        // size in bytes.
        if (!size || *size == 0 || 2 * *size > kMaxFont || !name.ends_with(".FNT")) return {};
        const std::string stored = std::string(name.substr(0, name.size() - 4)) + ".TTF";
        payload_ = Payload{"zplfont", stored, 2 * *size, {}};
        return {Outcome::Handled, c2 + 1, Claim::UntilDone, 0};
    }
    if (!startsWith(input, "^XA")) return {};
    const auto xz = input.find("^XZ");
    if (xz == std::string_view::npos) return {};
    // Consumption covers ^XZ and one directly following CR LF, if present.
    std::size_t consumed = xz + 3;
    if (input.substr(consumed, 2) == "\r\n") consumed += 2;
    const std::string_view body = input.substr(3, xz - 3);
    FileStore& store = printer.files();
    if (body.find("^HWE:*.TTF") != std::string_view::npos) {
        printer.noteCommand("zpl font list");
        std::string listing = "\r\n- DIR E:*.TTF\r\n";
        for (const StoredFile& f : store.files)
            if (f.kind == "zplfont") listing += "* E:" + f.name + " " + std::to_string(f.bytes.size()) + "\r\n";
        listing += "-  " + std::to_string(freeFlash(printer)) + " bytes free\r\n";
        printer.reply(listing);
        return {Outcome::Handled, consumed};
    }
    // Deletes of stored fonts; other names are left to the file store.
    bool any = false;
    // Each ^IDE: name runs to the next CR, LF or caret, and every one is tried against stored
    // fonts.
    for (auto at = body.find("^IDE:"); at != std::string_view::npos; at = body.find("^IDE:", at + 5)) {
        std::size_t e = at + 5;
        while (e < body.size() && body[e] != '\r' && body[e] != '\n' && body[e] != '^') ++e;
        const std::string name(body.substr(at + 5, e - at - 5));
        if (store.remove("zplfont", name)) {
            printer.noteCommand("zpl font delete " + name);
            any = true;
        }
    }
    // When no stored font was removed, the format stays unmatched so the file store can handle it.
    return any ? Match{Outcome::Handled, consumed} : Match{};
}

// ---- DPL -----------------------------------------------------------------------------------------

CommandHandler::Match FontStoreHandler::dpl(SimulatedPrinter& printer, std::string_view input) {
    const DplCodes c = dplCodes(printer.profile());
    const std::string stx(1, c.stx), cr(1, c.cr);
    // With standard codes the header is 01 'D' 02 'i' 'E' 'T', then the name, the line-end code
    // and eight hex digits of size.
    const std::string upload = std::string(1, c.soh) + "D" + stx + "iET";
    if (couldBecome(input, upload)) return {Outcome::NeedMore, 0};
    FileStore& store = printer.files();
    if (startsWith(input, upload)) {
        const auto nameEnd = input.find(c.cr, upload.size());
        // Up to 256 bytes are awaited for the line end after the name.
        if (nameEnd == std::string_view::npos) return input.size() > 256 ? Match{} : Match{Outcome::NeedMore, 0};
        // The line end and all eight digits must be present: for a name ending at offset 8 the
        // digits fill 9 to 16 and the data begins at 17.
        if (input.size() < nameEnd + 9) return {Outcome::NeedMore, 0};
        const auto size = hex8(input.substr(nameEnd + 1, 8));
        if (!size || *size == 0 || *size > kMaxFont) return {};
        const std::string name(input.substr(upload.size(), nameEnd - upload.size()));
        payload_ = Payload{"dplfont", name, *size, {}};
        return {Outcome::Handled, nameEnd + 9, Claim::UntilDone, 0};
    }
    const auto lf = input.find('\n');
    // Other DPL commands are taken one CR LF line at a time; the line excludes that final CR.
    if (lf == std::string_view::npos || lf == 0 || input[lf - 1] != '\r') return {};
    const std::string_view line = input.substr(0, lf - 1);
    if (line == stx + "WF") {
        printer.noteCommand("dpl font list");
        std::string listing = "F" + cr;
        for (const std::string& n : store.names("dplfont")) listing += n + cr;
        listing += "AVAIL " + std::to_string(freeFlash(printer)) + cr + "\n";
        printer.reply(listing);
        return {Outcome::Handled, lf + 1};
    }
    // The name lies between the three-byte STX "xE" prefix and a line-end code before the CR LF; a
    // ".ttf" suffix is dropped, so "Font.ttf" removes "Font", and an unknown font stays unmatched.
    if (startsWith(line, stx + "xE") && line.ends_with(cr) && line.size() > 4) {
        std::string name(line.substr(3, line.size() - 4));
        if (name.size() > 4 && name.ends_with(".ttf")) name.resize(name.size() - 4);
        if (!store.remove("dplfont", name)) return {};
        printer.noteCommand("dpl font delete " + name);
        return {Outcome::Handled, lf + 1};
    }
    return {};
}

// ---- faults ------------------------------------------------------------------------------------

bool ApplyFontStoreFault(FaultPlan& f, const std::string& key, const std::string& value, std::string* error) {
    // Returns false for keys it does not own; for its own keys it returns true even on a bad
    // value, reporting that through error; fontstatusat accepts 0 to 1000000, and 0 forces no
    // status.
    if (key == "fontstatusat") {
        const auto n = decimal(value);
        if (!n || *n > 1000000) {
            *error = "bad fontstatusat '" + value + "'";
            return true;
        }
        f.fontStatusAt = static_cast<int>(*n);
    } else if (key == "fontkeep") {
        f.fontKeep = value;
    } else {
        return false;
    }
    return true;
}

}  // namespace zarvo::sim
