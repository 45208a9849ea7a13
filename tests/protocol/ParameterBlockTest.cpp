/*
 * Tests ParameterBlockTransfer. A read opens the USB channel, sends a language-specific request,
 * reads back the parameter block and closes the channel; a write sends a header and an edited
 * block with its checksum stored. The fixture joins a SimTransport to a printer that only speaks
 * the block protocol, and adds a ProtocolMessages pair that turns message keys into "<key>" and
 * collects reported errors. Reads return a status or a translated text and must leave the caller's
 * block untouched on any failure. Writes report open failures through the error sink as code,
 * colon, text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/AppGlobals.h"
#include "protocol/ParameterBlock.h"
#include "tests/protocol/SimTransport.h"

namespace zarvo {
namespace {

using test::SimTransport;

struct BlockFixture {
    explicit BlockFixture(int language = kLangTspl) : printer(sim::PrinterProfile::ParameterBlockOnly(language)) {}
    ManualClock clock;
    sim::SimulatedPrinter printer;
    SimTransport transport{printer, clock};
    std::vector<std::string> errors;
    // The first function maps a message key to text; the second receives reported errors, so tests
    // can check both the returned text and what was reported.
    ProtocolMessages messages{[](const std::string& key) { return "<" + key + ">"; },
                              [this](const std::string& m) { errors.push_back(m); }};
    ParameterBlockTransfer transfer{transport, clock, messages};
};

// Any byte copied in from a reply would show as a difference from a fresh sentinel.
ParameterBlock sentinel() {
    ParameterBlock b{};
    b.fill(0xEE);
    return b;
}

TEST(ParameterBlockRead, ValidBlockByTheRequestOfTheLanguage) {
    struct Row {
        int language;
        std::string request;
    };
    // TSPL asks with a text line, while ESC and CPCL share the same two-byte request.
    for (const Row& row : {Row{kLangTspl, "ZZZCR\n"},
                           Row{kLangEsc,
                               "\x12"
                               "b"},
                           Row{kLangCpcl,
                               "\x12"
                               "b"}}) {
        SCOPED_TRACE(row.language);
        BlockFixture f(row.language);
        ParameterBlock block = sentinel();
        EXPECT_EQ(f.transfer.ReadParameterBlock(block, row.language), "OK");
        EXPECT_EQ(block, f.printer.profile().parameterBlock);
        EXPECT_EQ(f.printer.received(), row.request);
        EXPECT_EQ(f.transport.calls, (std::vector<std::string>{"ChannelOpen(USB)", "ChannelClose"}));
        EXPECT_EQ(f.clock.sleptMs(), 250);
    }
}

TEST(ParameterBlockRead, BadBlocksAreNeverHandedBack) {
    struct Row {
        const char* name;
        std::function<void(BlockFixture&)> setup;
        BlockReadStatus status;
    };
    const std::vector<Row> rows = {
        {"marker not 78 although the sum is right", [](BlockFixture& f) { f.printer.faults().wrongBlockMarker = true; },
         BlockReadStatus::ReadFailed},
        {"wrong checksum", [](BlockFixture& f) { f.printer.faults().wrongBlockChecksum = true; },
         BlockReadStatus::ChecksumFailed},
        {"silent printer", [](BlockFixture& f) { f.printer.faults().silent = true; }, BlockReadStatus::ReadFailed},
        {"read error", [](BlockFixture& f) { f.transport.readError = 3; }, BlockReadStatus::ReadFailed},
        {"tail never comes",
         [](BlockFixture& f) {
             f.printer.faults().blockFirstPiece = 200;
             f.printer.faults().blockGapReads = 4;
         },
         BlockReadStatus::ReadFailed},
        {"request of the other language", [](BlockFixture& f) { f.printer.profile().language = kLangEsc; },
         BlockReadStatus::ReadFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BlockFixture f;
        row.setup(f);
        ParameterBlock block = sentinel();
        EXPECT_EQ(f.transfer.Read(block, kLangTspl), row.status);
        // Whatever went wrong, the block still holds the sentinel and the channel was closed.
        EXPECT_EQ(block, sentinel());
        EXPECT_EQ(f.transport.calls.back(), "ChannelClose");
    }
}

TEST(ParameterBlockRead, BlockInTwoPiecesIsJoined) {
    BlockFixture f;
    f.printer.faults().blockFirstPiece = 100;
    f.printer.faults().blockGapReads = 1;  // the rest comes only after the first full read gave up
    ParameterBlock block = sentinel();
    EXPECT_EQ(f.transfer.Read(block, kLangTspl), BlockReadStatus::Ok);
    EXPECT_EQ(block, f.printer.profile().parameterBlock);
    // Three reads: the first piece, the empty read that gives up, and the rest. The sleeps add up
    // to 450 ms.
    EXPECT_EQ(f.transport.reads, 3);
    EXPECT_EQ(f.clock.sleptMs(), 200 + 100 + 100 + 50);
}

TEST(ParameterBlockRead, OpenAndWriteFailuresGiveTheirTexts) {
    BlockFixture f;
    f.transport.openResult = 7;
    ParameterBlock block = sentinel();
    EXPECT_EQ(f.transfer.ReadParameterBlock(block, kLangTspl), "<_Err_OpenPort>");
    EXPECT_EQ(f.transport.calls, (std::vector<std::string>{"ChannelOpen(USB)"}));

    BlockFixture g;
    // kAlreadyOpen lets the transfer go on to the write, so the write failure is what gets
    // reported, and the channel is still closed afterwards.
    g.transport.openResult = prt::kAlreadyOpen;
    g.transport.failWrite = 1;
    EXPECT_EQ(g.transfer.ReadParameterBlock(block, kLangTspl), "<_Err_WriteData>");
    EXPECT_EQ(g.transport.calls.back(), "ChannelClose");

    BlockFixture h;
    h.printer.faults().wrongBlockChecksum = true;
    EXPECT_EQ(h.transfer.ReadParameterBlock(block, kLangTspl), "<_Err_CheckSum>");
    h.printer.faults().wrongBlockChecksum = false;
    h.printer.faults().wrongBlockMarker = true;
    // A wrong marker reads as a general read failure, not as a checksum error.
    EXPECT_EQ(h.transfer.ReadParameterBlock(block, kLangTspl), "<_Err_ReadData>");
    EXPECT_TRUE(h.errors.empty());  // the read reports by its text only
}

TEST(ParameterBlockWrite, HeaderThenTheBlockWithItsChecksum) {
    for (int language : {kLangTspl, kLangEsc}) {
        SCOPED_TRACE(language);
        BlockFixture f(language);
        ParameterBlock block = f.printer.profile().parameterBlock;
        block[34] = 12;  // density edited; the stored sum is now stale
        ASSERT_TRUE(f.transfer.WriteParameterBlock(block, language));
        ParameterBlock expected = block;
        // The expected bytes get a freshly stored sum, because the transfer sends the block with
        // its checksum updated.
        StoreBlockChecksum(expected);
        const std::string header = language == kLangTspl ? "ZZZCW "
                                                         : "\x12"
                                                           "c";
        EXPECT_EQ(f.printer.received(), header + std::string(expected.begin(), expected.end()));
        EXPECT_EQ(f.printer.blockWrites(), 1);
        // The simulated printer stored the edited value.
        EXPECT_EQ(f.printer.profile().parameterBlock[34], 12);
        EXPECT_EQ(f.transport.calls, (std::vector<std::string>{"ChannelOpen(USB)", "ChannelClose"}));
        EXPECT_EQ(f.clock.sleptMs(), 20);
    }
}

TEST(ParameterBlockWrite, Failures) {
    ParameterBlock block{};
    BlockFixture f;
    f.transport.openResult = 7;
    EXPECT_FALSE(f.transfer.WriteParameterBlock(block, kLangTspl));
    // An open failure is reported and nothing is sent.
    EXPECT_EQ(f.errors, (std::vector<std::string>{"7:<_Err_OpenPort>"}));
    EXPECT_EQ(f.printer.received(), "");

    BlockFixture g;
    g.transport.failWrite = 1;
    EXPECT_FALSE(g.transfer.WriteParameterBlock(block, kLangTspl));
    EXPECT_EQ(g.transport.writes, 1);
    EXPECT_EQ(g.transport.calls.back(), "ChannelClose");
    // A failed header write stops the transfer before its 20 ms wait.
    EXPECT_EQ(g.clock.sleptMs(), 0);

    BlockFixture h;
    h.transport.failWrite = 2;
    EXPECT_FALSE(h.transfer.WriteParameterBlock(block, kLangTspl));
    EXPECT_EQ(h.transport.calls.back(), "ChannelClose");
    // A failure on the block write shows only in the false result, not in the error sink.
    EXPECT_TRUE(h.errors.empty());
}

TEST(ParameterBlockChecksum, SumOfTheFirst254BytesModulo65536) {
    ParameterBlock b{};
    b.fill(0xFF);
    // 254 × 255 = 64770, which is below 65536, so there is no wrap: the low byte 0x02 goes at
    // index 254 and the high byte 0xFD at 255.
    EXPECT_EQ(BlockChecksum(b), (254 * 255) & 0xFFFF);
    StoreBlockChecksum(b);
    EXPECT_EQ(b[254], (254 * 255) & 0xFF);
    EXPECT_EQ(b[255], (254 * 255) >> 8);
}

}  // namespace
}  // namespace zarvo
