// The RFID settings: reply judging, field checks and the log memo as pure
// functions; then every button against in-memory printers with an RFID
// encoder (an ordinary model and the special model), with the encoder's
// faults, the traffic byte for byte and the port closed afterwards.
#include <gtest/gtest.h>

#include "RfidScanBench.h"
#include "catalogue/ModelNames.h"
#include "testprint/RfidReplies.h"
#include "testprint/RfidSettings.h"

using namespace zarvo;
using zarvo::test::RfidScanBench;
using Journal = std::vector<std::string>;

namespace {

// The explicit length keeps embedded zero bytes, which a plain C string would end at.
std::string bytes(const char* s, std::size_t n) { return std::string(s, n); }

constexpr const char* kOrdinary = models::kZL620P;
constexpr const char* kSpecial = models::kZL720R;
// The default tag of the simulated encoder, as hexadecimal text.
constexpr const char* kTag12 = "E28011702000015A1B2C3D4E";

}  // namespace

TEST(RfidReplies, EveryReplyLeadsToItsMessage) {
    enum Kind { Read, Write, ReadBack, Setting };
    // In each row, shown is the text the judgement should display, and nullopt means none.
    struct Row {
        int number;
        Kind kind;
        std::string reply;
        std::optional<std::string> shown;
        const char* key;
    } rows[] = {
        {1, Read, bytes("NG\0", 3), std::nullopt, rfidkey::ReadFailed},
        {2, Read, bytes("nG\0", 3), std::nullopt, rfidkey::ReadFailed},
        {3, Read, "error", std::nullopt, rfidkey::ReadFailed},
        {4, Read, "", std::nullopt, rfidkey::ReadFailed},
        {5, Read, "E2801170", "E2801170", rfidkey::ReadDone},
        {6, Read,
         bytes("E2\0"
               "80\0",
               6),
         "E280", rfidkey::ReadDone},                             // zero bytes dropped
        {7, Read, "ERROR", "ERROR", rfidkey::ReadDone},          // only "error" exactly fails
        {8, Read, bytes("NG\0\0", 4), "NG", rfidkey::ReadDone},  // not exactly three bytes
        {9, Write, bytes("ok\0ok\0", 6), std::nullopt, rfidkey::WriteDone},
        {10, Write, bytes("OK\0oK\0", 6), std::nullopt, rfidkey::WriteDone},
        {11, Write, bytes("NG\0NG\0", 6), std::nullopt, rfidkey::WriteFailed},
        {12, Write, bytes("ng\0Ng\0", 6), std::nullopt, rfidkey::WriteFailed},
        {13, Write, "OK", std::nullopt, rfidkey::WriteHandedOver},
        {14, Write, "ok", std::nullopt, rfidkey::WriteDone},
        {15, Write, bytes("NG\0", 3), std::nullopt, rfidkey::WriteFailed},
        {16, Write, "okay!", std::nullopt, rfidkey::WriteDone},
        {17, Write, "o", std::nullopt, rfidkey::WriteHandedOver},
        {18, Write, "", std::nullopt, rfidkey::WriteHandedOver},
        {19, Write, "okokok", std::nullopt, rfidkey::WriteHandedOver},
        {20, ReadBack, "abcd0123", "abcd0123", rfidkey::WriteDone},  // other letter case
        {21, ReadBack, bytes("ABCD0123\0", 9), "ABCD0123", rfidkey::WriteDone},
        {22, ReadBack, "ABCD", "ABCD", rfidkey::WriteDone},                  // shorter read
        {23, ReadBack, "ABCD0123EEFF", "ABCD0123EEFF", rfidkey::WriteDone},  // longer read
        {24, ReadBack, "ABCE0123", "ABCE0123", rfidkey::WriteFailed},        // the tag holds other data
        {25, ReadBack, "error", std::nullopt, rfidkey::WriteFailed},
        {26, ReadBack, bytes("Ng\0", 3), std::nullopt, rfidkey::WriteFailed},
        {27, ReadBack, "", std::nullopt, rfidkey::WriteHandedOver},
        {28, ReadBack, bytes("\0\0", 2), std::nullopt, rfidkey::WriteHandedOver},
        {29, Setting, bytes("ok\0", 3), std::nullopt, rfidkey::WriteDone},
        {30, Setting, "OK", std::nullopt, rfidkey::WriteDone},
        {31, Setting, bytes("NG\0", 3), std::nullopt, rfidkey::Sent},
        {32, Setting, "", std::nullopt, rfidkey::Sent},
    };
    // The table pins each judge's edge cases. A read fails only on an exact three-byte "NG\0" in
    // any case, on lowercase "error", or on empty input; other zero bytes are stripped. A plain
    // "OK" is only handed over while "ok" counts as done.
    for (const Row& r : rows) {
        RfidJudgement got;
        switch (r.kind) {
        case Read: got = JudgeTagRead(r.reply); break;
        case Write: got = {JudgeTagWrite(r.reply), std::nullopt}; break;
        // Read-back is judged against "ABCD0123". Letter case is ignored (row 20), a shorter or
        // longer read still matches (rows 22 and 23), and one differing digit fails (row 24).
        case ReadBack: got = JudgeTagWriteReadBack(r.reply, "ABCD0123"); break;
        // A setting reply counts as done only for ok in either case; anything else, even empty,
        // means the command was just sent.
        case Setting: got = {JudgeRfidSetting(r.reply), std::nullopt}; break;
        }
        // The row number locates which table entry broke.
        EXPECT_EQ(got, (RfidJudgement{r.key, r.shown})) << "row " << r.number;
    }
}

TEST(RfidReplies, FieldChecks) {
    // A read length must be a whole number from 1 to 12, and surrounding spaces are trimmed, so "
    // 12 " gives 12.
    for (const char* bad : {"0", "13", "x", "", "-1", "1.5"}) EXPECT_FALSE(RfidReadLength(bad)) << bad;
    EXPECT_EQ(RfidReadLength(" 12 "), 12);
    EXPECT_EQ(RfidReadLength("1"), 1);
    // The upper bound is passed in: 150 for power and 255 for RSSI. Zero is accepted, and a
    // leading space is trimmed.
    EXPECT_EQ(RfidLevel("150", kRfidPowerMax), 150);
    EXPECT_EQ(RfidLevel(" 0", kRfidPowerMax), 0);
    EXPECT_FALSE(RfidLevel("151", kRfidPowerMax));
    EXPECT_FALSE(RfidLevel("-1", kRfidPowerMax));
    EXPECT_EQ(RfidLevel("255", kRfidRssiMax), 255);
    EXPECT_FALSE(RfidLevel("256", kRfidRssiMax));

    // Write data must be an even count of hex digits with no spaces, up to 24. "ABC" is odd, and
    // the 26-digit string is too long.
    for (const char* bad : {"", "ABC", "ABCG", "AB CD", "00112233445566778899AABBCC"})
        EXPECT_FALSE(RfidWriteDataValid(bad)) << bad;
    for (const char* good : {"AB", "ab", "00112233445566778899AABB"}) EXPECT_TRUE(RfidWriteDataValid(good)) << good;

    // Typing keeps hexadecimal digits only, upper-cased.
    EXPECT_EQ(RfidWriteInput("a1-g Zb\"9"), "A1B9");
    // An odd digit count gives an empty label. Otherwise %s becomes digits divided by two, so 8
    // digits give "(4 bytes)".
    EXPECT_EQ(RfidByteCountLabel("(%s bytes)", "ABCDEF0"), "");
    EXPECT_EQ(RfidByteCountLabel("(%s bytes)", "ABCDEF01"), "(4 bytes)");
    // Setting answers lose control bytes before a field shows them.
    EXPECT_EQ(RfidSettingShown(bytes("1\x1B"
                                     "20\0\r\n",
                                     7)),
              "120");
}

TEST(RfidReplies, LogNumbersEntriesAndClearsPastAThousandLines) {
    RfidLog log;
    // No add clears the log while it holds up to 1001 entries. Numbers are padded to at least
    // three digits but grow past them, from "001" to "1001".
    for (int i = 0; i < 1001; ++i) EXPECT_FALSE(log.add("x"));
    EXPECT_EQ(log.lines().front(), "001:x");
    EXPECT_EQ(log.lines().back(), "1001:x");
    // The 1002nd add reports true and clears the log, so numbering restarts at 001. CR and LF each
    // become a space, giving two spaces.
    EXPECT_TRUE(log.add("a\r\nb"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"001:a  b"});
}

// ---- against simulated printers ------------------------------------------------------------

TEST(RfidSettings, OrdinaryModelReadsAndWritesTheTag) {
    RfidScanBench b(kOrdinary, "rfid");
    RfidSettings rfid(b.context());
    ASSERT_FALSE(rfid.specialModel());

    // Taking the journal size before each click limits the comparison to that click's commands.
    std::size_t from = b.journalSize();
    const std::int64_t start = b.clock.monotonicMs();
    RfidOutcome read = rfid.ReadTag("12");
    EXPECT_EQ(read, (RfidOutcome{rfidkey::ReadDone, kTag12, true, true}));
    // The ordinary model sends CLS before the tag command, which carries r and the requested
    // length 12.
    EXPECT_EQ(b.journalFrom(from), (Journal{"do rfid_print", "line CLS", "setval rfid_wr=r,h,2,1,12"}));
    // A read answered at once advances the manual clock by exactly the first wait, which proves no
    // poll followed.
    EXPECT_EQ(b.clock.monotonicMs() - start, RfidSettings::kReadFirstWaitMs);
    // The tag command line byte for byte.
    EXPECT_NE(
        b.printer->received().find(bytes("\x1B\x1C\x26\x20\x56\x31\x20setval \"rfid_wr\" \"r,h,2,1,12\"\r\n", 38)),
        std::string::npos);
    // A successful read raises exactly one information box.
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].text, b.text(rfidkey::ReadDone));
    EXPECT_EQ(b.f.ui.boxes[0].icon, MsgIcon::Information);
    EXPECT_TRUE(b.portClosed());

    from = b.journalSize();
    // A plain write sends w followed by the data as typed.
    EXPECT_EQ(rfid.WriteTag("0A0B", false, "").key, rfidkey::WriteDone);
    EXPECT_EQ(b.journalFrom(from), (Journal{"do rfid_print", "line CLS", "setval rfid_wr=w,h,2,1,0A0B"}));

    from = b.journalSize();
    // Lowercase data is sent unchanged in the s command with read length 4. The tag's 4 bytes come
    // back as 8 uppercase digits, "C0FFEE70", whose prefix matches without regard to case.
    RfidOutcome back = rfid.WriteTag("c0ffee", true, "4");
    EXPECT_EQ(back, (RfidOutcome{rfidkey::WriteDone, "C0FFEE70", false, true}));
    EXPECT_EQ(b.journalFrom(from), (Journal{"do rfid_print", "line CLS", "setval rfid_wr=s,h,2,1,4,c0ffee"}));
    EXPECT_TRUE(b.portClosed());
}

// Each fault of the encoder, through the button that meets it.
TEST(RfidSettings, EncoderFaultsGiveTheirMessages) {
    enum Op { Read, Write, ReadBack };
    struct Row {
        int number;
        const char* setup;
        Op op;
        const char* key;
        std::optional<std::string> shown;
    } rows[] = {
        {1, "rfid,rfidfault=notag", Read, rfidkey::ReadFailed, std::nullopt},
        {2, "rfid,rfidfault=error", Read, rfidkey::ReadFailed, std::nullopt},
        {3, "rfid,rfidfault=silent", Read, rfidkey::ReadFailed, std::nullopt},
        {4, "rfid,rfidfault=notag", Write, rfidkey::WriteFailed, std::nullopt},
        {5, "rfid,rfidfault=writefail", Write, rfidkey::WriteFailed, std::nullopt},
        {6, "rfid,rfidfault=plainok", Write, rfidkey::WriteHandedOver, std::nullopt},
        {7, "rfid,rfidfault=silent", Write, rfidkey::WriteHandedOver, std::nullopt},
        {8, "rfid,rfid.lower=1", ReadBack, rfidkey::WriteDone, "c0ffee"},
        {9, "rfid,rfidfault=differs", ReadBack, rfidkey::WriteFailed, "9AFFEE"},
        {10, "rfid,rfidfault=writefail", ReadBack, rfidkey::WriteFailed, "E28011"},
        {11, "rfid,rfidfault=notag", ReadBack, rfidkey::WriteFailed, std::nullopt},
        {12, "rfid,rfidfault=silent", ReadBack, rfidkey::WriteHandedOver, std::nullopt},
        {13, "rfid,silent", ReadBack, rfidkey::WriteHandedOver, std::nullopt},
    };
    // A fresh bench per row keeps faults, the clock and the box list from leaking between rows.
    // Row 8 shows a lowercase read-back still matching the written data.
    for (const Row& r : rows) {
        RfidScanBench b(kOrdinary, r.setup);
        RfidSettings rfid(b.context());
        const std::int64_t start = b.clock.monotonicMs();
        RfidOutcome got = r.op == Read    ? rfid.ReadTag("3")
                          : r.op == Write ? rfid.WriteTag("C0FFEE", false, "")
                                          : rfid.WriteTag("C0FFEE", true, "3");
        EXPECT_EQ(got.key, r.key) << "row " << r.number;
        EXPECT_EQ(got.shown, r.shown) << "row " << r.number;
        ASSERT_EQ(b.f.ui.boxes.size(), 1u) << "row " << r.number;
        // The icon is an error exactly when IsRfidErrorKey holds for the key.
        EXPECT_EQ(b.f.ui.boxes[0].icon, IsRfidErrorKey(r.key) ? MsgIcon::Error : MsgIcon::Information)
            << "row " << r.number;
        EXPECT_TRUE(b.portClosed()) << "row " << r.number;
        // A silent encoder is waited for as long as the exchange allows, no longer.
        if (std::string(r.setup).find("silent") != std::string::npos) {
            // A silent encoder must cost exactly these sums. A read costs the first wait plus one
            // poll, a write costs the write wait, and a read-back costs the write wait plus one
            // read-back poll. Any longer wait breaks the equality.
            const int most = r.op == Read    ? RfidSettings::kReadFirstWaitMs + RfidSettings::kReadPollMs
                             : r.op == Write ? RfidSettings::kWriteWaitMs
                                             : RfidSettings::kWriteWaitMs + RfidSettings::kReadBackPollMs;
            EXPECT_EQ(b.clock.monotonicMs() - start, most) << "row " << r.number;
        }
    }
}

TEST(RfidSettings, SpecialModelSendsNoClsAndPrintsItsJobAfterEachTagCommand) {
    RfidScanBench b(kSpecial, "rfid-special");
    RfidSettings rfid(b.context());
    ASSERT_TRUE(rfid.specialModel());

    // The special model gets no CLS, and after the tag command the encoder prints a job whose
    // header is followed by PRINT.
    std::size_t from = b.journalSize();
    EXPECT_EQ(rfid.ReadTag("2").shown, "E280");
    EXPECT_EQ(b.journalFrom(from),
              (Journal{"do rfid_print", "setval rfid_wr=r,h,2,1,2", "rfid job ! 0 200 200 240 1", "rfid job PRINT"}));

    from = b.journalSize();
    EXPECT_EQ(rfid.WriteTag("A1B2", false, "").key, rfidkey::WriteDone);
    EXPECT_EQ(b.journalFrom(from), (Journal{"do rfid_print", "setval rfid_wr=w,h,2,1,A1B2",
                                            "rfid job ! 0 200 200 240 1", "rfid job PRINT"}));

    // Read-back: the write and the read as two commands, the job after the wait.
    from = b.journalSize();
    // Read-back on this model sends the write and the read as two commands, and the job follows
    // only once, after both.
    RfidOutcome back = rfid.WriteTag("0102", true, "2");
    EXPECT_EQ(back, (RfidOutcome{rfidkey::WriteDone, "0102", false, true}));
    EXPECT_EQ(b.journalFrom(from), (Journal{"do rfid_print", "setval rfid_wr=w,h,2,1,0102", "setval rfid_wr=r,h,2,1,2",
                                            "rfid job ! 0 200 200 240 1", "rfid job PRINT"}));
    {
        // The printer's profile is read under its lock. Three jobs means one per click above.
        auto lock = b.printer->lock();
        EXPECT_EQ(b.printer->profile().accessories.rfid.jobs.size(), 3u);
    }

    // Only the special model's version is read.
    RfidSettingsRead settings = rfid.ReadSettings();
    // Only this model's settings read returns a version.
    EXPECT_EQ(settings.version, "RF-2.0.4");
    EXPECT_TRUE(b.portClosed());
}

TEST(RfidSettings, ReadBackThatDiffersOnTheSpecialModelIsAFailedWrite) {
    RfidScanBench b(kSpecial, "rfid-special,rfidfault=differs");
    RfidSettings rfid(b.context());
    // The read-back "5B02" does not match the written "0102", so the write is failed with an error
    // icon.
    RfidOutcome back = rfid.WriteTag("0102", true, "2");
    EXPECT_EQ(back, (RfidOutcome{rfidkey::WriteFailed, "5B02", false, true}));
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].icon, MsgIcon::Error);
}

TEST(RfidSettings, BadFieldsAreRefusedBeforeAnythingIsSent) {
    struct Row {
        int number;
        // A std::function per row lets each row click a different button. A null text skips the
        // exact text check.
        std::function<RfidOutcome(RfidSettings&)> click;
        const char* key;
        const char* text;
    } rows[] = {
        {1, [](RfidSettings& r) { return r.ReadTag("0"); }, rfidkey::ReadLengthInvalid,
         "读取长度无效，应为1到12之间的整数"},
        {2, [](RfidSettings& r) { return r.ReadTag("13"); }, rfidkey::ReadLengthInvalid, nullptr},
        {3, [](RfidSettings& r) { return r.ReadTag("x"); }, rfidkey::ReadLengthInvalid, nullptr},
        {4, [](RfidSettings& r) { return r.WriteTag("AB", true, "13"); }, rfidkey::ReadLengthInvalid, nullptr},
        {5, [](RfidSettings& r) { return r.SetPower("151"); }, rfidkey::PowerOutOfRange, "发射功率超出范围（0-150）"},
        {6, [](RfidSettings& r) { return r.SetRssi("256"); }, rfidkey::RssiOutOfRange, "RSSI阈值超出范围（0-255）"},
        {7, [](RfidSettings& r) { return r.WriteTag("", false, ""); }, rfidkey::WriteDataInvalid, nullptr},
        {8, [](RfidSettings& r) { return r.WriteTag("ABC", false, ""); }, rfidkey::WriteDataInvalid, nullptr},
        {9, [](RfidSettings& r) { return r.WriteTag("ABCG", true, "2"); }, rfidkey::WriteDataInvalid, nullptr},
    };
    RfidScanBench b(kOrdinary, "rfid");
    RfidSettings rfid(b.context());
    // The printer's connection count, unchanged after all rows, proves no refused click opened the
    // port.
    const std::size_t connections = b.printer->connections();
    for (const Row& r : rows) {
        // Boxes are cleared per row, so each row's single box is its own.
        b.f.ui.boxes.clear();
        const std::size_t from = b.journalSize();
        // A refused click returns no shown text and both flags false.
        EXPECT_EQ(r.click(rfid), (RfidOutcome{r.key, std::nullopt, false, false})) << "row " << r.number;
        EXPECT_TRUE(b.journalFrom(from).empty()) << "row " << r.number;
        ASSERT_EQ(b.f.ui.boxes.size(), 1u) << "row " << r.number;
        if (r.text) {
            EXPECT_EQ(b.f.ui.boxes[0].text, r.text) << "row " << r.number;
        }
    }
    EXPECT_EQ(b.printer->connections(), connections);
}

TEST(RfidSettings, PowerRssiCalibrationAndReadingThemBack) {
    RfidScanBench b(kOrdinary, "rfid");
    RfidSettings rfid(b.context());
    std::size_t from = b.journalSize();
    // " 100 " is trimmed to 100 in the command. Setting commands carry no rfid_print or CLS around
    // them.
    EXPECT_EQ(rfid.SetPower(" 100 ").key, rfidkey::WriteDone);
    EXPECT_EQ(rfid.SetRssi("200").key, rfidkey::WriteDone);
    EXPECT_EQ(rfid.Calibrate().key, rfidkey::CalibrationSent);
    EXPECT_EQ(b.journalFrom(from),
              (Journal{"setval rfid_power_level=100", "setval rfid_rssi_level=200", "do rfid_calibrate"}));

    from = b.journalSize();
    // Reading settings sends one getval per value, and the ordinary model has no version.
    RfidSettingsRead read = rfid.ReadSettings();
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.power, "100");
    EXPECT_EQ(read.rssi, "200");
    EXPECT_FALSE(read.version);  // not the special model
    EXPECT_EQ(b.journalFrom(from), (Journal{"getval rfid_power_level", "getval rfid_rssi_level"}));
    EXPECT_TRUE(b.portClosed());

    // An encoder that does not confirm a setting: the command was only sent.
    RfidScanBench silent(kOrdinary, "rfid,rfidfault=silent");
    // An encoder that never answers leaves the setting only sent.
    EXPECT_EQ(RfidSettings(silent.context()).SetPower("5").key, rfidkey::Sent);
}

TEST(RfidSettings, PortThatDoesNotOpenEndsTheClickWithItsMessage) {
    RfidScanBench b(kOrdinary, "rfid");
    // Detaching the printer from its port makes every open fail for this bench.
    b.f.printers->detach(RfidScanBench::kPort);
    RfidSettings rfid(b.context());
    // A failed open returns a default outcome.
    EXPECT_EQ(rfid.ReadTag("12"), RfidOutcome{});
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    // rfind at position 0 returning 0 means the box text starts with the open-port error text and
    // a colon.
    EXPECT_EQ(b.f.ui.boxes[0].text.rfind(b.text("_Err_OpenPort") + ":", 0), 0u);
}
