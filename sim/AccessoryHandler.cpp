/*
 * Simulates an RFID encoder and a built-in scanner on the printer's input stream, and reads the
 * setup and fault keys that configure them. handle first serves the special model's print job,
 * where PRINT runs every queued tag command through runTagCommands. It then takes complete setval
 * and do lines that begin with kHead. Tag commands change the profile's RfidEncoder memory and
 * counters, which persist across calls on the same printer, and the printer's FaultPlan shapes
 * every answer. ApplyAccessoryKey and AccessoryProfileNamed build profiles through enableRfid,
 * which does nothing once the encoder is present.
 */
#include "sim/AccessoryHandler.h"

#include <optional>

#include "catalogue/ModelNames.h"
#include "core/TextFiles.h"
#include "sim/FaultPlan.h"
#include "sim/PrinterProfile.h"
#include "sim/WireBytes.h"

namespace zarvo::sim {

namespace {

using Outcome = CommandHandler::Outcome;
using Match = CommandHandler::Match;
using RfidFault = AccessoryFaults::Rfid;

// The wire forms, written out here so that the simulator checks the host's bytes.
const std::string kHead("\x1B\x1C\x26\x20\x56\x31\x20", 7);
// These are the special model's job lines. The job recorded in tag.jobs drops the trailing CRLF
// (size − 2), so it reads "! 0 200 200 240 1".
const std::string kJobHead = "! 0 200 200 240 1\r\n";
const std::string kJobPrint = "PRINT\r\n";
// The (pointer, length) constructor keeps the embedded zero bytes. Built from the literal alone,
// these answers would stop at the first \0, so kNg would be only "NG".
const std::string kNg("NG\0", 3);
const std::string kNgNg("NG\0NG\0", 6);
const std::string kOkOk("ok\0ok\0", 6);
// A tag enabled without rfid.tag gets kDefaultTagBytes of memory. rfid.tag pads a shorter tag to
// kMinTagBytes with zero bytes.
constexpr std::size_t kDefaultTagBytes = 16;
constexpr std::size_t kMinTagBytes = 12;

// Gives the value of one hex digit in either case. The −1 marks a non-hex character so that
// fromHex and UnescapeSetupText can reject it.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a hexadecimal text; nullopt for an empty, odd or non-hex text.
std::optional<std::string> fromHex(std::string_view hex) {
    // Each byte takes two digits, so an odd length cannot be whole bytes. Example: "4e0A" gives
    // the bytes 0x4E and 0x0A.
    if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Each byte becomes two digits, high nibble first. Example: 0x5A gives "5A", or "5a" when
// lowerCase is set.
std::string toHex(std::string_view bytes, bool lowerCase) {
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// A quoted field at pos; pos moves past it.
std::optional<std::string> quotedAt(std::string_view s, std::size_t& pos) {
    // No escapes are read: the field ends at the next quote, so a value cannot contain one.
    // Example: for the text "ab" x at pos 0, the result is ab and pos becomes 4.
    if (pos >= s.size() || s[pos] != '"') return std::nullopt;
    const auto end = s.find('"', pos + 1);
    if (end == std::string_view::npos) return std::nullopt;
    std::string out(s.substr(pos + 1, end - pos - 1));
    pos = end + 1;
    return out;
}

// A read length of the tag command: 1 to the tag's size.
std::optional<std::size_t> tagLength(std::string_view text, std::size_t memory) {
    // Rejects zero, negatives and lengths past the tag, so a read never takes more bytes than
    // memory holds. Example: with 16 bytes of memory, "16" passes and "17" fails.
    const auto n = parseInteger(text);
    if (!n || *n < 1 || static_cast<unsigned long long>(*n) > memory) return std::nullopt;
    return static_cast<std::size_t>(*n);
}

// Carries out a batch of tag commands (one, or the special model's commands
// of one print job) and gives the answer of the last; nullopt: no answer.
std::optional<std::string> runTagCommands(RfidEncoder& tag, RfidFault fault, const std::vector<std::string>& batch) {
    // answer is overwritten by every command, so only the last command's answer survives. Under
    // the Silent fault every command resets it, and the whole batch goes unanswered.
    std::optional<std::string> answer;
    // wrote stays set for the rest of the batch. ReadBackDiffers therefore alters every read after
    // an earlier write, including the read inside the same "s" command.
    bool wrote = false;
    for (const std::string& value : batch) {
        const std::vector<std::string> parts = SplitText(value, ',');
        // A well-formed command has at least five comma fields, and fields 1 to 3 are h, 2 and 1.
        // Example: "r,h,2,1,8" splits into five parts.
        const bool prefixOk = parts.size() >= 5 && parts[1] == "h" && parts[2] == "2" && parts[3] == "1";
        const std::string kind = parts.empty() ? std::string() : parts[0];
        // Silent and PlainOk are applied before the shape check, so even a malformed command gets
        // no answer, or "OK".
        if (fault == RfidFault::Silent) {
            answer.reset();
            continue;
        }
        if (fault == RfidFault::PlainOk) {
            answer = "OK";
            continue;
        }
        if (fault == RfidFault::Error || !prefixOk) {
            answer = "error";
            continue;
        }
        auto read = [&](std::string_view lengthText) -> std::string {
            const auto n = tagLength(lengthText, tag.memory.size());
            if (!n) return "error";
            std::string data = tag.memory.substr(0, *n);
            // Only the copy's first byte is changed, so the tag memory keeps what was written.
            // tagLength guarantees n ≥ 1, so data[0] exists.
            if (wrote && fault == RfidFault::ReadBackDiffers) data[0] = static_cast<char>(data[0] ^ 0x5A);
            return toHex(data, tag.lowerCase);
        };
        // Writes the data from the tag's first byte; false when it cannot.
        auto write = [&](std::string_view hex) {
            const auto bytes = fromHex(hex);
            if (!bytes || bytes->size() > tag.memory.size()) return false;
            wrote = true;
            // WriteFails still counts as a write and returns true, but the memory is left
            // unchanged. The caller then answers NG NG.
            if (fault != RfidFault::WriteFails) tag.memory.replace(0, bytes->size(), *bytes);
            return true;
        };
        // Commands are chosen by kind and field count: r and w take five fields, s takes six. Any
        // other shape is answered "error".
        if (kind == "r" && parts.size() == 5) {
            answer = fault == RfidFault::NoTag ? kNg : read(parts[4]);
        } else if (kind == "w" && parts.size() == 5) {
            if (fault == RfidFault::NoTag) answer = kNgNg;
            else if (!write(parts[4])) answer = "error";
            else answer = fault == RfidFault::WriteFails ? kNgNg : kOkOk;
        } else if (kind == "s" && parts.size() == 6) {
            // The length is checked before writing, so a bad length leaves the tag untouched. The
            // command then reads back after the write. Example: s,h,2,1,2,0102 stores 01 02 and
            // answers "0102".
            if (fault == RfidFault::NoTag) answer = kNg;
            else if (!tagLength(parts[4], tag.memory.size()) || !write(parts[5])) answer = "error";
            else answer = read(parts[4]);
        } else {
            answer = "error";
        }
    }
    return answer;
}

}  // namespace

// Returns an empty Match to leave the bytes to later handlers. Otherwise it returns Handled with
// the number of input bytes consumed.
Match AccessoryHandler::handle(SimulatedPrinter& printer, std::string_view input) {
    PrinterProfile& profile = printer.profile();
    RfidEncoder& tag = profile.accessories.rfid;
    Scanner& scanner = profile.accessories.scanner;
    // A printer with neither accessory passes every byte on.
    if (!tag.present && !scanner.present) return {};
    const AccessoryFaults& faults = printer.faults().accessories;

    // The special model claims the job lines only while a job is open or commands are waiting.
    // Otherwise these bytes fall through to the other handlers.
    if (tag.present && tag.special && (tag.jobOpen || !tag.pending.empty())) {
        if (startsWith(input, kJobHead)) {
            tag.jobOpen = true;
            printer.noteCommand("rfid job " + kJobHead.substr(0, kJobHead.size() - 2));
            return {Outcome::Handled, kJobHead.size()};
        }
        // PRINT closes the job and records it, then runs every pending command in arrival order.
        // The queue is cleared, and only the last command's answer is sent.
        if (tag.jobOpen && startsWith(input, kJobPrint)) {
            tag.jobOpen = false;
            tag.jobs.push_back(kJobHead.substr(0, kJobHead.size() - 2) + "|PRINT");
            printer.noteCommand("rfid job PRINT");
            const auto answer = runTagCommands(tag, faults.rfid, tag.pending);
            tag.pending.clear();
            if (answer) printer.reply(*answer);
            return {Outcome::Handled, kJobPrint.size()};
        }
    }

    if (!startsWith(input, kHead)) return {};
    // Until the line is complete the built-in key/value handler waits for it.
    const auto end = input.find("\r\n");
    if (end == std::string_view::npos) return {};
    // line excludes both kHead and the CRLF, while handled consumes everything up to and including
    // the CRLF (end + 2).
    const std::string_view line = input.substr(kHead.size(), end - kHead.size());
    const Match handled{Outcome::Handled, end + 2};
    std::size_t pos = 0;
    // The line must read setval, then a quoted name, one space and a quoted value. Any other shape
    // returns an empty Match.
    if (startsWith(line, "setval ")) {
        pos = 7;
        const auto name = quotedAt(line, pos);
        if (!name || pos >= line.size() || line[pos] != ' ') return {};
        ++pos;
        const auto value = quotedAt(line, pos);
        // Setval lines are taken only when the tag is present, so on a scanner-only printer they
        // go to later handlers.
        if (!value || !tag.present) return {};
        if (*name == "rfid_wr") {
            printer.noteCommand("setval rfid_wr=" + *value);
            tag.commands.push_back(*value);
            // The special model queues the command for the next print job. Other models run it at
            // once and reply unless the fault leaves it unanswered.
            if (tag.special) {
                tag.pending.push_back(*value);
            } else if (auto answer = runTagCommands(tag, faults.rfid, {*value})) {
                printer.reply(*answer);
            }
            return handled;
        }
        if (*name == "rfid_power_level" || *name == "rfid_rssi_level") {
            printer.noteCommand("setval " + *name + "=" + *value);
            // When takeSettingWrite returns false, the line is still consumed, but nothing is
            // stored or answered.
            if (!printer.takeSettingWrite()) return handled;
            printer.storeSetting(*name, *value);
            if (faults.rfid != RfidFault::Silent) printer.reply(std::string("ok\0", 3));
            return handled;
        }
        return {};
    }
    if (startsWith(line, "do ")) {
        pos = 3;
        const auto name = quotedAt(line, pos);
        // A do line must end right after the quoted name.
        if (!name || pos != line.size()) return {};
        if (*name == "rfid_calibrate" && tag.present) {
            printer.noteAction({*name, {}, {}});
            ++tag.calibrations;
            return handled;
        }
        if (*name == "scan_trigger" && scanner.present) {
            printer.noteAction({*name, {}, {}});
            ++scanner.triggers;
            // triggers is counted before the test, so with scanmiss=2 the third trigger is the
            // first to be answered.
            if (!faults.scanOff && scanner.triggers > faults.scanMissFirst) printer.reply(scanner.text);
            return handled;
        }
    }
    return {};
}

// ---- setup --------------------------------------------------------------------------------

std::string UnescapeSetupText(std::string_view text) {
    // A backslash at the very end is kept as it is, and an unknown escape gives the character
    // after the backslash. Example: "a\x2Cb" gives "a,b", while "\x2" has too few digits and gives
    // "x2".
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'r') out += '\r';
        else if (c == 'n') out += '\n';
        else if (c == 't') out += '\t';
        else if (c == 'x' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else out += c;  // \\ and \" and anything else: the character itself
    }
    return out;
}

namespace {

// Returns early when the encoder is present, so later keys never reset a tag set by rfid.tag.
// Memory is filled only when empty, and emplace keeps any setting already stored under the same
// name.
void enableRfid(PrinterProfile& p) {
    RfidEncoder& tag = p.accessories.rfid;
    if (tag.present) return;
    tag.present = true;
    if (tag.memory.empty())
        tag.memory = std::string("\xE2\x80\x11\x70\x20\x00\x01\x5A\x1B\x2C\x3D\x4E\x00\x00\x00\x00", kDefaultTagBytes);
    p.settings.emplace("rfid_power_level", "120");
    p.settings.emplace("rfid_rssi_level", "60");
    p.settings.emplace("rfid_version", "RF-2.0.4");
}

}  // namespace

// Returns NotMine for keys outside the accessory set, so the caller can try other key groups. Only
// rfid.tag produces Bad.
AccessoryKey ApplyAccessoryKey(PrinterProfile& p, const std::string& key, const std::string& value,
                               std::string* error) {
    auto bad = [&](const std::string& why) {
        if (error) *error = "bad " + key + " '" + value + "'" + why;
        return AccessoryKey::Bad;
    };
    RfidEncoder& tag = p.accessories.rfid;
    if (key == "rfid") {
        if (value == "0") tag.present = false;
        else enableRfid(p);
    } else if (key == "rfid.special") {
        enableRfid(p);
        tag.special = value != "0";
    } else if (key == "rfid.lower") {
        enableRfid(p);
        tag.lowerCase = value != "0";
    } else if (key == "rfid.tag") {
        // The tag is parsed before enableRfid runs, so a bad value leaves the profile as it was.
        // Example: "0102" becomes 01 02 followed by ten zero bytes.
        auto bytes = fromHex(value);
        if (!bytes || bytes->size() > 256) return bad(" (hexadecimal bytes, at most 256)");
        if (bytes->size() < kMinTagBytes) bytes->resize(kMinTagBytes, '\0');
        enableRfid(p);
        tag.memory = *bytes;
    } else if (key == "rfid.version") {
        enableRfid(p);
        p.settings["rfid_version"] = value;
    } else if (key == "scan") {
        p.accessories.scanner.present = true;
        p.accessories.scanner.text = UnescapeSetupText(value);
    } else {
        return AccessoryKey::NotMine;
    }
    return AccessoryKey::Applied;
}

// A recognised key returns true even when its value is rejected. The rejection is reported only
// through error, and the plan keeps its previous value.
bool ApplyAccessoryFault(FaultPlan& f, const std::string& key, const std::string& value, std::string* error) {
    if (key == "rfidfault") {
        static const std::pair<const char*, RfidFault> kinds[] = {{"none", RfidFault::None},
                                                                  {"notag", RfidFault::NoTag},
                                                                  {"error", RfidFault::Error},
                                                                  {"writefail", RfidFault::WriteFails},
                                                                  {"differs", RfidFault::ReadBackDiffers},
                                                                  {"plainok", RfidFault::PlainOk},
                                                                  {"silent", RfidFault::Silent}};
        for (const auto& [name, kind] : kinds)
            if (value == name) {
                f.accessories.rfid = kind;
                return true;
            }
        if (error) *error = "bad rfidfault '" + value + "' (notag, error, writefail, differs, plainok, silent)";
        return true;
    }
    if (key == "scanmiss") {
        const auto n = parseInteger(value);
        // scanmiss accepts 0 to 1000000, which always fits the int field.
        if (!n || *n < 0 || *n > 1000000) {
            if (error) *error = "bad scanmiss '" + value + "'";
        } else {
            f.accessories.scanMissFirst = static_cast<int>(*n);
        }
        return true;
    }
    if (key == "scanoff") {
        f.accessories.scanOff = value != "0";
        return true;
    }
    return false;
}

// "rfid" uses the ordinary model and "rfid-special" the special one. The scanner profile has no
// RFID encoder.
std::optional<PrinterProfile> AccessoryProfileNamed(std::string_view name) {
    if (name != "rfid" && name != "rfid-special" && name != "scanner") return std::nullopt;
    PrinterProfile p;
    if (name == "scanner") {
        p.model = models::kZL730S;
        p.accessories.scanner.present = true;
        p.accessories.scanner.text = "ZARVO-SCAN-0001\r\n6901234567892\r\n";
        return p;
    }
    p.model = name == "rfid" ? models::kZL620P : models::kZL720R;
    enableRfid(p);
    p.accessories.rfid.special = name == "rfid-special";
    return p;
}

}  // namespace zarvo::sim
