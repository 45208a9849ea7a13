/*
 * Turns the printer's status reply into the language keys of the conditions present, and reads
 * that reply over a key/value port. Refresh opens its own session and hands the port to Read,
 * which first reads the protocol flavour (unless the caller says it already has) and then picks a
 * decoder by that flavour. Flavour 1 is asked only for bases in the "IsbtnPrinterStatus" list, and
 * a set bit marks a condition; flavour 2 is always asked, and a cleared bit marks one. Any other
 * flavour asks nothing and leaves the result as Nothing.
 */
#include "diagnostics/PrinterStatus.h"

#include "core/TextFiles.h"
#include "protocol/KeyValueNames.h"

namespace zarvo {

namespace {
// Bits count from the least significant one, so value 0x21 has bits 0 and 5 set.
bool bitSet(std::uint8_t value, std::uint8_t bit) { return (value >> bit) & 1u; }
}  // namespace

std::optional<std::vector<std::string>> StatusKeysFlavour1(std::span<const std::uint8_t> reply) {
    if (reply.size() != kStatusReplySize1) return std::nullopt;
    std::vector<std::string> keys;
    for (const StatusBit& b : kStatusBits1)
        if (bitSet(reply[b.byte], b.bit)) keys.emplace_back(b.key);
    return keys;
}

std::optional<std::vector<std::string>> StatusKeysFlavour2(std::span<const std::uint8_t> reply) {
    if (reply.empty()) return std::nullopt;  // zero-filled bytes would list every condition
    // A longer reply is cut to 5 bytes, while a shorter one keeps only the bytes that came; the
    // loop below skips table entries whose byte is beyond it.
    reply = reply.first(std::min(reply.size(), kStatusReplySize2));
    std::vector<std::string> keys;
    for (const StatusBit& b : kStatusBits2)
        if (b.byte < reply.size() && !bitSet(reply[b.byte], b.bit)) keys.emplace_back(b.key);
    if (keys.empty()) keys.emplace_back(kStatusNoConditionKey);
    return keys;
}

PrinterStatusResult PrinterStatus::Refresh() {
    DiagnosticsSession session(ctx_);
    // The session has already shown the open failure; the default result has opened false and
    // Shown::Nothing.
    if (!session.opened()) return {};
    return Read(session.kv());
}

PrinterStatusResult PrinterStatus::Read(KeyValueProtocol& kv, Flavour flavourState) {
    PrinterStatusResult result;
    result.opened = true;
    if (flavourState == Flavour::Read) ReadDiagnosticsFlavour(ctx_, kv);

    // Taken after the flavour read above, so it belongs to this printer and not the one the last
    // function left behind.
    const int flavour = ctx_.globals.ProtocolFlavour;
    std::optional<std::vector<std::string>> keys;
    bool asked = true;
    if (flavour == 1 && InNameList(ctx_.globals.PrtBasName, ctx_.catalogue("IsbtnPrinterStatus"))) {
        std::uint8_t reply[kStatusReplySize1] = {};
        const int n = kv.GetValRaw(kv::value::PrinterStatus, reply);
        // When n is not above zero, keys stays nullopt and becomes ReadFailure; a reply shorter
        // than 20 bytes also gives nullopt, since the decoder needs exactly 20.
        if (n > 0) keys = StatusKeysFlavour1(std::span<const std::uint8_t>(reply, static_cast<std::size_t>(n)));
    } else if (flavour == 2) {
        std::uint8_t reply[kStatusReplySize2] = {};
        const int n = kv.GetValRaw(kv::value::PrinterStatus, reply);
        if (n > 0) keys = StatusKeysFlavour2(std::span<const std::uint8_t>(reply, static_cast<std::size_t>(n)));
    } else {
        asked = false;
    }
    // When nothing was asked, shown stays Nothing and keys stays empty.
    if (asked) {
        result.shown = keys ? PrinterStatusResult::Shown::Conditions : PrinterStatusResult::Shown::ReadFailure;
        if (keys) result.keys = std::move(*keys);
    }
    return result;
}

}  // namespace zarvo
