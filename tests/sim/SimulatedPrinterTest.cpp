/*
 * Tests that a setup string becomes a PrinterProfile and that a SimulatedPrinter parses input
 * split across writes, hands it to added handlers, and injects faults. The helpers `take` and
 * `send` turn the printer's byte-pointer API into strings, so each check reads as text in and text
 * out. Faults are checked against a ManualClock, so delays pass only when the test advances it.
 */
#include <gtest/gtest.h>

#include "sim/PrinterProfile.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {
namespace {

// Reads at most 256 bytes of pending output; anything longer stays queued for the next call, which
// is enough for the short answers here.
std::string take(SimulatedPrinter& p) {
    std::uint8_t b[256];
    std::size_t n = p.takeOutput(b, sizeof b);
    return std::string(reinterpret_cast<char*>(b), n);
}

// Passes a string's bytes to the pointer-and-size overload of receive.
void send(SimulatedPrinter& p, std::string_view bytes) {
    p.receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(PrinterProfile, ParsesNamedProfilesAndEntries) {
    std::string error;
    // Entries may be separated by ';' or ','; vid is read as hex with or without "0x", and set.*
    // entries land in `settings` under the name after the dot.
    auto p = PrinterProfile::parse("cpcl;sn=X1,vid=1a2b;pid=0x0C;set.density=8;flavour=2", &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->language, 3);
    EXPECT_EQ(p->serialNumber, "X1");
    EXPECT_EQ(p->usbVid, 0x1A2B);
    EXPECT_EQ(p->usbPid, 0x000C);
    EXPECT_EQ(p->settings.at("density"), "8");
    EXPECT_EQ(p->flavour, 2);
    // Each nokey entry removes that key from the profile's built-in keys, leaving 8.
    auto linnet = PrinterProfile::parse("linnet,nokey=404,nokey=416", &error);
    ASSERT_TRUE(linnet) << error;
    EXPECT_EQ(linnet->keys.size(), 8u);
    EXPECT_EQ(linnet->keys.count(404) + linnet->keys.count(416), 0u);
    EXPECT_EQ(linnet->keys.at(208).width, 2u);
    // Each string must fail and leave a message: an unknown profile, out-of-range or non-hex
    // values, an overlong serial number, an unknown entry, a bare word and nokey values that are
    // no number or too big.
    for (const char* bad : {"nosuch", "flavour=3", "vid=12345", "vid=zz", "sn=0123456789012345678901234567890123",
                            "language=9", "oops=1", "model", "linnet,nokey=x", "linnet,nokey=65536"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PrinterProfile::parse(bad, &error));
        EXPECT_FALSE(error.empty());
    }
}

// A handler added later, as the key/value protocol will be.
class EchoHandler : public CommandHandler {
public:
    // An empty Match means the input is not this handler's; it waits for a newline, then replies
    // with the text after "ECHO " including the newline: for "ECHO hello\n", nl is 10 and
    // substr(5, 6) is "hello\n", and nl + 1 bytes are consumed.
    Match handle(SimulatedPrinter& printer, std::string_view input) override {
        if (!input.starts_with("ECHO ")) return {};
        auto nl = input.find('\n');
        if (nl == std::string_view::npos) return {Outcome::NeedMore, 0};
        printer.reply(input.substr(5, nl - 4));
        return {Outcome::Handled, nl + 1};
    }
};

TEST(SimulatedPrinter, HandlersSeeCommandsSplitAcrossWritesAndSkipUnknownLines) {
    SimulatedPrinter p;
    p.addHandler(std::make_shared<EchoHandler>());
    // "PRINT 1" is an unknown line and is skipped; ZZZGETSN split over three writes is answered
    // only once its line end arrives.
    send(p, "PRINT 1\r\nZZZGE");
    EXPECT_EQ(take(p), "");
    send(p, "TSN\r");
    send(p, "\nECHO hel");
    EXPECT_EQ(take(p), "ZS20240001\r\n");
    send(p, "lo\nZZZGETSNX\n");
    EXPECT_EQ(take(p), "hello\n");  // the malformed query is dropped with its line
    // The traffic keeps every byte received, whether a handler took it or not.
    EXPECT_EQ(p.traffic().received(), "PRINT 1\r\nZZZGETSN\r\nECHO hello\nZZZGETSNX\n");
}

TEST(SimulatedPrinter, FaultsSilenceDelayAndDrop) {
    ManualClock clock;
    // With a ManualClock, delayed output waits until the test advances time.
    SimulatedPrinter p({}, &clock);
    p.faults().replyDelayMs = 100;
    send(p, "ZZZGETSN\n");
    EXPECT_EQ(p.msUntilNextOutput(), 100);
    EXPECT_EQ(take(p), "");
    clock.advanceMs(100);
    EXPECT_EQ(take(p), "ZS20240001\r\n");

    // Faults are reset before each case so that the previous delay does not carry over.
    p.faults() = {};
    p.faults().silent = true;
    send(p, "ZZZGETSN\n");
    // A silent printer schedules no output at all, so there is no time until the next one.
    EXPECT_EQ(p.msUntilNextOutput(), std::nullopt);

    p.faults() = {};
    // Six bytes pass the limit of four, so receive fails and the printer counts as dropped; later
    // writes fail too until connect resets it.
    p.faults().dropAfterBytes = 4;
    p.connect();
    EXPECT_FALSE(p.receive(reinterpret_cast<const std::uint8_t*>("ABCDEF"), 6));
    EXPECT_TRUE(p.dropped());
    EXPECT_FALSE(p.receive(reinterpret_cast<const std::uint8_t*>("G"), 1));
    p.connect();
    EXPECT_FALSE(p.dropped());
}

}  // namespace
}  // namespace zarvo::sim
