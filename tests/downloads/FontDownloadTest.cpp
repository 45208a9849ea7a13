// Font downloads: the bytes of each download path, the list readers, the test
// labels, and the font window's and the font library windows' logic against
// in-memory printers (what they store, the deletes and the failures).
#include <gtest/gtest.h>

#include <algorithm>

#include "DownloadsBench.h"
#include "core/TextFiles.h"
#include "downloads/FontCommands.h"
#include "downloads/FontLibraryDownload.h"
#include "downloads/FontManager.h"
#include "editions/EditionTable.h"
#include "firmware/PackageTransfer.h"
#include "sim/FileStore.h"
#include "support/JobEndingPrinter.h"

using namespace zarvo;
using zarvo::test::DownloadsBench;

namespace {

// The standard DPL control codes, shared by every DPL builder and reader in this file.
const DplControlCodes kStandard{'\x02', '\r', '\x01'};

// A repeatable byte pattern, byte i being (7i + 3) mod 256: 0 gives 3, 1 gives 10, 37 gives 262
// mod 256 = 6; a lost or moved byte changes a comparison.
std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    return bytes;
}

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Keeps only the names, dropping the areas, for comparison with plain lists.
std::vector<std::string> names(const std::vector<StoredEntry>& entries) {
    std::vector<std::string> out;
    for (const StoredEntry& e : entries) out.push_back(e.name);
    return out;
}

}  // namespace

// ---- bytes ----------------------------------------------------------------------------------------

TEST(FontCommands, LanguageDownloadsCarryTheNameAndSizeTheirPrinterExpects) {
    // The DPL header is 22 bytes: control codes, the font id 51, the name ARIAL without its
    // extension, a CR and an eight-digit hex size. 65605 is 0x10045, hence 00010045. The font
    // bytes follow unchanged.
    const auto dpl = pattern(65605);
    const std::string d = DplFontDownload(kStandard, "51", "ARIAL.ttf", dpl);
    EXPECT_EQ(d.substr(0, 22), std::string("\x01"
                                           "D\x02iET51ARIAL\r00010045",
                                           22));
    EXPECT_TRUE(d.substr(22) == text(dpl));
    // The size field is zero-padded to eight upper-case hex digits.
    EXPECT_EQ(DplFontSizeField(0xABCDEF), "00ABCDEF");

    const auto zpl = pattern(1001);
    const std::string z = ZplFontDownload("ABC.TTF", zpl);
    // The ZPL header names the font on E: with .FNT in place of .TTF, and the font bytes follow
    // unchanged.
    EXPECT_EQ(z.substr(0, 17), "~DSE:ABC.FNT,500,");
    EXPECT_TRUE(z.substr(17) == text(zpl));

    const auto tspl = pattern(5);
    // The TSPL name gets a lowercase .ttf, and the file sits between a DOWNLOAD E line and an EOP
    // line.
    EXPECT_EQ(TsplFontName("abc.TTF"), "abc.ttf");
    EXPECT_EQ(TsplFontDownload("abc.TTF", tspl), "DOWNLOAD E,\"abc.ttf\"\r\n" + text(tspl) + "\r\nEOP\r\n");
    // A name no longer than what is cut off is never cut out of range.
    EXPECT_EQ(TsplFontName("ab"), "ttf");
    // A name no longer than the four-character extension leaves an empty stem without reading out
    // of range; empty data gives a size of 0.
    EXPECT_EQ(ZplFontDownload("A.f", {}), "~DSE:.FNT,0,");
    EXPECT_FALSE(FontNameLongEnough(".ttf"));
    EXPECT_TRUE(FontNameLongEnough("a.ttf"));
}

TEST(FontCommands, TimerPacketFillsWithFFAndSumsEveryByte) {
    const auto data = pattern(10);
    // 10 bytes in a 1024-byte packet: 1036 = 10 header bytes + 1024 data bytes + 2 checksum bytes.
    // Byte 8 holds the count 10, and from byte 20 on the data area is filled with 0xFF.
    const auto packet = TimerBlockPacket(data, 0, 1024);
    ASSERT_EQ(packet.size(), 1036u);
    EXPECT_EQ(packet[8], 10);
    EXPECT_TRUE(std::all_of(packet.begin() + 20, packet.begin() + 1034, [](std::uint8_t b) { return b == 0xFF; }));
    // The 16-bit sum over the first 1034 bytes, header and fill included, is stored low byte first
    // in the last two bytes.
    const std::uint16_t sum = ByteSum16(std::span<const std::uint8_t>(packet).first(1034));
    EXPECT_EQ(packet[1034] | packet[1035] << 8, sum);

    const auto big = pattern(5000);
    // The second 4096-byte piece of 5000 bytes has packet number 1 in byte 4 and the count 5000 -
    // 4096 = 904, low byte first, in bytes 8 and 9. An offset past the end gives no packet.
    const auto second = TimerBlockPacket(big, 4096, 4096);
    ASSERT_EQ(second.size(), 4108u);
    EXPECT_EQ(second[4], 1);                             // packet number 1
    EXPECT_EQ(second[8] | second[9] << 8, 5000 - 4096);  // n
    EXPECT_TRUE(TimerBlockPacket(big, 8192, 4096).empty());
}

TEST(FontCommands, FontIdsOfTheDplDownload) {
    struct Row {
        int number;
        const char* id;
        bool valid;
    } rows[] = {{1, "51", true}, {2, "99", true},   {3, "9A", true},  {4, "9z", true},  {5, "50", false},
                {6, "5", false}, {7, "100", false}, {8, "8A", false}, {9, "9!", false}, {10, "", false}};
    // A valid id has exactly two characters; 51, 99, 9A and 9z pass while 50, 8A and 9! do not,
    // nor do one, three or no characters.
    for (const Row& r : rows) EXPECT_EQ(ValidFontId(r.id), r.valid) << "row " << r.number << " " << r.id;
}

TEST(FontCommands, ListReadersTakeWhatIsThereAndNothingMore) {
    struct Row {
        int number;
        const char* what;
        std::vector<StoredEntry> got;
        std::vector<std::string> expected;
    } rows[] = {
        {1, "key/value flavour 1 drops the prefix", ParseKeyValueFontList("E_A.TTF,R_B.TTF,X", 1), {"A.TTF", "B.TTF"}},
        {2, "key/value flavour 2 keeps names whole", ParseKeyValueFontList("A.TTF,B.TTF", 2), {"A.TTF", "B.TTF"}},
        {3, "TSPL: .ttf entries only", ParseTsplFontList("A.TTF\rLOGO.BMP\rb.ttf\r\n"), {"A.TTF", "b.ttf"}},
        {4, "TSPL: a reply shorter than its tail", ParseTsplFontList("\n"), {}},
        {5,
         "ZPL: third to third-last line",
         ParseZplFontList("\r\n- DIR E:*.TTF\r\n* E:A.TTF 10\r\n* E:B.TTF 12\r\n-  99 bytes free\r\n"),
         {"A.TTF", "B.TTF"}},
        {6, "ZPL: no separators", ParseZplFontList("* E:A.TTF 10"), {}},
        {7,
         "DPL: pieces after the first, with .ttf",
         ParseDplFontList("F\r51ARIAL\r52BOLD\rAVAIL 10\r\n", kStandard),
         {"51ARIAL.ttf", "52BOLD.ttf"}},
        {8, "DPL: no AVAIL", ParseDplFontList("F\r51ARIAL\r", kStandard), {}},
        {9, "DPL: AVAIL first", ParseDplFontList("AVAIL", kStandard), {}},
    };
    // Each reader keeps only well-formed entries. Key/value flavour 1 reads and drops the area
    // prefix, flavour 2 keeps names whole, and DPL names get .ttf appended.
    for (const Row& r : rows) EXPECT_EQ(names(r.got), r.expected) << "row " << r.number << ": " << r.what;
    // The R_ prefix maps to the RAM area.
    EXPECT_EQ(ParseKeyValueFontList("R_A.TTF,E_B.TTF", 1)[0].area, kAreaRam);
}

TEST(FontCommands, TestLabelsOfEveryPrinterKind) {
    // Every label uses the font ARIAL.TTF, the prefix E_ and the text Hi. The rows show which
    // kinds use or ignore them: CPCL, EPL and plain use neither font nor prefix.
    auto label = [](FontTestKind kind) {
        FontTestLabel l;
        l.kind = kind;
        l.font = "ARIAL.TTF";
        l.areaPrefix = "E_";
        l.text = "Hi";
        return l;
    };
    struct Row {
        int number;
        FontTestLabel label;
        std::string expected;
    } rows[] = {
        {1, label(FontTestKind::Redstart), "^XA\r\n^CI28\r\n^FO50,50\r\n^A@N,40,40,E:ARIAL.TTF\r\n^FDHi^FS\r\n^XZ\r\n"},
        {2, label(FontTestKind::Dpl), "\x02m\r\n\x02KcLW1000;CL0800\r\n\x02L\r\n1911ARI00200020P010P010Hi\r\nE\r\r\n"},
        {3, label(FontTestKind::Cpcl), "! 0 20 20 60 1\r\nT 9 0 8 8 Hi\r\nFORM\r\nPRINT\r\n"},
        {4, label(FontTestKind::Tspl),
         "SIZE 30 mm,30 mm\r\nCLS\r\nTEXT 10,10,\"ARIAL.TTF\",0,48,48,\"Hi\"\r\nPRINT 1,1\r\n"},
        {5, label(FontTestKind::Zpl), "^XA\r\n^A@N,50,50,E_ARIAL.TTF\r\n^FO100,100\r\n^FDHi^FS\r\n^XZ\r\n"},
        {6, label(FontTestKind::Epl), "N\r\nA300,10,0,1,2,2,N,\"Hi\"\r\nP1\r\n"},
        {7, label(FontTestKind::Plain), "Hi\r\n"},
    };
    for (const Row& r : rows) EXPECT_EQ(FontTestCommand(r.label, kStandard), r.expected) << "row " << r.number;
    // Double-byte text changes the DPL font reference from ARI to URI; an x of 10000 makes the
    // builder return an empty command.
    FontTestLabel wide = label(FontTestKind::Dpl);
    wide.doubleByte = true;
    EXPECT_NE(FontTestCommand(wide, kStandard).find("1911URI0020"), std::string::npos);
    wide.x = 10000;
    EXPECT_EQ(FontTestCommand(wide, kStandard), "");
}

// ---- the font window against simulated printers -----------------------------------------------------

namespace {

// One font window on one bench. prepared sets the edition on the globals before FontManager is
// built from the context, and the edition decides which download path the window takes.
struct FontBench {
    DownloadsBench b;
    FontManager fm;
    FontBench(const std::string& model, const std::string& setup, int flavour = 1, const char* edition = "")
        : b(model, setup, flavour), fm(prepared(b, edition), false, FontTiming{}) {
        fm.FormShow();
    }
    static DownloadsContext prepared(DownloadsBench& b, const char* edition) {
        b.ctx.globals.OemCo = edition;
        return b.downloads();
    }
    // Writes the bytes as a file and downloads it; a refusal before any job exists comes back as a
    // failed ending with the message "not started".
    JobEnding download(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        fm.inputs.path = b.path(name, text(bytes));
        auto job = fm.StartDownload();
        if (!job) return JobEnding::failed("not started", 0);
        return job->run();
    }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const Notice& n : fm.takeNotices()) out.push_back(n.key);
        return out;
    }
    // Looks up a stored file under the printer's lock and copies its bytes out, so the result
    // stays valid after the lock is released.
    std::optional<std::string> stored(const std::string& kind, const std::string& name) {
        auto lock = b.printer->lock();
        const sim::StoredFile* f = b.printer->files().find(kind, name);
        return f ? std::optional<std::string>(f->bytes) : std::nullopt;
    }
};

}  // namespace

TEST(FontWindow, EveryPathStoresTheFontAndListsIt) {
    const auto font = pattern(5000);
    // path is the download path the window picks; storeKind and storedName are where the simulator
    // keeps the font; listed is the name the window shows; progressMax is packets times the
    // progress unit for 5000 bytes.
    struct Row {
        int number;
        const char* model;
        const char* setup;
        int flavour;
        const char* edition;
        FontPath path;
        const char* file;
        const char* storeKind;
        const char* storedName;
        const char* listed;
        std::size_t progressMax;
    } rows[] = {
        {1, "Zarvo ZL-460E", "", 1, "", FontPath::Block, "SANS.TTF", "fonts", "E_SANS.TTF", "SANS.TTF", 5},
        {2, "Zarvo ZL-425K", "flavour=2", 2, "", FontPath::Chunk, "SANS.TTF", "fonts", "SANS.TTF", "SANS.TTF", 5},
        {3, "Zarvo ZL-420T", "", 1, editions::kHarbor, FontPath::Language, "sans.TTF", "tspl", "sans.ttf", "sans.ttf",
         3},
        {4, "Zarvo ZL-430Z", "set.ppl=zpl", 1, editions::kMeadow, FontPath::Language, "SANS.TTF", "zplfont", "SANS.TTF",
         "SANS.TTF", 3},
        {5, "Zarvo ZL-440D", "profile=dpl,model=Zarvo ZL-440D", 1, editions::kHarbor, FontPath::Language, "SANS.ttf",
         "dplfont", "51SANS", "51SANS.ttf", 3},
        // The same printers in an edition without the language path use the key/value store.
        {6, "Zarvo ZL-420T", "", 1, "", FontPath::Block, "sans.TTF", "fonts", "E_sans.TTF", "sans.TTF", 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.number));
        FontBench t(r.model, r.setup, r.flavour, r.edition);
        // ASSERT, because with a different path the rest of the row checks the wrong store.
        ASSERT_EQ(t.fm.path(), r.path);
        const JobEnding ending = t.download(r.file, font);
        EXPECT_EQ(ending.outcome, JobOutcome::Finished) << ending.messageKey;
        EXPECT_EQ(t.keys(), std::vector<std::string>{"_DownloadSuccess"});
        const auto stored = t.stored(r.storeKind, r.storedName);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, text(font));
        EXPECT_EQ(names(t.fm.fonts), std::vector<std::string>{r.listed});
        // The block and chunk paths come to 5 for 5000 bytes, the language path to 3.
        EXPECT_EQ(t.fm.download()->packetCount * t.fm.progressUnit(), r.progressMax);
        EXPECT_FALSE(t.fm.spaceText.empty());
        EXPECT_TRUE(t.b.portClosed());
    }
}

TEST(FontWindow, RefusalsBeforeAnythingIsSent) {
    FontBench dpl("Zarvo ZL-440D", "profile=dpl,model=Zarvo ZL-440D", 1, editions::kHarbor);
    // An id the DPL download refuses: nothing starts and the printer's journal keeps its size.
    dpl.fm.inputs.fontId = "50";
    const std::size_t before = dpl.b.journalSize();
    EXPECT_EQ(dpl.download("SANS.ttf", pattern(10)).messageKey, "not started");
    EXPECT_EQ(dpl.keys(), std::vector<std::string>{"FormDLF_ErrFontId"});
    EXPECT_EQ(dpl.b.journalSize(), before);

    FontBench full("Zarvo ZL-460E", "full=1");
    // On a full printer the download fails with mNoSP, and the port ends closed.
    EXPECT_EQ(full.download("SANS.TTF", pattern(10)).outcome, JobOutcome::Failed);
    EXPECT_EQ(full.keys(), std::vector<std::string>{"mNoSP"});
    EXPECT_TRUE(full.b.portClosed());

    // A name with an empty stem is refused before anything starts.
    EXPECT_EQ(full.download(".ttf", pattern(10)).messageKey, "not started");
    EXPECT_EQ(full.keys(), std::vector<std::string>{"FormDLF_ErrFontName"});
    // CheckChosenFileName gives a value for names with a space or CJK characters and none for
    // café.
    EXPECT_TRUE(full.fm.CheckChosenFileName("my font.ttf"));
    EXPECT_TRUE(full.fm.CheckChosenFileName("字体.ttf"));
    EXPECT_FALSE(full.fm.CheckChosenFileName("caf\xC3\xA9.ttf"));
}

TEST(FontWindow, TransferFailuresEndOnceWithThePortClosedAndTheListKept) {
    struct Row {
        int number;
        const char* model;
        const char* setup;
        int flavour;
        const char* edition;
        const char* key;
    } rows[] = {
        {1, "Zarvo ZL-460E", "announce=o", 1, "", "FormGDL_ErrIO"},
        {2, "Zarvo ZL-460E", "acksum=1", 1, "", "_Err_CheckSum"},
        {3, "Zarvo ZL-460E", "ackstatus=4", 1, "", "FormGDL_ErrIO"},
        {4, "Zarvo ZL-425K", "flavour=2,announce=o", 2, "", "FormGDL_ErrIO"},
        {6, "Zarvo ZL-460E", "silent=1", 1, "", "FormGDL_ErrIO"},
        // The printer vanishes in the middle of the pieces.
        {5, "Zarvo ZL-420T", "drop=3000", 1, editions::kHarbor, "FormGDL_ErrIO"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.number));
        FontBench t(r.model, r.setup, r.flavour, r.edition);
        // A list entry set by hand before the download; a failed download must leave it unchanged.
        t.fm.fonts = {{kAreaFlash, "KEPT.TTF"}};
        const JobEnding ending = t.download("SANS.TTF", pattern(5000));
        EXPECT_EQ(ending.outcome, JobOutcome::Failed);
        EXPECT_EQ(ending.messageKey, r.key);
        // Exactly one notice, with the same key as the ending.
        EXPECT_EQ(t.keys(), std::vector<std::string>{r.key});
        EXPECT_EQ(names(t.fm.fonts), std::vector<std::string>{"KEPT.TTF"});
        EXPECT_TRUE(t.b.portClosed());
    }
}

// Capacity answers that are no numbers leave the space unknown: nothing is
// shown and the download is not refused for it.
TEST(FontWindow, GarbledCapacitiesLeaveTheSpaceUnknown) {
    // capacity=junk makes the capacity answer no number, so freeBytes stays empty and the space
    // text blank.
    FontBench t("Zarvo ZL-460E", "capacity=junk");
    EXPECT_TRUE(t.fm.spaceText.empty());
    EXPECT_FALSE(t.fm.freeBytes);
    EXPECT_EQ(t.download("SANS.TTF", pattern(100)).outcome, JobOutcome::Finished);
    EXPECT_EQ(t.keys(), std::vector<std::string>{"_DownloadSuccess"});
}

TEST(FontWindow, DeletingAllOnAKeyNumberPrinterNamesTheFontThatStayed) {
    // fontkeep makes the simulated printer keep B.TTF through deletes; three fonts are stored
    // first and their notices cleared.
    FontBench t("Zarvo ZL-425K", "flavour=2,fontkeep=B.TTF", 2);
    ASSERT_EQ(t.download("A.TTF", pattern(100)).outcome, JobOutcome::Finished);
    ASSERT_EQ(t.download("B.TTF", pattern(100)).outcome, JobOutcome::Finished);
    ASSERT_EQ(t.download("C.TTF", pattern(100)).outcome, JobOutcome::Finished);
    t.keys();
    // Delete(true) deletes all: one notice names the font that stayed and not the deleted A.TTF,
    // and the list shows only B.TTF.
    t.fm.Delete(true);
    const auto notices = t.fm.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].key, kFontNotDeletedKey);
    EXPECT_NE(notices[0].text.find("B.TTF"), std::string::npos);
    EXPECT_EQ(notices[0].text.find("A.TTF"), std::string::npos);
    EXPECT_EQ(names(t.fm.fonts), std::vector<std::string>{"B.TTF"});
    EXPECT_FALSE(t.stored("fonts", "A.TTF"));
    EXPECT_TRUE(t.stored("fonts", "B.TTF"));
    EXPECT_TRUE(t.b.portClosed());

    // Deleting the one that stays keeps it and says so; nothing selected says that.
    t.fm.inputs.selected = 0;
    t.fm.Delete(false);
    EXPECT_EQ(t.keys(), std::vector<std::string>{kFontNotDeletedKey});
    EXPECT_EQ(t.fm.fonts.size(), 1u);
    // Index 3 is past the one-entry list, so nothing counts as selected and msgsi is reported.
    t.fm.inputs.selected = 3;
    t.fm.Delete(false);
    EXPECT_EQ(t.keys(), std::vector<std::string>{"msgsi"});
}

TEST(FontWindow, LanguageDeletesEmptyThePrinter) {
    struct Row {
        int number;
        const char* model;
        const char* setup;
        const char* storeKind;
    } rows[] = {
        {1, "Zarvo ZL-420T", "", "tspl"},
        {2, "Zarvo ZL-430Z", "set.ppl=zpl", "zplfont"},
        {3, "Zarvo ZL-440D", "profile=dpl,model=Zarvo ZL-440D", "dplfont"},
    };
    // Each language printer stores two fonts; deleting the selected one, then all, then reading
    // the list again leaves both the window's list and the printer's store empty.
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.number));
        FontBench t(r.model, r.setup, 1, editions::kHarbor);
        ASSERT_EQ(t.download("ONE.TTF", pattern(300)).outcome, JobOutcome::Finished);
        ASSERT_EQ(t.download("TWO.TTF", pattern(300)).outcome, JobOutcome::Finished);
        ASSERT_EQ(t.fm.fonts.size(), 2u);
        t.fm.inputs.selected = 0;
        t.fm.Delete(false);
        t.fm.Delete(true);
        t.fm.GetAllFonts();
        EXPECT_TRUE(t.fm.fonts.empty());
        auto lock = t.b.printer->lock();
        EXPECT_TRUE(t.b.printer->files().names(r.storeKind).empty());
    }
}

TEST(FontWindow, TestPrintChecksItsInputAndSendsOneLabel) {
    FontBench t("Zarvo ZL-420T", "", 1, editions::kHarbor);
    ASSERT_EQ(t.download("sans.TTF", pattern(300)).outcome, JobOutcome::Finished);
    t.keys();
    t.fm.inputs.selected = 0;
    // 256 characters are refused as too long; the next attempt fails on a width of 0 instead.
    t.fm.inputs.testText = std::string(256, 'x');
    t.fm.TestPrint();
    EXPECT_EQ(t.keys(), std::vector<std::string>{"FormDLF_ErrTestText"});
    t.fm.inputs.testText = "caf\xC3\xA9";
    t.fm.inputs.widthMm = "0";
    t.fm.TestPrint();
    EXPECT_EQ(t.keys(), std::vector<std::string>{"FormDLF_ErrNumber"});
    t.fm.inputs.widthMm = "40";
    t.fm.inputs.encodingChecked = true;
    t.fm.inputs.encodingEntry = "UTF-8";
    // Only the part of the received stream after this point is compared, so earlier traffic is
    // ignored; with the box checked and UTF-8, é goes out as its two UTF-8 bytes.
    const std::size_t from = t.b.printer->received().size();
    t.fm.TestPrint();
    EXPECT_TRUE(t.keys().empty());
    EXPECT_EQ(t.b.printer->received().substr(from),
              "SIZE 40 mm,30 mm\r\nCLS\r\nTEXT 10,10,\"sans.ttf\",0,48,48,\"caf\xC3\xA9\"\r\nPRINT 1,1\r\n");
    EXPECT_TRUE(t.b.portClosed());
    // Without the box the text goes out in the system code page.
    t.fm.inputs.encodingChecked = false;
    // Without the box and with language 1033, the same é goes out as the single byte 0xE9.
    t.b.ctx.globals.LanguageId = "1033";
    const std::size_t again = t.b.printer->received().size();
    t.fm.TestPrint();
    EXPECT_NE(t.b.printer->received().substr(again).find("\"caf\xE9\""), std::string::npos);
}

// ---- the font library windows ------------------------------------------------------------------------

namespace {

struct LibraryBench {
    DownloadsBench b;
    FontLibraryDownload logic;
    // Builds the font library logic straight from the bench's channel, key/value access and
    // globals, for the chosen window, quick mode and packet size.
    LibraryBench(const std::string& model, const std::string& setup, FontLibraryWindow window, bool quick,
                 std::size_t packetSize)
        : b(model, setup), logic(b.ctx.printerChannel, b.ctx.keyValue, b.ctx.globals, window, quick, packetSize) {}
    // start returns null when it refuses, with its messages in the vector; otherwise the transfer
    // is driven to its end with the bench's clock.
    StepOutcome run(const std::vector<std::uint8_t>& file, const std::string& encoding = "GBK") {
        std::vector<std::string> messages;
        FontLibraryTransfer* t = logic.start(b.path("LIB.bin", text(file)), encoding, &messages);
        if (!t) return StepOutcome::failed("not started");
        return RunToEnd(*t, b.clock);
    }
    std::optional<std::string> stored(const std::string& kind, const std::string& name) {
        auto lock = b.printer->lock();
        const sim::StoredFile* f = b.printer->files().find(kind, name);
        return f ? std::optional<std::string>(f->bytes) : std::nullopt;
    }
};

}  // namespace

TEST(FontLibrary, EachAnnouncementAndPacketSizeStoresTheWholeFile) {
    const auto file = pattern(9000);
    // announcement is text that must appear in what the printer received; packets is the number
    // sent for 9000 bytes.
    struct Row {
        int number;
        const char* setup;
        FontLibraryWindow window;
        bool quick;
        std::size_t packetSize;
        const char* kind;
        const char* name;
        const char* announcement;
        std::size_t packets;
    } rows[] = {
        {1, "set.font_packet_size=4096", FontLibraryWindow::Library, true, 4096, "fontlib", "quick",
         "do \"font_download_quick\"", 3},
        {2, "", FontLibraryWindow::Library, false, 1024, "fontlib", "ZZZFONTDL", "ZZZFONTDL ", 9},
        {3, "", FontLibraryWindow::UserFont, true, 4096, "userfont", "gbk", "do \"userfont_download\" \"gbk\"", 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.number));
        LibraryBench t("Zarvo ZL-420T", r.setup, r.window, r.quick, r.packetSize);
        const StepOutcome o = t.run(file);
        EXPECT_EQ(o.kind, StepOutcome::Kind::Finished) << o.messageKey;
        EXPECT_NE(t.b.printer->received().find(r.announcement), std::string::npos);
        // 9000 bytes in 4096-byte packets is ceil(9000 / 4096) = 3, and in 1024-byte packets
        // ceil(9000 / 1024) = 9. The user font row also reports 9 although its packetSize is 4096.
        EXPECT_EQ(t.logic.transfer()->packetsSent(), r.packets);
        EXPECT_EQ(t.stored(r.kind, r.name), text(file));
        // The final progress text puts 9, which is ceil(9000 / 1024), in both {1} and {2} in every
        // row.
        const std::string done = replaceAll(t.b.ctx.Text("FormDownloadFont_lblProgressInfo"), "{1}", "9");
        EXPECT_EQ(t.logic.progressText(), replaceAll(done, "{2}", "9"));
        EXPECT_TRUE(t.b.portClosed());
    }
}

TEST(FontLibrary, ProgressAdvancesByFourPerLargePacketAndNeverPassesTheTotal) {
    LibraryBench t("Zarvo ZL-420T", "set.font_packet_size=4096", FontLibraryWindow::Library, true, 4096);
    std::vector<std::string> messages;
    FontLibraryTransfer* run = t.logic.start(t.b.path("LIB.bin", text(pattern(9000))), "", &messages);
    ASSERT_TRUE(run);
    std::vector<std::string> shown;
    // Records the progress text after every step that does not end the transfer; the line after
    // the loop adds the text after the ending.
    for (StepOutcome o = run->step(); !o.ended(); o = run->step()) shown.push_back(t.logic.progressText());
    shown.push_back(t.logic.progressText());
    const std::string base = t.b.ctx.Text("FormDownloadFont_lblProgressInfo");
    auto progress = [&](int sent) {
        std::string s = replaceAll(base, "{1}", "9");
        return replaceAll(s, "{2}", std::to_string(sent));
    };
    // Each 4096-byte packet advances by four, so 4 and 8 must appear, and the last packet stops at
    // the total 9 instead of reaching 12.
    for (int sent : {4, 8, 9}) EXPECT_NE(std::find(shown.begin(), shown.end(), progress(sent)), shown.end()) << sent;
    EXPECT_EQ(std::find(shown.begin(), shown.end(), progress(12)), shown.end());
}

TEST(FontLibrary, FailuresEndOnceAndCloseTheConnection) {
    struct Row {
        int number;
        const char* setup;
        const char* key;
        std::size_t packets;
    } rows[] = {
        {1, "announce=o", kFontLibraryIoKey, 0}, {2, "announce=none", kFontLibraryIoKey, 0},
        {3, "acksum=1", "_Err_CheckSum", 1},     {4, "fontstatusat=2", kFontLibraryIoKey, 2},
        {5, "silent=1", kFontLibraryIoKey, 0},   {6, "drop=2000", kFontLibraryIoKey, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.number));
        LibraryBench t("Zarvo ZL-420T", r.setup, FontLibraryWindow::Library, false, 1024);
        const StepOutcome o = t.run(pattern(5000));
        EXPECT_EQ(o.kind, StepOutcome::Kind::Failed);
        EXPECT_EQ(o.messageKey, r.key);
        // packets counts those sent before the failure; every fault but the checksum one ends with
        // the library I/O key.
        EXPECT_EQ(t.logic.transfer()->packetsSent(), r.packets);
        EXPECT_TRUE(t.b.portClosed());
        // Stepping after the ending returns Failed again, so the transfer keeps a single ending.
        EXPECT_EQ(t.logic.transfer()->step().kind, StepOutcome::Kind::Failed);  // one ending
    }
}

TEST(FontLibrary, UserFontLimitAtChoosingAndAgainAtStart) {
    LibraryBench t("Zarvo ZL-430Z", "", FontLibraryWindow::UserFont, true, 1024);
    // 3133440 bytes is accepted at choosing and one byte more is refused with _Err_FileToBig;
    // choose gives a value only when it refuses.
    const std::string fits = t.b.path("UF.bin", std::string(3133440, 'a'));
    EXPECT_FALSE(t.logic.choose(fits));
    const std::string big = t.b.path("UF2.bin", std::string(3133441, 'a'));
    EXPECT_EQ(t.logic.choose(big), t.b.ctx.Text("_Err_FileToBig"));
    // The file grew after it was chosen.
    t.b.path("UF.bin", std::string(3133441, 'a'));
    std::vector<std::string> messages;
    // The accepted file has just been rewritten one byte over the limit, so start checks the size
    // again, returns null and leaves the same message.
    EXPECT_FALSE(t.logic.start(fits, "GBK", &messages));
    EXPECT_EQ(messages, std::vector<std::string>{t.b.ctx.Text("_Err_FileToBig")});
    // A path that does not exist is refused at choosing with _Err_FileNotExist.
    EXPECT_EQ(t.logic.choose("/nonexistent/font.bin"), t.b.ctx.Text("_Err_FileNotExist"));
}
