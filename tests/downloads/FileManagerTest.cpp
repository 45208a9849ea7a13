// The file window's logic against in-memory printers of every kind: the
// commands each printer gets for download, list, print and delete, what it
// stores and renders, the free memory, and the refusals before a transfer.
#include <gtest/gtest.h>

#include <algorithm>

#include "DownloadsBench.h"
#include "downloads/FileManager.h"
#include "downloads/ImageConversion.h"
#include "downloads/MonoImage.h"
#include "downloads/StoredFileCommands.h"
#include "sim/FileStore.h"
#include "support/JobEndingPrinter.h"

using namespace zarvo;
using zarvo::test::DownloadsBench;

namespace {

// A 20 × 13 logo: a black frame and a white inside.
MonoImage logo() {
    // Starts with every bit clear, and the loop sets the bits of the inner 18 × 11 pixels, which
    // MonoImage::white reads as white, leaving a one-pixel black frame. Example: x = 9 lands in
    // byte 9 / 8 = 1 of its row with mask 0x80 >> 1 = 0x40.
    MonoImage m = MakeMonoImage(20, 13);
    for (int y = 1; y < 12; ++y)
        for (int x = 1; x < 19; ++x)
            m.rows[static_cast<std::size_t>(y) * m.stride() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return m;
}

// Turns the image into the simulator's raster row by row, 1 for each pixel the image does not call
// white; used where a stored picture must match exactly, with no padding.
sim::Raster rasterOf(const MonoImage& m) {
    sim::Raster r{m.width, m.height, {}};
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) r.black.push_back(m.white(x, y) ? 0 : 1);
    return r;
}

// The picture as stored may be wider or higher (whole bytes, blocks of 8
// rows); its top-left part must be the logo and the rest white.
bool showsLogo(const sim::Raster& r, const MonoImage& m) {
    // A smaller picture cannot hold the logo. Every pixel is then compared, padding included: with
    // the 20 × 13 logo stored as 24 × 16, columns 20 to 23 and rows 13 to 15 must all be white.
    if (r.width < m.width || r.height < m.height) return false;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const bool black = x < m.width && y < m.height && !m.white(x, y);
            if (r.at(x, y) != black) return false;
        }
    return true;
}

// One file window on one bench; the constructor already calls FormShow, so a test can read
// imageKind and freeBytes at once.
struct Fixture {
    DownloadsBench b;
    FileManager fm;
    Fixture(const std::string& model, const std::string& setup, int flavour = 1, bool kestrel = false)
        : b(model, setup, flavour), fm(b.downloads(), kestrel) {
        fm.FormShow();
    }
    std::string file(const std::string& name, const std::string& bytes) { return b.path(name, bytes); }
    std::string logoFile() {
        const auto bmp = EncodeMonoBmpFile(logo());
        return file("LOGO.bmp", std::string(bmp.begin(), bmp.end()));
    }
    // Sets the type and path the window takes from its inputs, then runs the job to its end before
    // returning; a refusal before any job exists becomes a failed ending with the message "not
    // started".
    JobEnding download(FileType type, const std::string& path) {
        fm.inputs.type = type;
        fm.inputs.path = path;
        auto job = fm.StartDownload();
        if (!job) return JobEnding::failed("not started", 0);
        return job->run();
    }
    // takeNotices empties the queue, so each call returns only what came since the last one;
    // calling it and dropping the result clears earlier notices.
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const Notice& n : fm.takeNotices()) out.push_back(n.key);
        return out;
    }
    // A line must equal a journal entry exactly; a partial match does not count.
    bool journalHas(const std::string& line) const {
        const auto log = b.printer->commandLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

}  // namespace

TEST(FileManager, ImageDownloadListPrintDeleteOnEveryKindOfPrinter) {
    // The numbers only label failure messages, and rows need not be in order: row 5 comes before
    // row 4. Each journal list names lines that must appear somewhere in the command log, not the
    // whole log or its order.
    struct Row {
        int number;
        const char* model;
        const char* setup;
        PrinterKind kind;
        const char* listed;     // as the image list shows it
        const char* storeKind;  // where the simulated printer keeps it
        const char* stored;
        std::vector<std::string> journal;  // what download, print and delete left, in part
    } rows[] = {
        {1,
         "Zarvo ZL-460E",
         "",
         PrinterKind::KeyValue,
         "LOGO.GRF",
         "bitmaps",
         "E_LOGO.GRF",
         {"do download bitmaps E_LOGO.GRF", "block 0 n=52", "getval bitmaps", "do print bitmaps E_LOGO.GRF",
          "do delete bitmaps E_LOGO.GRF"}},
        {2,
         "Zarvo ZL-420T",
         "",
         PrinterKind::Tspl,
         "LOGO.BMP",
         "tspl",
         "LOGO.BMP",
         {"tspl download LOGO.BMP 101", "tspl list", "line SIZE 100mm,80mm", "line PUTBMP 100,100,\"LOGO.BMP\"",
          "line PRINT 1,1", "tspl kill LOGO.BMP"}},
        {3,
         "Zarvo ZL-440D",
         "profile=dpl,model=Zarvo ZL-440D",
         PrinterKind::Dpl,
         "LOGO.BMP",
         "dpl",
         "LOGO",
         {"dpl download LOGO 114", "dpl list", "dpl KcLW1000;CL0800", "dpl 1Y1100001000100LOGO", "dpl print",
          "dpl delete LOGO"}},
        // The third control-code set: "~" starts and "|" ends the DPL lines.
        {5,
         "Zarvo ZL-440D",
         "profile=dpl,model=Zarvo ZL-440D,set.control_codes=alternate-2",
         PrinterKind::Dpl,
         "LOGO.BMP",
         "dpl",
         "LOGO",
         {"dpl download LOGO 114", "dpl list", "dpl 1Y1100001000100LOGO", "dpl delete LOGO"}},
        {4,
         "Zarvo ZL-430Z",
         "set.ppl=zpl",
         PrinterKind::Zpl,
         "LOGO.GRF",
         "zpl",
         "LOGO.GRF",
         {"zpl download LOGO.GRF 39", "zpl list", "zpl print LOGO.GRF", "zpl delete LOGO.GRF"}},
    };
    // Every row gets its own bench and printer, so stores, journals and free memory never carry
    // over between rows.
    for (const Row& r : rows) {
        Fixture f(r.model, r.setup);
        ASSERT_EQ(f.fm.imageKind(), r.kind) << "row " << r.number;
        const auto freeBefore = f.fm.freeBytes;
        EXPECT_EQ(f.download(FileType::Image, f.logoFile()), JobEnding::finished()) << "row " << r.number;
        EXPECT_EQ(f.keys(), std::vector<std::string>{"_DownloadSuccess"}) << "row " << r.number;
        ASSERT_EQ(f.fm.images, (std::vector<StoredEntry>{{kAreaFlash, r.listed}})) << "row " << r.number;
        // Both readings of the free memory must be known before they can be compared; the download
        // must have lowered it.
        ASSERT_TRUE(freeBefore && f.fm.freeBytes) << "row " << r.number;
        EXPECT_LT(*f.fm.freeBytes, *freeBefore) << "row " << r.number;
        const sim::StoredFile* stored = f.b.printer->files().find(r.storeKind, r.stored);
        ASSERT_NE(stored, nullptr) << "row " << r.number;
        const auto picture = sim::FileStore::render(*stored);
        ASSERT_TRUE(picture) << "row " << r.number;
        EXPECT_TRUE(showsLogo(*picture, logo())) << "row " << r.number;
        // After the download the channel refuses a write, which is how the bench tells that the
        // port was closed.
        EXPECT_TRUE(f.b.portClosed()) << "row " << r.number;

        // Index 0 picks the only image in the list.
        f.fm.inputs.selectedImage = 0;
        f.fm.RunListAction(ListAction::PrintImage);
        ASSERT_FALSE(f.b.printer->files().printed.empty()) << "row " << r.number;
        const auto& label = f.b.printer->files().printed.back();
        ASSERT_TRUE(label.raster) << "row " << r.number << " " << label.description;
        f.fm.RunListAction(ListAction::DelCurImage);
        EXPECT_TRUE(f.fm.images.empty()) << "row " << r.number;
        EXPECT_EQ(f.b.printer->files().find(r.storeKind, r.stored), nullptr) << "row " << r.number;
        // Deleting the only image brings the free memory back to exactly the reading before the
        // download; the refresh below must also find the list empty.
        EXPECT_EQ(f.fm.freeBytes, freeBefore) << "row " << r.number;
        f.fm.RunListAction(ListAction::GetAllImage);
        EXPECT_TRUE(f.fm.images.empty()) << "row " << r.number;
        for (const std::string& line : r.journal) EXPECT_TRUE(f.journalHas(line)) << "row " << r.number << ": " << line;
        EXPECT_TRUE(f.keys().empty()) << "row " << r.number;
        EXPECT_TRUE(f.b.portClosed()) << "row " << r.number;
    }
}

TEST(FileManager, ChunkTransferOfTheBitmapFileAndNamesShownWhole) {
    // A flavour-2 printer. With the language name set to TSPL, FormShow runs a second time so the
    // window reads the changed name; language() then gives tsc while the image kind stays
    // key/value.
    Fixture f("Zarvo ZL-428K", "profile=flavour2,model=Zarvo ZL-428K", 2);
    f.b.ctx.printerChannel.printerLanguageName = "TSPL";
    f.fm.FormShow();
    EXPECT_EQ(f.fm.language(), "tsc");
    EXPECT_EQ(f.fm.imageKind(), PrinterKind::KeyValue);
    EXPECT_EQ(f.download(FileType::Image, f.logoFile()), JobEnding::finished());
    // Unlike row 1 above, the name is kept whole, with no area prefix and no change to the
    // extension. The stored bytes are the BMP file itself, so its rendering matches the logo
    // exactly without padding.
    EXPECT_EQ(f.fm.images, (std::vector<StoredEntry>{{kAreaFlash, "LOGO.bmp"}}));
    const sim::StoredFile* stored = f.b.printer->files().find("bitmaps", "LOGO.bmp");
    ASSERT_NE(stored, nullptr);
    const auto bmp = EncodeMonoBmpFile(logo());
    EXPECT_EQ(stored->bytes, std::string(bmp.begin(), bmp.end()));
    EXPECT_EQ(sim::FileStore::render(*stored), rasterOf(logo()));
    // One setval line announces the file length, the store kind and the name.
    EXPECT_TRUE(f.journalHas("setval file_info=len:" + std::to_string(bmp.size()) + ";type:bitmaps;name:LOGO.bmp;"));
    f.fm.inputs.selectedImage = 0;
    f.fm.RunListAction(ListAction::PrintImage);
    EXPECT_TRUE(f.journalHas("do print bitmaps LOGO.bmp"));
}

TEST(FileManager, TemplatesAndAutoTemplates) {
    // TSPL printer of the template list: one write, stored as .BAS, RUN and KILL.
    {
        Fixture f("Zarvo ZL-420T", "");
        EXPECT_TRUE(f.fm.templateButtonsEnabled());
        f.fm.inputs.ppl = "TSPL";
        // The 27 in the download line checked below is the byte count of this template: 16 + 2 for
        // the SIZE line and 7 + 2 for the PRINT line.
        EXPECT_EQ(f.download(FileType::Template, f.file("label.prn", "SIZE 40 mm,30 mm\r\nPRINT 1\r\n")),
                  JobEnding::finished());
        EXPECT_EQ(f.fm.templates, (std::vector<StoredEntry>{{kAreaFlash, "label.BAS"}}));
        // The stored .BAS template is also the one reported as the auto template.
        f.fm.RunListAction(ListAction::GetAutoTmp);
        EXPECT_EQ(f.fm.autoTemplates, std::vector<std::string>{"label.BAS"});
        f.fm.inputs.selectedTemplate = 0;
        f.fm.RunListAction(ListAction::PrintTmp);
        f.fm.RunListAction(ListAction::PrintAutoTmp);
        f.fm.RunListAction(ListAction::DelCurTmp);
        EXPECT_TRUE(f.journalHas("tspl download label.BAS 27"));
        EXPECT_TRUE(f.journalHas("tspl run label.BAS"));
        EXPECT_TRUE(f.journalHas("tspl kill label.BAS"));
        EXPECT_TRUE(f.fm.templates.empty());
    }
    // Key/value printer: the block transfer, names with their area prefix.
    {
        Fixture f("Zarvo ZL-460E", "");
        f.fm.inputs.ppl = "ZPL";
        // The chosen language goes into the stored name as label.zpl.prn, and RAM storage gives it
        // an R_ prefix on the printer, while the list keeps the area apart from the name.
        f.fm.inputs.storage = kAreaRam;
        EXPECT_EQ(f.download(FileType::Template, f.file("label.prn", std::string(1500, 'T'))), JobEnding::finished());
        EXPECT_EQ(f.fm.templates, (std::vector<StoredEntry>{{kAreaRam, "label.zpl.prn"}}));
        EXPECT_TRUE(f.journalHas("do download labels R_label.zpl.prn"));
        f.fm.inputs.type = FileType::AutoTemplate;
        EXPECT_EQ(f.download(FileType::AutoTemplate, f.file("auto1.prn", "A")), JobEnding::finished());
        EXPECT_EQ(f.download(FileType::AutoTemplate, f.file("auto2.prn", "B")), JobEnding::finished());
        // The auto template list holds one string with both names joined by a comma, not two
        // entries.
        EXPECT_EQ(f.fm.autoTemplates, std::vector<std::string>{"auto1.zpl.prn,auto2.zpl.prn"});
        f.fm.RunListAction(ListAction::PrintAutoTmp);
        EXPECT_TRUE(f.journalHas("do print autoform R_auto1.zpl.prn"));
        f.fm.RunListAction(ListAction::DeleteAutoTmp);
        f.fm.RunListAction(ListAction::GetAutoTmp);
        EXPECT_TRUE(f.fm.autoTemplates.empty());
        f.fm.RunListAction(ListAction::DelAllTmp);
        f.fm.RunListAction(ListAction::GetAllTmp);
        EXPECT_TRUE(f.fm.templates.empty());
        // The auto mode switch: on, saved, reset.
        f.fm.RunListAction(ListAction::SwitchAutoform);
        EXPECT_TRUE(f.fm.autoformOn);
        EXPECT_TRUE(f.journalHas("setval autoform_switch=on"));
        EXPECT_TRUE(f.journalHas("do reset_printer"));
    }
}

TEST(FileManager, RefusalsBeforeTheTransferLeaveTheButtonIdleAndThePortClosed) {
    struct Row {
        int number;
        const char* model;
        const char* setup;
        int flavour;
        std::vector<std::string> keys;
        bool stored;
    } rows[] = {
        {1, "Zarvo ZL-460E", "announce=o", 1, {"FormGDL_ErrIO"}, false},
        {2, "Zarvo ZL-460E", "announce=none", 1, {"FormGDL_ErrIO"}, false},
        {3, "Zarvo ZL-460E", "full=1", 1, {"mNoSP"}, false},
        {4, "Zarvo ZL-460E", "set.dpi=abc", 1, {"FormDLF_ErrDensity"}, false},
        // Free memory unknown: not refused for it.
        {5, "Zarvo ZL-460E", "capacity=junk", 1, {"_DownloadSuccess"}, true},
        {6, "Zarvo ZL-460E", "capacity=none", 1, {"_DownloadSuccess"}, true},
        {7, "Zarvo ZL-428K", "profile=flavour2,model=Zarvo ZL-428K,announce=o", 2, {"FormGDL_ErrIO"}, false},
        {8, "Zarvo ZL-428K", "profile=flavour2,model=Zarvo ZL-428K,full=1", 2, {"mNoSP"}, false},
        // A failed one-piece write shows the error and no success.
        {9, "Zarvo ZL-420T", "drop=10", 1, {"FormGDL_ErrIO"}, false},
    };
    for (const Row& r : rows) {
        Fixture f(r.model, r.setup, r.flavour);
        // Drops the notices FormShow may have left, so only the download's notices are compared.
        f.keys();
        const JobEnding ending = f.download(FileType::Image, f.logoFile());
        // Only rows 5 and 6, where the free memory cannot be read, finish; every other row fails
        // before or during the transfer.
        EXPECT_EQ(ending.outcome, r.stored ? JobOutcome::Finished : JobOutcome::Failed) << "row " << r.number;
        EXPECT_EQ(f.keys(), r.keys) << "row " << r.number;
        const auto& files = f.b.printer->files().files;
        // A file entry without bytes does not count as stored.
        EXPECT_EQ(std::any_of(files.begin(), files.end(), [](const sim::StoredFile& s) { return !s.bytes.empty(); }),
                  r.stored)
            << "row " << r.number;
        EXPECT_TRUE(f.b.portClosed()) << "row " << r.number;
    }
}

TEST(FileManager, PackLengthAnswers) {
    // Packet-length answers for a 1500-byte template. The default gives one packet, so its length
    // is at least 1500. No answer or zero gives two, so the fallback length is from 750 to 1499.
    // 512 gives ceil(1500 / 512) = 3.
    struct Row {
        int number;
        const char* fault;
        std::size_t packets;  // of a 1500-byte template
    } rows[] = {{1, "", 1}, {2, "packlen=none", 2}, {3, "packlen=0", 2}, {4, "packlen=512", 3}};
    for (const Row& r : rows) {
        Fixture f("Zarvo ZL-428K", std::string("profile=flavour2,model=Zarvo ZL-428K,") + r.fault, 2);
        f.fm.inputs.ppl = "ZPL";
        EXPECT_EQ(f.download(FileType::Template, f.file("label.prn", std::string(1500, 'x'))), JobEnding::finished())
            << "row " << r.number;
        EXPECT_EQ(f.fm.download()->packetCount, r.packets) << "row " << r.number;
        // Here the name stays label.prn, with no language part, unlike the key/value printer in
        // the template test.
        EXPECT_EQ(f.fm.templates, (std::vector<StoredEntry>{{kAreaFlash, "label.prn"}})) << "row " << r.number;
    }
}

TEST(FileManager, SelectionsNamesAndPrintFields) {
    Fixture f("Zarvo ZL-460E", "");
    // With empty lists, printing an image and deleting a template each report msgsi.
    f.fm.RunListAction(ListAction::PrintImage);
    f.fm.RunListAction(ListAction::DelCurTmp);
    EXPECT_EQ(f.keys(), (std::vector<std::string>{"msgsi", "msgsi"}));

    struct Name {
        int number;
        const char* name;
        const char* key;  // "" accepted
    } names[] = {
        {1, "logo.bmp", ""},
        {2, "my logo.bmp", "msgASCIIFileName"},
        {3, "l\xC3\xA9go.bmp", ""},  // é is below U+0100
        {4, "\xE5\x9B\xBE.bmp", "msgASCIIFileName"},
        {5, "abcdefghijklmn.bmp", "_Error_1102"},  // 18 characters
        {6, "abcdefghijklm.bmp", ""},
    };
    // On this printer the 17-character name passes and the 18-character one gets _Error_1102,
    // whose text mentions 17. A space and the CJK character are refused; é, below U+0100, passes.
    for (const Name& n : names) {
        const auto refused = f.fm.CheckChosenFileName(n.name);
        EXPECT_EQ(refused ? refused->key : std::string(), n.key) << "row " << n.number;
    }
    // A DPL printer of the download list allows one more character; its message says 16 for that time only.
    Fixture dpl("Zarvo ZL-440D", "profile=dpl,model=Zarvo ZL-440D");
    // On the DPL printer the 19-character name passes and the 20-character one is refused, with 16
    // in the message.
    const auto longName = dpl.fm.CheckChosenFileName("abcdefghijklmnop.bmp");
    ASSERT_TRUE(longName);
    EXPECT_NE(longName->text.find("16"), std::string::npos);
    EXPECT_FALSE(dpl.fm.CheckChosenFileName("abcdefghijklmno.bmp"));
    EXPECT_NE(f.b.ctx.Text("_Error_1102").find("17"), std::string::npos);
    // Print fields are shown for images on the DPL printer, in unit m, and hidden on the key/value
    // one.
    EXPECT_TRUE(dpl.fm.printFieldsShown(FileType::Image));
    EXPECT_EQ(dpl.fm.printUnit(), "m");
    EXPECT_FALSE(f.fm.printFieldsShown(FileType::Image));

    // PrintFieldValue caps a value at the given maximum, so 12345 becomes 9999, and gives 0 for
    // empty or negative input.
    EXPECT_EQ(PrintFieldValue("12345", 9999), 9999);
    EXPECT_EQ(PrintFieldValue("", 999), 0);
    EXPECT_EQ(PrintFieldValue("-3", 999), 0);
    EXPECT_EQ(FileManager::GroupThousands(1234567), "1,234,567");
}

TEST(StoredFileCommands, GarbledListRepliesGiveShorterLists) {
    const DplControlCodes standard{'\x02', '\r', '\x01'};
    using E = std::vector<StoredEntry>;
    // With prefixes read, E_ means flash and R_ RAM; an entry without a known prefix, an empty
    // entry and a prefix with no name are dropped. Without prefixes every name is kept whole, in
    // flash.
    EXPECT_EQ(ParseKeyValueList("E_A.GRF,R_B,X,,E_", true), (E{{kAreaFlash, "A.GRF"}, {kAreaRam, "B"}}));
    EXPECT_EQ(ParseKeyValueList("a.bmp,b", false), (E{{kAreaFlash, "a.bmp"}, {kAreaFlash, "b"}}));
    // The TSPL image list keeps .BMP entries in either case, while the template list keeps B.BAS
    // but not c.bas; a reply without any separator gives nothing.
    EXPECT_EQ(ParseTsplImageList("A.BMP\rB.BAS\rc.bmp\r\n"), (E{{kAreaFlash, "A.BMP"}, {kAreaFlash, "c.bmp"}}));
    EXPECT_EQ(ParseTsplTemplateList("A.BMP\rB.BAS\rc.bas\r\n"), std::vector<std::string>{"B.BAS"});
    EXPECT_TRUE(ParseTsplImageList("x").empty());
    // The first DPL piece is skipped and the names before AVAIL get .BMP appended; with no AVAIL,
    // or AVAIL first, the list is empty.
    EXPECT_EQ(ParseDplImageList("G\rLOGO\rAB\rAVAIL 12\r", standard),
              (E{{kAreaFlash, "LOGO.BMP"}, {kAreaFlash, "AB.BMP"}}));
    EXPECT_TRUE(ParseDplImageList("G\rLOGO\r", standard).empty());
    EXPECT_TRUE(ParseDplImageList("AVAIL", standard).empty());
    // Of the star lines only the one with a size survives; a reply of a single file line between
    // line breaks gives no entries.
    EXPECT_EQ(ParseZplImageList("\r\n- DIR\r\n* E:LOGO.GRF 9\r\nno colon\r\n* E:X.TXT\r\n- free\r\n"),
              (E{{kAreaFlash, "LOGO.GRF"}}));
    EXPECT_TRUE(ParseZplImageList("\r\n* E:LOGO.GRF\r\n").empty());
    // Name4 keeps the part before the extension, empty when nothing precedes the dot;
    // DplPrintImage gives an empty command for these arguments.
    EXPECT_EQ(Name4("AB.BMP"), "AB");
    EXPECT_EQ(Name4(".BMP"), "");
    EXPECT_EQ(DplPrintImage(standard, 1000, 80, 1, 1, "X.BMP"), "");
}

TEST(FileManager, ShippedSamplesConvertAndPassTheNameCheck) {
    // The shipped sample converts to a 160 × 64 mono image, and the sample logo and label names
    // both pass the name check on a TSPL printer.
    const ConversionResult logo = ConvertImageToMonoBmp(ZARVO_SOURCE_DIR "/data/samples/ZarvoLogo.bmp", "1.0");
    ASSERT_TRUE(logo.ok) << logo.detail;
    EXPECT_EQ(logo.image.width, 160);
    EXPECT_EQ(logo.image.height, 64);
    Fixture f("Zarvo ZL-420T", "");
    EXPECT_FALSE(f.fm.CheckChosenFileName("ZarvoLogo.bmp"));
    EXPECT_FALSE(f.fm.CheckChosenFileName("ShelfLabel.prn"));
}
