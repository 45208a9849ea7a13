// The key/value protocol over the whole stack: the real TCP transport to
// zarvo-sim on 127.0.0.1, and the same stack in process on a simulated library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/PortAliases.h"
#include "connection/PrinterChannel.h"
#include "connection/SystemPrinterLibrary.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueNames.h"
#include "protocol/KeyValueProtocol.h"
#include "protocol/ParameterBlock.h"
#include "protocol/PrinterLanguage.h"
#include "protocol/ProtocolFlavour.h"
#include "sim/SimulatedPrinterLibrary.h"
#include "support/DeviceTimings.h"
#include "support/RecordingUiPort.h"
#include "support/SimProcess.h"

namespace zarvo {
namespace {

using namespace std::string_literals;

// SystemPrinterLibrary + PrinterChannel + ChannelTransport + KeyValueProtocol,
// as the program puts them together.
struct TcpStack {
    // The channel is created from the port aliases and the test device timings.
    SystemPrinterLibrary library{std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()};
    SystemClock clock;
    test::RecordingUiPort ui;
    // The message lookup returns each key unchanged, so recorded boxes hold the raw keys.
    UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
    // Members are built in declaration order, and the channel keeps a pointer to this field.
    // Clock, messages and language must therefore come before channel, and channel before
    // transport and kv.
    int language = kLangTspl;
    PrinterChannel channel{clock, messages, &language};
    ChannelTransport transport{channel};
    KeyValueProtocol kv{transport, clock};

    explicit TcpStack(int port) {
        channel.setLibrary(&library);
        // The port comes from the simulator process, which asks for port 0 so the system picks a
        // free one.
        channel.portSetting = "NET,127.0.0.1:" + std::to_string(port);
        EXPECT_EQ(channel.ChannelCreate("Zarvo ZL-420T"), 0);
    }
    // Only the key/value tests open the channel; the block transfer tests hand the unopened
    // transport to ParameterBlockTransfer.
    bool open() { return channel.OpenWithMessage(); }
};

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One process for the whole suite runs four printers; tcpPort(i) returns the port of the
        // i-th printer in argument order.
        sim_ = new test::SimProcess({"--printer", "127.0.0.1:0,profile=tspl-flavour1", "--printer",
                                     "127.0.0.1:0,profile=flavour2", "--printer", "127.0.0.1:0,profile=block-only",
                                     "--printer", "127.0.0.1:0,profile=two-language"});
    }
    static void TearDownTestSuite() {
        delete sim_;
        sim_ = nullptr;
    }
    // Each test stops early if the shared process did not start.
    void SetUp() override { ASSERT_TRUE(sim_->ready()); }
    static test::SimProcess* sim_;
};
test::SimProcess* EndToEnd::sim_ = nullptr;

TEST_F(EndToEnd, Flavour1GetSetAndDo) {
    TcpStack s(sim_->tcpPort(0));
    ASSERT_TRUE(s.open());
    // Model "M" appears only in the first list, so flavour 1 is chosen; at the Flavour2 test it
    // appears only in the second list, giving 2.
    EXPECT_EQ(ChooseProtocolFlavour(s.kv, "M", {",M,", ""}, 2), 1);
    EXPECT_EQ(s.kv.GetVal(kv::value::Ppl), "tsc");
    EXPECT_EQ(s.kv.GetVal("serial_no"), "ZS20240001");
    // SetValLower sends the value lower-cased, so "BLINE" reads back as "bline".
    EXPECT_EQ(s.kv.SetValLower("media_sensor", "BLINE"), 0);
    EXPECT_EQ(s.kv.SetVal("density", "12"), 0);
    EXPECT_EQ(s.kv.GetVal("density"), "12");
    EXPECT_EQ(s.kv.GetVal("media_sensor"), "bline");
    // factory_default takes density from the 12 set above back to 8.
    EXPECT_EQ(s.kv.DoCmd("factory_default"), 0);
    EXPECT_EQ(s.kv.GetVal("density"), "8");
    EXPECT_EQ(s.kv.SendLine("ZZZFRONT"), "FRONT:OK\r\n");
    s.channel.CloseAndRelease();
    EXPECT_TRUE(s.ui.boxes.empty());
}

TEST_F(EndToEnd, Flavour2KeyFrames) {
    TcpStack s(sim_->tcpPort(1));
    ASSERT_TRUE(s.open());
    EXPECT_EQ(ChooseProtocolFlavour(s.kv, "M", {"", ",M,"}, 1), 2);
    std::uint8_t density = 0;
    // The key reads return how many bytes they got: 1 for a byte, 2 for a word, 4 for a double
    // word.
    EXPECT_EQ(s.kv.GetKeyByte(kv::key::Density, density), 1);
    EXPECT_EQ(density, 8);
    EXPECT_EQ(s.kv.SetKeyByte(kv::key::Density, 14), 0);
    EXPECT_EQ(s.kv.GetKeyByte(kv::key::Density, density), 1);
    EXPECT_EQ(density, 14);
    std::uint32_t baud = 0;
    EXPECT_EQ(s.kv.GetKeyDWord(kv::key::ComBaud, baud), 4);
    EXPECT_EQ(baud, 9600u);
    EXPECT_EQ(s.kv.SetKeyText(kv::key::BtName, "Shelf-7", 32, false), 0);
    EXPECT_EQ(s.kv.GetKeyText(kv::key::BtName, 32), "Shelf-7");
    std::int16_t tear = 0;
    std::uint16_t raw = 0;
    EXPECT_EQ(s.kv.GetKeyWord(kv::key::TearOff, raw), 2);
    // The unsigned word is reinterpreted as signed: a raw 0xFFF4 (65524) reads as -12.
    tear = static_cast<std::int16_t>(raw);
    EXPECT_EQ(tear, -12);
    EXPECT_EQ(s.kv.DoCmdRead("get_counter heat"), 123456);
    s.channel.CloseAndRelease();
}

TEST_F(EndToEnd, ParameterBlockReadModifyWrite) {
    TcpStack s(sim_->tcpPort(2));
    ParameterBlockTransfer transfer(s.transport, s.clock);
    ParameterBlock block{};
    // The block is read without calling open(); the transfer works directly on the transport.
    ASSERT_EQ(transfer.Read(block, kLangTspl), BlockReadStatus::Ok);
    EXPECT_EQ(block[0], kParameterBlockMarker);
    EXPECT_EQ(block[34], 8);
    block[34] = 12;
    block[132] = 3;
    ASSERT_TRUE(transfer.WriteParameterBlock(block, kLangTspl));
    ParameterBlock again{};
    ASSERT_EQ(transfer.Read(again, kLangTspl), BlockReadStatus::Ok);
    EXPECT_EQ(again[34], 12);
    EXPECT_EQ(again[132], 3);
    // The stored checksum is the last two bytes, 254 and 255, low byte first, and must match
    // BlockChecksum of the block read back.
    EXPECT_EQ(BlockChecksum(again), static_cast<std::uint16_t>(again[254] | again[255] << 8));
    EXPECT_TRUE(s.ui.boxes.empty());
}

TEST_F(EndToEnd, TwoLanguagePrinterAnswersTheLanguageQuery) {
    TcpStack s(sim_->tcpPort(3));
    ASSERT_TRUE(s.open());
    const LanguageDetectionLists lists{{"", "", "", ""}, ",Two,", ""};
    EXPECT_EQ(DetectPrinterLanguage(s.kv, "Two", 1, lists).code, kLangCpcl);
    EXPECT_EQ(s.channel.lastReadCount, 1u);
    s.channel.CloseAndRelease();
}

TEST(EndToEndFaults, WrongBlockAndSilentPrinterOverTcp) {
    // A separate process whose printers each carry the fault named in their argument.
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=block-only,badsum=1", "--printer",
                          "127.0.0.1:0,profile=block-only,split=100,splitdelay=350", "--printer",
                          "127.0.0.1:0,profile=tspl-flavour1,silent=1"});
    ASSERT_TRUE(sim.ready());
    ParameterBlock block{};
    TcpStack bad(sim.tcpPort(0));
    // A block whose checksum is wrong is reported as ChecksumFailed rather than Ok.
    EXPECT_EQ(ParameterBlockTransfer(bad.transport, bad.clock).Read(block, kLangTspl), BlockReadStatus::ChecksumFailed);
    TcpStack late(sim.tcpPort(1));  // the rest comes after the first pause
    EXPECT_EQ(ParameterBlockTransfer(late.transport, late.clock).Read(block, kLangTspl), BlockReadStatus::Ok);
    TcpStack silent(sim.tcpPort(2));
    ASSERT_TRUE(silent.open());
    // A printer that never answers yields an empty reply instead of a hang.
    EXPECT_EQ(silent.kv.GetVal("version"), "");
    silent.channel.CloseAndRelease();
}

TEST(EndToEndFaults, BlockWriteIntoAConnectionThePrinterDroppedFails) {
    test::SimProcess sim(
        {"--printer", "127.0.0.1:0,profile=block-only,drop=10", "--printer", "127.0.0.1:0,profile=block-only"});
    ASSERT_TRUE(sim.ready());
    ParameterBlock block{};
    TcpStack kept(sim.tcpPort(1));
    ASSERT_EQ(ParameterBlockTransfer(kept.transport, kept.clock).Read(block, kLangTspl), BlockReadStatus::Ok);
    block[34] = 12;
    EXPECT_TRUE(ParameterBlockTransfer(kept.transport, kept.clock).WriteParameterBlock(block, kLangTspl));
    TcpStack dropped(sim.tcpPort(0));
    // The same block write that succeeded on the intact connection fails on the one the printer
    // dropped.
    EXPECT_FALSE(ParameterBlockTransfer(dropped.transport, dropped.clock).WriteParameterBlock(block, kLangTspl));
}

// The same stack in process: a printer of a chosen profile behind a port
// setting, and its journal of what it received.
TEST(InProcessStack, GdsFactoryResetInFactoryModeReachesThePrinterInOrder) {
    ManualClock clock;
    test::RecordingUiPort ui;
    UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
    sim::SimulatedPrinterLibrary library;
    auto printer = library.attach("NET,127.0.0.1:9100", sim::PrinterProfile::Flavour2(), &clock);
    int language = kLangTspl;
    PrinterChannel channel{clock, messages, &language};
    channel.setLibrary(&library);
    channel.portSetting = "NET,127.0.0.1:9100";
    ChannelTransport transport{channel};
    // The protocol gets an extra argument 0 here; the first key frame the printer logs reports
    // access mode 0.
    KeyValueProtocol kv{transport, clock, 0};
    ASSERT_EQ(channel.ChannelCreate("Zarvo ZL-425K"), 0);
    ASSERT_EQ(channel.ChannelOpen(channel.portSetting), 0);
    // The model name is found in the second list, so flavour 2 is chosen; this sends the "getval
    // printer_version" that heads the journal.
    ASSERT_EQ(ChooseProtocolFlavour(kv, "Zarvo ZL-425K", {"", ",Zarvo ZL-425K,"}, 1), 2);
    // A single zero byte is sent as the block for clr_param_zone and journaled as "[00]".
    const std::uint8_t factoryByte[1] = {0x00};
    EXPECT_EQ(kv.DoCmd("unlock_para"), 0);
    EXPECT_EQ(kv.DoCmdBlock("clr_param_zone", factoryByte), 0);
    EXPECT_EQ(kv.DoCmd("reset_printer"), 0);
    std::uint8_t ppl = 0;
    EXPECT_EQ(kv.GetKeyByte(kv::key::Ppl, ppl), 1);
    channel.ChannelClose();
    // The journal proves the order: the flavour query, unlock, clear, reset, then the key read of
    // 312 with one byte.
    EXPECT_EQ(printer->commandLog(),
              (std::vector<std::string>{"getval printer_version", "do unlock_para", "do clr_param_zone [00]",
                                        "do reset_printer", "getkey 312/1"}));
    EXPECT_EQ(printer->keyFrames().at(0).accessMode, 0);
    EXPECT_EQ(ppl, 4);
}

}  // namespace
}  // namespace zarvo
