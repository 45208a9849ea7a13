/*
 * Checks the scan test's size fields, triggers the printer's scanner over the TSPL channel until
 * it returns bytes, and prints them as a TSPL label. ScanLines splits the scan, ScanTextField
 * escapes each line, and ScanLabel assembles the whole label that Run writes in one piece.
 */
#include "testprint/ScanTest.h"

#include <array>
#include <cstdint>

#include "core/TextFiles.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

// Width is checked first, so only the first bad field's key is reported; width "120" gives
// WidthTooLarge, height "0" gives HeightInvalid.
ScanSizeCheck CheckScanSize(std::string_view width, std::string_view height) {
    const auto w = parseInteger(trimView(width));
    if (!w || *w < 1) return {std::nullopt, scankey::WidthInvalid};
    if (*w > kScanMaxWidthMm) return {std::nullopt, scankey::WidthTooLarge};
    const auto h = parseInteger(trimView(height));
    if (!h || *h < 1 || *h > 100000) return {std::nullopt, scankey::HeightInvalid};
    return {ScanLabelSize{static_cast<int>(*w), static_cast<int>(*h)}, {}};
}

std::vector<std::string> ScanLines(std::string_view scanned) {
    // Starting with one empty line makes "A\r\nB\n" split into "A", "B", "" and then, after the
    // pop, {"A","B"}; empty input yields no lines, and inner empty lines are kept.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        const char c = scanned[i];
        if (c == '\0') continue;
        if (c == '\r' || c == '\n') {
            // CR LF is one line end; so is a CR or an LF on its own.
            if (c == '\r' && i + 1 < scanned.size() && scanned[i + 1] == '\n') ++i;
            lines.emplace_back();
            continue;
        }
        lines.back() += c;
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// A line say "hi" becomes say \["]hi\["].
std::string ScanTextField(std::string_view line) { return replaceAll(std::string(line), "\"", "\\[\"]"); }

std::string ScanLabel(const ScanLabelSize& size, std::string_view scanned) {
    std::string label =
        "CLS\r\nSIZE " + std::to_string(size.widthMm) + " mm," + std::to_string(size.heightMm) + " mm\r\n";
    // Rows start at y = 10 and step by 40, so three lines sit at 10, 50 and 90.
    int y = 10;
    for (const std::string& line : ScanLines(scanned)) {
        label += "TEXT 10," + std::to_string(y) + ",\"9\",0,50,50,\"" + ScanTextField(line) + "\"\r\n";
        y += 40;
    }
    return label + "PRINT 1\r\n";
}

ScanTestResult ScanTest::Run(std::string_view width, std::string_view height, const std::function<void(int)>& attempt) {
    const ScanSizeCheck check = CheckScanSize(width, height);
    if (!check.size) {
        const std::vector<std::string> args = check.messageKey == scankey::WidthTooLarge
                                                  ? std::vector<std::string>{std::to_string(kScanMaxWidthMm)}
                                                  : std::vector<std::string>{};
        if (ctx_.error) ctx_.error(ctx_.Text(check.messageKey, args));
        return ScanTestResult::Refused;
    }
    // The label is TSPL: every exchange goes through the TSPL channel.
    ChannelTransport transport(ctx_.channel, ChannelTransport::Route::OpenTsplChannel);
    KeyValueProtocol kv(ctx_.protocolSettings, transport);
    PrinterChannel& channel = ctx_.channel;
    // This first open only tests the port; each attempt below opens it again.
    const int opened = channel.ChannelOpen(channel.portSetting);
    if (!OpenSucceeded(opened)) {
        channel.ChannelClose();
        if (ctx_.error) ctx_.error(channel.OpenFailureText(opened));
        return ScanTestResult::NotOpened;
    }
    for (int n = 1; n <= kScanAttempts; ++n) {
        // Each attempt waits 100 ms first, so the first trigger comes at least that long after the
        // open.
        ctx_.clock.sleepMs(kScanTimerMs);
        if (RfidScanCancelled()) {
            channel.ChannelClose();
            return ScanTestResult::Cancelled;
        }
        if (attempt) attempt(n);
        std::string scanned;
        // A failed open or a rejected scan_trigger skips the reads, leaving the attempt empty.
        if (OpenSucceeded(channel.ChannelOpen(channel.portSetting)) && kv.DoCmd("scan_trigger") == 0) {
            std::array<std::uint8_t, kScanReadBytes> buffer{};
            // Reading stops at the first non-empty read, after ten reads, or on cancellation.
            for (int read = 0; read < kScanReads && scanned.empty() && !RfidScanCancelled(); ++read) {
                ctx_.clock.sleepMs(kScanReadGapMs);
                std::size_t count = 0;
                if (channel.ChannelRead(buffer.data(), buffer.size(), &count) == 0 && count <= buffer.size())
                    scanned.assign(reinterpret_cast<const char*>(buffer.data()), count);
            }
        }
        if (!scanned.empty()) {
            lastLabel_ = ScanLabel(*check.size, scanned);
            channel.ChannelWrite(lastLabel_);
            channel.ChannelClose();
            return ScanTestResult::Printed;
        }
        channel.ChannelClose();
    }
    // A cancellation during the last attempt's reads is reported as Cancelled, not as nothing
    // scanned.
    if (RfidScanCancelled()) return ScanTestResult::Cancelled;
    if (ctx_.error) ctx_.error(ctx_.Text(scankey::NothingScanned));
    return ScanTestResult::Nothing;
}

}  // namespace zarvo
