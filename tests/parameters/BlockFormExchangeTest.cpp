// Every block form against the in-process simulated printer of its family:
// read, change one control, set; and the faults of the block exchange.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "connection/PrinterChannel.h"
#include "core/AppGlobals.h"
#include "parameters/BlockForm.h"
#include "protocol/ChannelTransport.h"
#include "protocol/PrinterLanguage.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinterLibrary.h"
#include "support/RecordingUiPort.h"
#include "tests/parameters/BlockTestItems.h"

namespace zarvo {
namespace {

constexpr const char* kPort = "NET,127.0.0.1:9100";

// Wraps a message key in angle brackets, so the messages the tests expect read as "<_ParaSet_OK>"
// or "7:<_Err_OpenPort>". The same function serves the UI messages, the exchange and
// ReplacePrintSetting.
std::string keyText(const std::string& key) { return "<" + key + ">"; }

// A printer of a setup text behind the one connection, as the program puts
// the connection together, with virtual time.
struct Bench {
    // The constructor body runs after all members below are built. The printer is then attached
    // under kPort before the channel is pointed at the library, so ChannelCreate finds it.
    explicit Bench(const std::string& setup) {
        std::string error;
        auto parsed = sim::PrinterSetup::parse(setup, &error);
        EXPECT_TRUE(parsed) << setup << ": " << error;
        // A setup text that fails to parse is already a test failure; falling back to a default
        // setup still gives the bench a printer, so the row can run on.
        if (!parsed) parsed = sim::PrinterSetup{};
        printer = std::make_shared<sim::SimulatedPrinter>(parsed->profile, &clock);
        printer->faults() = parsed->faults;
        library.attach(kPort, printer);
        channel.setLibrary(&library);
        channel.portSetting = kPort;
        // The channel holds a pointer to this member, so setting it here changes the language the
        // channel itself uses.
        language = parsed->profile.language;
        EXPECT_EQ(channel.ChannelCreate(parsed->profile.model), 0);
    }

    // Each call builds a fresh exchange on the bench's transport and clock. It uses the bench's
    // current language, leaves the other callback empty and appends every log line to log.
    BlockExchange exchange() {
        return BlockExchange{transport, clock, keyText,
                             language,  {},    [this](const std::string& l) { log.push_back(l); }};
    }
    // A reference into the printer's own profile, so reading it after a write shows the printer's
    // block as it is now.
    const ParameterBlock& stored() { return printer->profile().parameterBlock; }

    // Virtual time: the printer and the channel share it, so delays and split gaps in the fault
    // setups cost no real time.
    ManualClock clock;
    test::RecordingUiPort ui;
    UiChannelMessages messages{ui, keyText};
    int language = kLangTspl;
    sim::SimulatedPrinterLibrary library;
    // The channel needs messages and language, and transport needs the channel, so these members
    // must stay declared in this order.
    PrinterChannel channel{clock, messages, &language};
    ChannelTransport transport{channel};
    std::shared_ptr<sim::SimulatedPrinter> printer;
    std::vector<std::string> log;
};

// Raw block bytes as a string, to compare with what the printer received on the wire.
std::string bytesOf(const ParameterBlock& b) { return std::string(b.begin(), b.end()); }

constexpr BlockFormFlags kMerlinFlags =
    kBlockBluetooth | kBlockLidAction | kBlockMerlinProtocol | kBlockProtocolSelectable;

// One row per form. The bytes map gives the offsets the changed control, and any byte derived from
// it, hold after the set. The sum is left out because SealSimBlock recomputes it.
struct FormRun {
    int n;
    const char* form;
    const char* setup;
    BlockFormFlags flags;
    const char* component;  // the control changed
    ControlValue value;
    std::map<int, int> bytes;  // what the printer's block then holds that differs
};

// Text fields fill the rest of their bytes with zero. Row 11's two-letter name leaves bytes 12 to
// 15 at zero.
const FormRun kRuns[] = {
    {1, "Godwit", "godwit", 0, "txtLabelMaxLength", {0, "400"}, {{70, 0x80}, {71, 0x0C}}},
    {2, "Dunlin", "dunlin", 0, "cmbDensity", {0, ""}, {{34, 0}}},
    {3, "Dunlin_Seagull", "dunlin,version=none", 0, "cmbHeatAdj", {9, ""}, {{130, 0xFB}, {131, 0xFF}}},
    {4, "Avocet", "avocet", 0, "cmbJudgePaperMode", {2, ""}, {{59, 3}, {58, 2}}},
    {5, "Avocet_Seagull", "avocet,version=none", 0, "cmbPrintSpeed", {0, ""}, {{126, 2}}},
    {6, "Avocet_Bittern", "avocet_bittern", 0, "cmbJudgePaperMode", {0, ""}, {{59, 1}, {58, 1}}},
    {7, "Siskin", "siskin", 0, "txtPrintToStop", {0, "89"}, {{8, 89}}},
    {8, "Siskin_Seagull", "siskin,version=none", 0, "RadioGroup1", {0, ""}, {{81, 0}}},
    {9,
     "Ibis",
     "ibis",
     kBlockBluetooth | kBlockReprintAllowed | kBlockReprintNoticeAllowed,
     "txtBluetoothPassword",
     {0, "9999"},
     {{231, '9'}, {232, '9'}, {233, '9'}, {234, '9'}}},
    {10, "Thrush", "thrush", 0, "txtMarkMaxLength", {0, "200"}, {{68, 0x40}, {69, 0x06}}},
    {11,
     "Warbler",
     "warbler",
     kBlockBluetooth | kBlockProtocolSelectable,
     "txtBluetoothName",
     {0, "ZZ"},
     {{10, 'Z'}, {11, 'Z'}, {12, 0}, {13, 0}, {14, 0}, {15, 0}}},
    {12, "Merlin", "merlin", kMerlinFlags, "gupBoxLidAction", {0, ""}, {{133, 1}}},
    {13, "Vireo", "vireo", 0, "gpbSmallLabel", {0, ""}, {{101, 0}}},
    {14, "Tanager", "tanager", 0, "txtStopPrint", {0, "255"}, {{114, 255}}},
    {15, "Shrike", "shrike", kBlockBluetooth, "cmbPrintSpeed", {2, ""}, {{132, 4}}},
    {16, "Puffin", "puffin", 0, "txtLabelMinLength", {0, "500"}, {{134, 0xA0}, {135, 0x0F}}},
    {17, "Oriole", "oriole", 0, "cmbCodepage", {4, ""}, {{55, 67}}},
    {18, "Curlew", "curlew", 0, "cmbJudgePaperMode", {3, ""}, {{59, 3}, {58, 2}}},
};

TEST(BlockFormExchange, EveryFormReadsChangesOneFieldAndSets) {
    for (const FormRun& r : kRuns) {
        // Names the row and form in any failure inside the loop.
        SCOPED_TRACE("row " + std::to_string(r.n) + " " + r.form);
        const BlockFormLayout* layout = FindBlockFormLayout(r.form);
        ASSERT_NE(layout, nullptr);
        // A fresh bench per row, so no printer state carries over from an earlier form.
        Bench b(r.setup);
        const ParameterBlock before = b.stored();

        // The dispatcher tells the two firmware generations apart by the version query.
        const std::string form = r.form;
        // Only setups without "version=none" answer the query, so just the _Seagull forms expect
        // no answer. The channel is closed again before the block exchange.
        if (form.starts_with("Dunlin") || form.starts_with("Siskin") || form == "Avocet" || form == "Avocet_Seagull") {
            EXPECT_EQ(FirmwareAnswersVersionQuery(b.transport, b.clock, {}, "1.0.0"), !form.ends_with("_Seagull"));
            b.channel.ChannelClose();
        }
        // Marks where the command log and the received traffic stand, so the checks below see only
        // what the read and write add.
        const std::size_t log0 = b.printer->commandLog().size();
        const std::string traffic0 = b.printer->received();

        // Read: one request, one 256-byte answer.
        BlockExchange exchange = b.exchange();
        if (layout->redetectLanguage) exchange.detectLanguage = [] { return kLangCpcl; };
        const BlockReadOutcome read = ReadFormBlock(exchange, *layout);
        ASSERT_TRUE(read.ok) << read.errorText;
        EXPECT_EQ(read.block, before);
        EXPECT_EQ(b.printer->received(), traffic0 + BlockReadRequest(b.language));
        // The whole answer is consumed; nothing is left waiting to be read.
        EXPECT_FALSE(b.printer->replyPending());

        // The family's printer holds no setting at its first item, and no
        // zero in a byte the form does not show.
        std::vector<bool> covered(256, false);
        for (const BlockField& f : layout->fields) {
            for (int i = f.offset; i < f.offset + f.size; ++i) covered[static_cast<std::size_t>(i)] = true;
            if (f.derivedOffset != 0) covered[f.derivedOffset] = true;
        }
        // Bytes 0, 254 and 255 are left out. Uncovered bytes must be nonzero, so a write that
        // zeroed a byte the form does not show could not pass as unchanged.
        for (std::size_t i = 1; i < 254; ++i) {
            if (!covered[i]) {
                EXPECT_NE(before[i], 0) << "byte " << i;
            }
        }
        BlockFormState state(*layout, r.flags, test::StubItems);
        state.Accept(read.block);
        auto controls = state.SplitSetting();
        // Controls and state.fields() share an index. Each control must decode to something other
        // than an empty or "0" text or item 0, so the profile's values really go through the
        // decoder.
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const BlockField& f = *state.fields()[i];
            if (f.control == BlockControl::Edit)
                EXPECT_NE(controls[i].text, f.encoding == BlockEncoding::Text ? "" : "0") << f.component;
            else EXPECT_NE(controls[i].item, 0) << f.component;
        }

        // Set: one header, one block; the printer's block differs in the
        // changed field's bytes, its derived byte and the sum only.
        const auto changed = state.indexOf(r.component);
        ASSERT_TRUE(changed) << r.component;
        controls[*changed] = r.value;
        // Gives either the block to send or a refusal text.
        const auto prepared = state.ReplacePrintSetting(controls, keyText);
        ASSERT_TRUE(prepared.block) << prepared.refusal;
        exchange.channelLanguage = read.language;
        const BlockWriteOutcome written = WriteFormBlock(exchange, *prepared.block, *layout);
        EXPECT_TRUE(written.written);
        // A successful set gives exactly one Info message and no error.
        EXPECT_EQ(written.messages, (std::vector<FormMessage>{{FormMessage::Kind::Info, "<_ParaSet_OK>"}}));

        // The expected block is the one read, with the row's bytes applied and the sum resealed.
        // It is compared whole against what the printer stores.
        ParameterBlock expected = before;
        for (const auto& [at, v] : r.bytes) expected[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v);
        sim::SealSimBlock(expected);
        EXPECT_EQ(b.stored(), expected);
        // Repeats the comparison byte by byte, so a failure names the byte that moved.
        for (std::size_t i = 1; i < 254; ++i)
            if (!r.bytes.contains(static_cast<int>(i))) {
                EXPECT_EQ(b.stored()[i], before[i]) << "byte " << i;
            }

        // The exchange adds exactly one block read and then one block write to the printer's
        // journal.
        const auto journal = b.printer->commandLog();
        EXPECT_EQ(std::vector<std::string>(journal.begin() + static_cast<std::ptrdiff_t>(log0), journal.end()),
                  (std::vector<std::string>{"block-read", "block-write"}));
        // On the wire: the read request, the write header, then the 256 bytes of the expected
        // block exactly.
        EXPECT_EQ(b.printer->received(),
                  traffic0 + BlockReadRequest(b.language) + BlockWriteHeader(b.language) + bytesOf(expected));
        // The channel shows no message box; every message comes back in the outcomes instead.
        EXPECT_TRUE(b.ui.boxes.empty());
        // Writing after the exchange fails, so the read and write left the port closed.
        EXPECT_EQ(b.channel.ChannelWrite(std::string_view("x")) != 0, true);  // the port is closed
    }
}

TEST(BlockFormExchange, FaultsKeepThePrintersBlock) {
    // Rows with an empty readError must list at least one write message, because the loop calls
    // back() on them.
    struct Row {
        int n;
        const char* setup;
        int openRead;           // result of the read's open (0: it opens)
        int openWrite;          // result of the write's open
        const char* readError;  // "" when the block is read
        std::vector<FormMessage> writeMessages;
    } rows[] = {
        {1, "godwit,silent", 0, 0, "<_Err_ReadData>", {}},
        {2, "godwit,badmarker", 0, 0, "<_Err_ReadData>", {}},
        {3, "godwit,badsum", 0, 0, "<_Err_CheckSum>", {}},
        {4, "godwit,split=100,splitgap=5", 0, 0, "<_Err_ReadData>", {}},  // the tail never comes in time
        {5, "godwit,delay=2000", 0, 0, "<_Err_ReadData>", {}},
        {6, "godwit", 7, 0, "<_Err_OpenPort>", {}},
        {7, "curlew,badsum", 0, 0, "<_Err_CheckSum>", {}},
        {8, "warbler,silent", 0, 0, "<_Err_ReadData>", {}},
        // The block is read; setting it fails.
        {9, "godwit,drop=100", 0, 0, "", {{FormMessage::Kind::Error, "<_Err_ParaSet>"}}},
        {10, "warbler,drop=7", 0, 0, "", {{FormMessage::Kind::Error, "<_Err_ParaSet>"}}},
        {11,
         "godwit",
         0,
         7,
         "",
         {{FormMessage::Kind::Error, "7:<_Err_OpenPort>"}, {FormMessage::Kind::Error, "<_Err_ParaSet>"}}},
        // Bytes after the block are never read into it.
        {12, "godwit,oversize=40", 0, 0, "", {{FormMessage::Kind::Info, "<_ParaSet_OK>"}}},
        {13, "godwit,split=100,splitgap=1", 0, 0, "", {{FormMessage::Kind::Info, "<_ParaSet_OK>"}}},
    };
    // Godwit setups use the Godwit layout, curlew setups Curlew, and all others Warbler.
    const BlockFormLayout& godwit = *FindBlockFormLayout("Godwit");
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.n) + " " + r.setup);
        Bench b(r.setup);
        const ParameterBlock before = b.stored();
        const BlockFormLayout& layout = std::string(r.setup).starts_with("godwit")   ? godwit
                                        : std::string(r.setup).starts_with("curlew") ? *FindBlockFormLayout("Curlew")
                                                                                     : *FindBlockFormLayout("Warbler");
        BlockFormState state(layout, kBlockBluetooth, test::StubItems);
        // The open failure applies only to the read's open. It is cleared before the write, which
        // gets its own code from openWrite.
        b.library.failOpen(kPort, r.openRead);
        const BlockReadOutcome read = ReadFormBlock(b.exchange(), layout);
        b.library.failOpen(kPort, 0);
        EXPECT_EQ(read.errorText, r.readError);
        EXPECT_EQ(read.ok, std::string(r.readError).empty());
        if (read.ok) {
            EXPECT_EQ(read.block, before);
            state.Accept(read.block);
            auto controls = state.SplitSetting();
            // On Godwit the density item goes to byte 34 as it is: item 3 stores 3, as checked
            // below.
            controls[*state.indexOf("cmbDensity")].item = 3;
            const auto prepared = state.ReplacePrintSetting(controls, keyText);
            ASSERT_TRUE(prepared.block);
            b.library.failOpen(kPort, r.openWrite);
            const BlockWriteOutcome written = WriteFormBlock(b.exchange(), *prepared.block, layout);
            EXPECT_EQ(written.messages, r.writeMessages);
            EXPECT_EQ(written.written, r.writeMessages.back().kind == FormMessage::Kind::Info);
            if (!written.written) {
                // A failed set leaves the printer's block as it was and counts no block write,
                // even when part of the block was sent.
                EXPECT_EQ(b.stored(), before);
                EXPECT_EQ(b.printer->blockWrites(), 0);
            } else {
                EXPECT_EQ(b.stored()[34], 3);
            }
        } else {
            // Nothing read, nothing written.
            EXPECT_EQ(state.ReplacePrintSetting(state.SplitSetting(), keyText).refusal, "<_Err_ParaSet>");
            EXPECT_EQ(b.stored(), before);
        }
        EXPECT_TRUE(b.ui.boxes.empty());  // every box is the window's to show
        // Even after a fault the port ends closed.
        EXPECT_NE(b.channel.ChannelWrite(std::string_view("x")), 0);
    }
}

TEST(BlockFormExchange, TheLogSeesNoPassword) {
    Bench b("ibis");
    const BlockReadOutcome read = ReadFormBlock(b.exchange(), *FindBlockFormLayout("Ibis"));
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(b.log.size(), 1u);
    const std::string prefix = "ParameterBlock read (Ibis): ";
    ASSERT_TRUE(b.log[0].starts_with(prefix));
    // Byte k starts at prefix.size() + 3k, and six bytes take 17 characters. So this reads bytes
    // 229 to 234, with the four password bytes masked.
    EXPECT_EQ(b.log[0].substr(prefix.size() + 229 * 3, 6 * 3 - 1), "45 52 ** ** ** **");  // "...ER", then "1234" at 231
    // Each byte is two hex digits plus a separating space, with no space after the last.
    EXPECT_EQ(b.log[0].size(), prefix.size() + 256 * 3 - 1);
}

}  // namespace
}  // namespace zarvo
