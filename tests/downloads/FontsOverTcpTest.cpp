// Fonts against a zarvo-sim process over real TCP on 127.0.0.1: one download
// per path of the font window and of each font library window; the file the
// simulator received equals the font, the font is listed and deleted again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "downloads/FontLibraryDownload.h"
#include "downloads/FontManager.h"
#include "editions/EditionTable.h"
#include "printers/MainWindowLogic.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

// Builds a 6000-byte font whose content only has to survive the trip unchanged; it never needs to
// be a valid font.
std::string fontBytes() {
    std::string s(6000, '\0');
    // Because 13 is odd, each 256-byte run holds every byte value once, NUL included (i = 0 gives
    // 5, i = 20 gives 265 & 0xFF = 9), so the transfer must carry all byte values.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 13 + 5) & 0xFF);
    return s;
}

// A missing file yields an empty string, which can never equal the 6000-byte font, so the
// comparison fails instead of throwing.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Short waits: the simulator answers at once.
FontTiming quick() {
    FontTiming t;
    t.transfer = {20, 50, 5, 20};
    t.announceWaitMs = 50;
    // The chained assignment sets all five pauses to 50 ms.
    t.endPauseMs = t.zplListWaitMs = t.tsplListPauseMs = t.dplListPauseMs = 50;
    t.deleteReadPauseMs = t.deleteSpacePauseMs = 50;
    return t;
}

}  // namespace

TEST(FontsOverTcp, OneDownloadPerPathStoredListedAndDeleted) {
    // The process id in the folder name keeps runs that share a temp directory from mixing their
    // received files.
    const std::string received =
        (std::filesystem::temp_directory_path() / ("zarvo-fonts-" + std::to_string(::getpid()))).string();
    // Leftovers from an earlier run with the same id are removed, so any file found later was
    // written by this run.
    std::filesystem::remove_all(received);
    // Port 0 lets the system pick a free port for each of the seven printers; sim.tcpPort(i) reads
    // them back in argument order.
    test::SimProcess sim({"--files", received, "--printer", "127.0.0.1:0,profile=tspl-flavour1", "--printer",
                          "127.0.0.1:0,profile=dpl", "--printer", "127.0.0.1:0,model=Zarvo ZL-430Z,set.ppl=zpl",
                          "--printer", "127.0.0.1:0,model=Zarvo ZL-460E", "--printer", "127.0.0.1:0,profile=flavour2",
                          "--printer", "127.0.0.1:0,profile=tspl-flavour1,set.font_packet_size=4096", "--printer",
                          "127.0.0.1:0,model=Zarvo ZL-430Z"});
    ASSERT_TRUE(sim.ready());
    // The receivedFile field is the name under which the simulator stores the downloaded font for
    // that printer.
    struct Row {
        int number;
        const char* model;
        int flavour;
        FontPath path;
        const char* receivedFile;
    } rows[] = {
        {1, "Zarvo ZL-420T", 1, FontPath::Language, "tspl-sans.ttf.bin"},
        {2, "Zarvo ZL-440D", 1, FontPath::Language, "dplfont-51sans.bin"},
        {3, "Zarvo ZL-430Z", 1, FontPath::Language, "zplfont-sans.TTF.bin"},
        {4, "Zarvo ZL-460E", 1, FontPath::Block, "fonts-E_sans.TTF.bin"},
        {5, "Zarvo ZL-425K", 2, FontPath::Chunk, "fonts-sans.TTF.bin"},
    };
    AppFixture f;
    std::string list;
    for (std::size_t i = 0; i < 7; ++i) {
        // Indices 5 and 6 have no Row and take the models of the last two simulated printers, used
        // by the library loop below.
        const char* model = i < 5 ? rows[i].model : i == 5 ? "Zarvo ZL-420T" : "Zarvo ZL-430Z";
        // One CRLF line per printer, in simulator order, so selectPrinter(i) later reaches
        // simulated printer i.
        list += std::string(model) + "|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(i)) + "||0\r\n";
    }
    f.env.write("files/PrinterList.txt", list);
    const std::string font = fontBytes();
    f.env.write("sans.TTF", font);
    const std::string fontPath = (f.env.env().programDir / "sans.TTF").string();
    // The printer library is replaced before the window starts, so every device wait uses the
    // short test timings.
    test::StartedMainWindow w(f, {"p"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    w.ctx.globals.OemCo = editions::kHarbor;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        w.logic.selectPrinter(static_cast<int>(i));
        // Button3's step: the port, the flavour and the language of this printer.
        ASSERT_TRUE(w.logic.functions().ReadFlavourAndLanguageOnce()) << "row " << r.number;
        EXPECT_EQ(w.ctx.globals.ProtocolFlavour, r.flavour) << "row " << r.number;
        FontManager fm(DownloadsContext::Of(w.ctx), false, quick());
        fm.FormShow();
        EXPECT_EQ(fm.path(), r.path) << "row " << r.number;
        // freeBytes must be filled in by FormShow; it is dereferenced below, so the ASSERT stops
        // the row first.
        const auto freeBefore = fm.freeBytes;
        ASSERT_TRUE(freeBefore) << "row " << r.number;
        fm.inputs.path = fontPath;
        auto job = fm.StartDownload();
        ASSERT_TRUE(job) << "row " << r.number;
        EXPECT_EQ(job->run(), JobEnding::finished()) << "row " << r.number;
        ASSERT_EQ(fm.fonts.size(), 1u) << "row " << r.number;
        // The simulator files each printer's uploads in a folder named after its address and
        // actual port.
        const std::string folder = received + "/127.0.0.1_" + std::to_string(sim.tcpPort(i));
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing both 6000-byte
        // strings.
        EXPECT_TRUE(readAll(folder + "/" + r.receivedFile) == font) << "row " << r.number;
        EXPECT_LT(*fm.freeBytes, *freeBefore) << "row " << r.number;
        // After the delete, a fresh listing must show no fonts and exactly the free space measured
        // before the download.
        fm.Delete(true);
        fm.GetAllFonts();
        EXPECT_TRUE(fm.fonts.empty()) << "row " << r.number;
        EXPECT_EQ(fm.freeBytes, freeBefore) << "row " << r.number;
        std::vector<std::string> keys;
        for (const Notice& n : fm.takeNotices()) keys.push_back(n.key);
        // Only the download adds a notice; the delete and the listing leave none.
        EXPECT_EQ(keys, std::vector<std::string>{"_DownloadSuccess"}) << "row " << r.number;
    }

    // The font library window (4096-byte packets) and the user font window.
    struct LibraryRow {
        int number;
        std::size_t printer;
        FontLibraryWindow window;
        std::size_t packetSize;
        const char* receivedFile;
    } libraries[] = {
        {6, 5, FontLibraryWindow::Library, 4096, "fontlib-quick.bin"},
        {7, 6, FontLibraryWindow::UserFont, 1024, "userfont-big5.bin"},
    };
    for (const LibraryRow& r : libraries) {
        w.logic.selectPrinter(static_cast<int>(r.printer));
        ASSERT_TRUE(w.logic.functions().ReadFlavourAndLanguageOnce()) << "row " << r.number;
        // The 4096-byte packet size matches set.font_packet_size of simulated printer 5, and
        // printer 6 uses 1024.
        FontLibraryDownload logic(w.ctx.printerChannel, w.ctx.keyValue, w.ctx.globals, r.window, true, r.packetSize);
        std::vector<std::string> messages;
        FontLibraryTransfer* transfer = logic.start(fontPath, "BIG5", &messages);
        ASSERT_TRUE(transfer) << "row " << r.number;
        // RunToEnd drives the transfer on the context's clock; the message key is printed if it
        // ends any other way.
        const StepOutcome o = RunToEnd(*transfer, w.ctx.clock);
        EXPECT_EQ(o.kind, StepOutcome::Kind::Finished) << "row " << r.number << " " << o.messageKey;
        const std::string folder = received + "/127.0.0.1_" + std::to_string(sim.tcpPort(r.printer));
        EXPECT_TRUE(readAll(folder + "/" + r.receivedFile) == font) << "row " << r.number;
    }
    // No message box may have been raised anywhere in the test.
    EXPECT_TRUE(f.ui.boxes.empty());
    // The received files are removed again so the temp directory is left as found.
    std::filesystem::remove_all(received);
}
