// The update-mode transfer step by step against in-memory printers: the
// packet bytes, each way into update mode with its waits, the acknowledgement
// rounds, and every ending (success only after the last acknowledgement, the
// port closed each time).
#include <gtest/gtest.h>

#include <algorithm>

#include "connection/PrinterChannel.h"
#include "downloads/TransferPackets.h"
#include "firmware/UpdateModeTransfer.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinterLibrary.h"
#include "support/RecordingUiPort.h"

using namespace zarvo;
using Bytes = std::vector<std::uint8_t>;
using Kind = StepOutcome::Kind;

namespace {

Bytes counting(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + 5);
    return b;
}

std::uint32_t le(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

constexpr const char* kPort = "NET,127.0.0.1:9100";

// A channel on an in-memory printer of the setup text; waits on a manual clock
// that also times the printer's reboot and late answers.
struct Bench {
    explicit Bench(const std::string& setup) {
        std::string error;
        auto parsed = sim::PrinterSetup::parse(setup, &error);
        EXPECT_TRUE(parsed) << setup << ": " << error;
        printer = std::make_shared<sim::SimulatedPrinter>(parsed->profile, &clock);
        printer->faults() = parsed->faults;
        library.attach(kPort, printer);
        channel.setLibrary(&library);
        channel.portSetting = kPort;
        EXPECT_EQ(channel.ChannelCreate("Zarvo ZM-220"), 0);
    }

    // Steps to the ending, the clock advanced by every delay. `atEachStep`
    // sees the transfer after each step.
    StepOutcome run(UpdateModeTransfer& t, const std::function<void(UpdateModeTransfer&)>& atEachStep = {}) {
        for (int i = 0; i < 100000; ++i) {
            const StepOutcome o = t.step();
            if (atEachStep) atEachStep(t);
            if (o.ended()) return o;
            clock.advanceMs(o.delay.count());
        }
        ADD_FAILURE() << "no ending";
        return StepOutcome::failed("none");
    }
    // Virtual time at which the journal first held a line beginning with `what` (-1: never).
    std::int64_t timeOf(const std::string& what) const {
        for (auto& [t, line] : timeline)
            if (line.starts_with(what)) return t;
        return -1;
    }
    StepOutcome runTimed(UpdateModeTransfer& t) {
        return run(t, [this](UpdateModeTransfer&) {
            auto log = printer->commandLog();
            for (std::size_t i = seen; i < log.size(); ++i) timeline.emplace_back(clock.monotonicMs(), log[i]);
            seen = log.size();
        });
    }
    bool portClosed() { return channel.ChannelWrite(std::string_view("x")) != 0; }
    sim::UpdateModeState state() {
        auto lock = printer->lock();
        return printer->updateMode();
    }
    UpdateModeTransfer::Setup setup(Bytes file, UpdateEntry entry, int pause = 0, int flavour = 1) {
        return {std::move(file), {entry, pause}, flavour, kPort};
    }

    ManualClock clock;
    test::RecordingUiPort ui;
    UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
    int language = 1;
    PrinterChannel channel{clock, messages, &language};
    sim::SimulatedPrinterLibrary library;
    std::shared_ptr<sim::SimulatedPrinter> printer;
    std::vector<std::pair<std::int64_t, std::string>> timeline;
    std::size_t seen = 0;
};

}  // namespace

TEST(UpdatePacket, BytesOffsetsLengthsAndCrc) {
    const Bytes file = counting(5000);
    const std::string head = std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "do \"ota\"\r\n";
    const struct { std::size_t offset, n; } packets[] = {{0, 4096}, {4096, 904}};
    for (auto [offset, n] : packets) {
        const Bytes p = UpdatePacket(file, offset, 4096);
        ASSERT_EQ(p.size(), 29 + n) << "offset " << offset;
        EXPECT_EQ(std::string(p.begin(), p.begin() + 17), head);
        EXPECT_EQ(le(p, 17), offset);
        EXPECT_EQ(le(p, 21), n);
        EXPECT_EQ(le(p, 25), ChunkCrc32(std::span(file).subspan(offset, n)));
        EXPECT_TRUE(std::equal(p.begin() + 29, p.end(), file.begin() + static_cast<std::ptrdiff_t>(offset)));
    }
    // The CRC field of a known piece: "123456789" carries D202D277.
    const Bytes digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(le(UpdatePacket(digits, 0, 4096), 25), 0xD202D277u);
    EXPECT_TRUE(UpdatePacket(file, 5000, 4096).empty());
    EXPECT_TRUE(UpdatePacket(file, 0, 0).empty());
}

TEST(UpdateEntry, ChosenByModelInOrder) {
    struct Row {
        int line;
        UpdateEntryFacts facts;
        std::optional<UpdateEntry> entry;
        int pause;
    };
    const Row rows[] = {
        {1, {.wifiMode = 1, .inWifiList = true, .inQuickOtaList = true}, UpdateEntry::WifiOta, 0},
        // Wi-Fi mode for a model outside the Wi-Fi list is refused, never a main-firmware path.
        {2, {.wifiMode = 1, .inQuickOtaList = true}, std::nullopt, 0},
        {3, {.inWifiList = true, .inQuickOtaList = true}, UpdateEntry::QuickOta, 0},
        {4, {.headBinType1 = true}, UpdateEntry::EnterOtaReopen, 0},
        {5, {.headBinType1 = true, .inSecondGeneration = true}, UpdateEntry::AlreadyInMode, 0},
        {6, {}, UpdateEntry::RawBytes, 5000},
        {7, {.inLongPauseList = true}, UpdateEntry::RawBytes, 10000},
        {8, {.flavour = 2}, UpdateEntry::AlreadyInMode, 0},
        {9, {.inSecondGeneration = true}, UpdateEntry::AlreadyInMode, 0},
    };
    for (const Row& r : rows) {
        const auto c = ChooseUpdateEntry(r.facts);
        ASSERT_EQ(c.has_value(), r.entry.has_value()) << "line " << r.line;
        if (!c) continue;
        EXPECT_EQ(c->entry, *r.entry) << "line " << r.line;
        EXPECT_EQ(c->rebootPauseMs, r.pause) << "line " << r.line;
    }
}

TEST(UpdateModeTransfer, FiveThousandBytesInTwoPacketsWithProgress) {
    Bench b("tspl-flavour1,quickota=1,otasize=4096");
    const Bytes file = counting(5000);
    UpdateModeTransfer t(b.channel, b.setup(file, UpdateEntry::QuickOta));
    std::vector<std::size_t> kbSent;
    const StepOutcome end = b.run(t, [&](UpdateModeTransfer& x) {
        if (x.packetIndex() > kbSent.size()) kbSent.push_back(x.kbSent());
    });
    EXPECT_EQ(end.kind, Kind::Finished);
    EXPECT_EQ(end.messageKey, "_DownloadSuccess");
    EXPECT_EQ(t.packetCount(), 2u);
    EXPECT_EQ(t.kbTotal(), 5u);
    EXPECT_EQ(kbSent, (std::vector<std::size_t>{4, 5}));
    const auto s = b.state();
    EXPECT_EQ(s.image, std::string(file.begin(), file.end()));
    EXPECT_EQ(s.entries, (std::vector<std::string>{"enter_ota"}));
    EXPECT_FALSE(s.ended);  // "^END" only for flavour 2
    EXPECT_TRUE(b.portClosed());
}

// Each way into update mode: what the printer got, when the packet size was
// asked for, and the ending.
TEST(UpdateModeTransfer, WaysIntoUpdateModeWithTheirWaits) {
    struct Row {
        int line;
        std::string setup;
        UpdateEntry entry;
        int pause, flavour;
        Kind kind;
        std::string entered;     // UpdateModeState::entries
        std::int64_t askedAtMs;  // getval pack_length, -1: never
    };
    const Row rows[] = {
        {1, "quickota=1", UpdateEntry::QuickOta, 0, 1, Kind::Finished, "enter_ota", 1000},
        // A printer that reboots instead of answering "OK": no reply in 20 reads.
        {2, "reboot=500", UpdateEntry::QuickOta, 0, 1, Kind::Failed, "enter_ota", -1},
        // Reopened every second: back at 7 s, the packet size is asked at 7 s.
        {3, "reboot=7000", UpdateEntry::EnterOtaReopen, 0, 1, Kind::Finished, "enter_ota", 7000},
        {4, "reboot=never", UpdateEntry::EnterOtaReopen, 0, 1, Kind::Failed, "enter_ota", -1},
        {5, "reboot=3000", UpdateEntry::RawBytes, 5000, 1, Kind::Finished, "raw", 5000},
        {6, "reboot=3000", UpdateEntry::RawBytes, 10000, 1, Kind::Finished, "raw", 10000},
        {7, "reboot=6000", UpdateEntry::RawBytes, 5000, 1, Kind::Failed, "raw", -1},
        {8, "", UpdateEntry::WifiOta, 0, 1, Kind::Finished, "wifi_enter_ota", 0},
        // A flavour 2 printer already in update mode gets "^END" after the last packet.
        {9, "", UpdateEntry::AlreadyInMode, 0, 2, Kind::Finished, "", 0},
    };
    for (const Row& r : rows) {
        Bench b("tspl-flavour1,otasize=1024," + r.setup);
        if (r.entry == UpdateEntry::AlreadyInMode) {
            auto lock = b.printer->lock();
            b.printer->updateMode().active = true;
        }
        const Bytes file = counting(3000);
        UpdateModeTransfer t(b.channel, b.setup(file, r.entry, r.pause, r.flavour));
        const StepOutcome end = b.runTimed(t);
        EXPECT_EQ(end.kind, r.kind) << "line " << r.line << " " << end.messageKey;
        if (r.kind == Kind::Failed) {
            EXPECT_EQ(end.messageKey, "FormDownloadFont_ErrIO") << "line " << r.line;
        }
        const auto s = b.state();
        EXPECT_EQ(s.entries.empty() ? "" : s.entries.front(), r.entered) << "line " << r.line;
        EXPECT_EQ(b.timeOf("getval pack_length"), r.askedAtMs) << "line " << r.line;
        if (r.kind == Kind::Finished) {
            const std::string& image = r.entry == UpdateEntry::WifiOta ? s.wifiImage : s.image;
            EXPECT_EQ(image, std::string(file.begin(), file.end())) << "line " << r.line;
            EXPECT_EQ(s.ended, r.flavour == 2) << "line " << r.line;
        }
        EXPECT_EQ(t.updateModeEntered(), r.entry != UpdateEntry::AlreadyInMode) << "line " << r.line;
        EXPECT_TRUE(b.portClosed()) << "line " << r.line;
    }
    // The reboot that never ends: given up 15 s after the command.
    Bench never("tspl-flavour1,reboot=never");
    UpdateModeTransfer t(never.channel, never.setup(counting(10), UpdateEntry::EnterOtaReopen));
    never.run(t);
    EXPECT_EQ(never.clock.monotonicMs(), 15000);
}

// Printer faults after update mode was entered: never "_DownloadSuccess".
TEST(UpdateModeTransfer, FaultsEndWithTheErrorAndAClosedPort) {
    struct Row {
        int line;
        std::string faults;
        Kind kind;
        int packetsReceived;
    };
    const Row rows[] = {
        {1, "otaerr=1", Kind::Failed, 1},
        {2, "otaerr=3", Kind::Failed, 3},
        {3, "otasilent=2", Kind::Failed, 2},
        {4, "otapacklen=2", Kind::Failed, 0},
        {5, "otapacklen=0", Kind::Failed, 0},
        {6, "otadrop=2", Kind::Failed, 2},
        // The last acknowledgement 30 s late is still waited for; 40 s late is not.
        {7, "otalate=3,otalatems=30000", Kind::Finished, 3},
        {8, "otalate=3,otalatems=40000", Kind::Failed, 3},
        // Another packet's acknowledgement only has its six short rounds.
        {9, "otalate=1,otalatems=5000", Kind::Failed, 1},
    };
    for (const Row& r : rows) {
        Bench b("tspl-flavour1,quickota=1,otasize=1024," + r.faults);
        UpdateModeTransfer t(b.channel, b.setup(counting(2500), UpdateEntry::QuickOta));
        const StepOutcome end = b.run(t);
        EXPECT_EQ(end.kind, r.kind) << "line " << r.line;
        if (r.kind == Kind::Failed) {
            EXPECT_EQ(end.messageKey, "FormDownloadFont_ErrIO") << "line " << r.line;
        }
        EXPECT_EQ(b.state().packets, r.packetsReceived) << "line " << r.line;
        EXPECT_TRUE(b.portClosed()) << "line " << r.line;
        EXPECT_EQ(t.step().kind, r.kind) << "line " << r.line << ": the ending stays";
    }
}

TEST(UpdateModeTransfer, StopAndEmptyFile) {
    Bench b("tspl-flavour1,quickota=1,otasize=1024");
    UpdateModeTransfer t(b.channel, b.setup(counting(5000), UpdateEntry::QuickOta));
    for (int i = 0; i < 100 && t.packetIndex() < 2; ++i) b.clock.advanceMs(t.step().delay.count());
    t.stop();
    EXPECT_EQ(t.step().kind, Kind::Stopped);
    EXPECT_EQ(t.step().messageKey, "FormFirmware_Stopped");
    EXPECT_TRUE(t.updateModeEntered());
    EXPECT_TRUE(b.portClosed());
    EXPECT_EQ(b.state().packets, 2);

    // An empty file is refused before anything is sent.
    Bench e("tspl-flavour1,quickota=1");
    UpdateModeTransfer empty(e.channel, e.setup({}, UpdateEntry::QuickOta));
    const StepOutcome end = e.run(empty);
    EXPECT_EQ(end.kind, Kind::Failed);
    EXPECT_EQ(end.messageKey, kEmptyFirmwareFileKey);
    EXPECT_TRUE(e.printer->received().empty());
}
