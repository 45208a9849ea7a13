// A TSPL and an ESC block form over TCP to zarvo-sim on 127.0.0.1: the
// family profiles by name, the real transport, read-modify-write, read again.
#include <gtest/gtest.h>

#include <string>

#include "connection/PortAliases.h"
#include "connection/PrinterChannel.h"
#include "connection/SystemPrinterLibrary.h"
#include "core/AppGlobals.h"
#include "parameters/BlockForm.h"
#include "protocol/ChannelTransport.h"
#include "support/DeviceTimings.h"
#include "support/RecordingUiPort.h"
#include "support/SimProcess.h"
#include "tests/parameters/BlockTestItems.h"

namespace zarvo {
namespace {

// Uses the real system library with fixed port aliases and short device timings, and a real clock.
// Unlike the in-process bench, waits here take real time.
struct TcpStack {
    SystemPrinterLibrary library{std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()};
    SystemClock clock;
    test::RecordingUiPort ui;
    // Message keys pass through unchanged.
    UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
    int language;
    PrinterChannel channel{clock, messages, &language};
    ChannelTransport transport{channel};

    // The initializer sets language before the channel is built. The channel keeps a pointer to
    // it.
    TcpStack(int port, int lang, const char* model) : language(lang) {
        channel.setLibrary(&library);
        channel.portSetting = "NET,127.0.0.1:" + std::to_string(port);
        EXPECT_EQ(channel.ChannelCreate(model), 0);
    }
    // An exchange with no key text, no logger and nothing else set.
    BlockExchange exchange() { return BlockExchange{transport, clock, {}, language, {}, {}}; }
};

TEST(BlockFormOverTcp, ReadChangeSetAndReadAgain) {
    // Port 0 lets the system pick each printer's port. tcpPort(n - 1) must match the order of the
    // --printer arguments, so row 1 is Godwit and row 2 Warbler.
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=godwit", "--printer", "127.0.0.1:0,profile=warbler"});
    ASSERT_TRUE(sim.ready());
    struct Row {
        int n;
        const char* form;
        int language;
        const char* model;
        const char* component;
        ControlValue value;
        std::size_t at;
        std::uint8_t expected;
    } rows[] = {
        {1, "Godwit", kLangTspl, "Zarvo ZL-400G", "cmbDensity", {12, ""}, 34, 12},
        {2, "Warbler", kLangEsc, "Zarvo ZR-58W", "cmbPrintSpeed", {2, ""}, 92, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.n));
        const BlockFormLayout& layout = *FindBlockFormLayout(r.form);
        TcpStack s(sim.tcpPort(static_cast<std::size_t>(r.n - 1)), r.language, r.model);
        const BlockReadOutcome read = ReadFormBlock(s.exchange(), layout);
        ASSERT_TRUE(read.ok) << read.errorText;

        BlockFormState state(layout, kBlockBluetooth, test::StubItems);
        state.Accept(read.block);
        auto controls = state.SplitSetting();
        controls[*state.indexOf(r.component)] = r.value;
        const auto prepared = state.ReplacePrintSetting(controls, {});
        ASSERT_TRUE(prepared.block) << prepared.refusal;
        EXPECT_TRUE(WriteFormBlock(s.exchange(), *prepared.block, layout).written);

        // A second full read over a new exchange. It confirms what the printer kept, not what the
        // write sent.
        const BlockReadOutcome again = ReadFormBlock(s.exchange(), layout);
        ASSERT_TRUE(again.ok) << again.errorText;
        ParameterBlock expected = read.block;
        expected[r.at] = r.expected;
        // The expected block differs from the first read in one byte and its checksum only.
        StoreBlockChecksum(expected);
        EXPECT_EQ(again.block, expected);
        EXPECT_TRUE(s.ui.boxes.empty());
    }
}

}  // namespace
}  // namespace zarvo
