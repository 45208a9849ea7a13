// File management against a zarvo-sim process over real TCP on 127.0.0.1:
// one printer per download path; each download appears in its list, its
// rendered picture equals the logo, print and delete work and the free
// memory changes; a drop mid-transfer ends once, with the port closed.
#include <gtest/gtest.h>

#include <filesystem>

#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "downloads/FileManager.h"
#include "downloads/ImageConversion.h"
#include "downloads/MonoImage.h"
#include "printers/MainWindowLogic.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/JobEndingPrinter.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

// Sets the bits of a 26 by 13 block starting at (2,2) in a 30 by 17 image, skipping pixels where x
// + y is a multiple of 5. The diagonal gaps make a shifted or mirrored rendering fail to match.
// Bits are packed row by row, most significant bit first. For y = 2, x = 10 the byte is 2 × stride
// + 1 and the mask is 0x80 >> 2 = 0x20.
MonoImage logo() {
    MonoImage m = MakeMonoImage(30, 17);
    for (int y = 2; y < 15; ++y)
        for (int x = 2; x < 28; ++x)
            if ((x + y) % 5 != 0)
                m.rows[static_cast<std::size_t>(y) * m.stride() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return m;
}

// The rendered picture shows the logo at its top left and nothing else.
bool showsLogo(const MonoImage& picture, const MonoImage& m) {
    // A picture smaller than the logo in either direction can't contain it, so it fails before any
    // pixel is read.
    if (picture.width < m.width || picture.height < m.height) return false;
    // Every pixel of the picture is compared: inside the logo's bounds it must match the logo,
    // outside them it must be white. For a 32 by 20 picture, (31, 0) and (0, 19) must both be
    // white.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const bool white = x >= m.width || y >= m.height || m.white(x, y);
            if (picture.white(x, y) != white) return false;
        }
    return true;
}

}  // namespace

// Six simulated printers run in one process, each on port 0 so the system picks a free port that
// sim.tcpPort(i) reports. The i-th --printer argument must stay in the same order as rows[i],
// because the two are paired by index.
TEST(DownloadsOverTcp, OneDownloadPerPathListedRenderedPrintedAndDeleted) {
    // The folder is named after the process id so concurrent test processes don't share
    // renderings. It is cleared before the simulator starts and removed at the end.
    const std::string received =
        (std::filesystem::temp_directory_path() / ("zarvo-files-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(received);
    test::SimProcess sim({"--files", received, "--printer", "127.0.0.1:0,profile=tspl-flavour1", "--printer",
                          "127.0.0.1:0,profile=dpl", "--printer", "127.0.0.1:0,model=Zarvo ZL-430Z,set.ppl=zpl",
                          "--printer", "127.0.0.1:0,model=Zarvo ZL-460E,set.ppl=epl", "--printer",
                          "127.0.0.1:0,profile=flavour2,model=Zarvo ZL-428K", "--printer",
                          "127.0.0.1:0,profile=flavour2"});
    ASSERT_TRUE(sim.ready());
    struct Row {
        int number;
        const char* model;
        bool kestrel;
        PrinterKind kind;
        const char* listed;
        const char* picture;  // the rendering in the simulator's folder
    } rows[] = {
        {1, "Zarvo ZL-420T", false, PrinterKind::Tspl, "LOGO.BMP", "tspl-LOGO.BMP.png"},
        {2, "Zarvo ZL-440D", false, PrinterKind::Dpl, "LOGO.BMP", "dpl-LOGO.png"},
        {3, "Zarvo ZL-430Z", false, PrinterKind::Zpl, "LOGO.GRF", "zpl-LOGO.GRF.png"},
        {4, "Zarvo ZL-460E", false, PrinterKind::KeyValue, "LOGO.GRF", "bitmaps-E_LOGO.GRF.png"},
        {5, "Zarvo ZL-428K", false, PrinterKind::KeyValue, "LOGO.bmp", "bitmaps-LOGO.bmp.png"},
        {6, "Zarvo ZL-425K", true, PrinterKind::KeyValue, "LOGO.GRF", "bitmaps-E_LOGO.GRF.png"},
    };
    AppFixture f;
    std::string list;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        list += std::string(rows[i].model) + "|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(i)) + "||0\r\n";
    f.env.write("files/PrinterList.txt", list);
    const auto bmp = EncodeMonoBmpFile(logo());
    f.env.write("LOGO.bmp", std::string(bmp.begin(), bmp.end()));
    const std::string logoPath = (f.env.env().programDir / "LOGO.bmp").string();
    // The printer library is replaced by the system one with fixed port aliases and shortened
    // device timings, so the real TCP ports are used with shorter waits.
    test::StartedMainWindow w(f, {"p"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        w.logic.selectPrinter(static_cast<int>(i));
        // Button2's step: the port, the flavour and the language of this printer.
        const auto kestrel = w.logic.functions().FileManagementButton();
        // FileManagementButton must yield a value; that value is both checked against the row and
        // passed to FileManager as its kestrel flag.
        ASSERT_TRUE(kestrel) << "row " << r.number;
        EXPECT_EQ(*kestrel, r.kestrel) << "row " << r.number;
        FileManager fm(DownloadsContext::Of(w.ctx), *kestrel);
        fm.FormShow();
        EXPECT_EQ(fm.imageKind(), r.kind) << "row " << r.number;
        // The free memory read by FormShow must be known before the download, because both the
        // decrease after it and the return to it after deleting are compared against it.
        const auto freeBefore = fm.freeBytes;
        ASSERT_TRUE(freeBefore) << "row " << r.number;
        fm.inputs.path = logoPath;
        auto job = fm.StartDownload();
        ASSERT_TRUE(job) << "row " << r.number;
        // The job runs on the test thread and must end as finished before the list is read.
        EXPECT_EQ(job->run(), JobEnding::finished()) << "row " << r.number;
        // Exactly one entry, in the flash area, whose name differs by language: BMP or GRF, upper
        // or lower case.
        ASSERT_EQ(fm.images, (std::vector<StoredEntry>{{kAreaFlash, r.listed}})) << "row " << r.number;
        ASSERT_TRUE(fm.freeBytes) << "row " << r.number;
        EXPECT_LT(*fm.freeBytes, *freeBefore) << "row " << r.number;

        // The simulator files each printer's renderings under host_port inside the --files folder,
        // so the port picks the printer's folder.
        const std::string folder = received + "/127.0.0.1_" + std::to_string(sim.tcpPort(i));
        const ConversionResult rendered = ConvertImageToMonoBmp(folder + "/" + r.picture, "1.0");
        ASSERT_TRUE(rendered.ok) << "row " << r.number << " " << rendered.detail;
        EXPECT_TRUE(showsLogo(rendered.image, logo())) << "row " << r.number;

        // Prints the first listed image, deletes all, then lists again. An empty list with
        // freeBytes equal to the value before the download shows the delete gave back exactly what
        // the download took.
        fm.inputs.selectedImage = 0;
        fm.RunListAction(ListAction::PrintImage);
        fm.RunListAction(ListAction::DelAllImage);
        fm.RunListAction(ListAction::GetAllImage);
        EXPECT_TRUE(fm.images.empty()) << "row " << r.number;
        EXPECT_EQ(fm.freeBytes, freeBefore) << "row " << r.number;
        // Across download, print, delete and relist, only one notice is queued: the download's
        // success.
        const std::vector<Notice> notices = fm.takeNotices();
        ASSERT_EQ(notices.size(), 1u) << "row " << r.number;
        EXPECT_EQ(notices[0].key, "_DownloadSuccess") << "row " << r.number;
    }
    // A printed label of the TSPL printer was rendered too.
    EXPECT_TRUE(std::filesystem::exists(received + "/127.0.0.1_" + std::to_string(sim.tcpPort(0)) + "/printed-1.png"));
    // No message box was raised by any row.
    EXPECT_TRUE(f.ui.boxes.empty());
    std::filesystem::remove_all(received);
}

// drop=3000 ends the connection partway through the 8000-byte template sent below; the transfer
// tests' drop=1600 row reads such a value as a byte count.
TEST(DownloadsOverTcp, ADropMidTransferEndsOnceWithThePortClosed) {
    test::SimProcess sim({"--printer", "127.0.0.1:0,model=Zarvo ZL-460E,set.ppl=epl,drop=3000"});
    ASSERT_TRUE(sim.ready());
    AppFixture f;
    f.env.write("files/PrinterList.txt",
                "Zarvo ZL-460E|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(0)) + "||0\r\n");
    f.env.write("big.prn", std::string(8000, 'x'));
    test::StartedMainWindow w(f, {"p"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    w.logic.selectPrinter(0);
    ASSERT_TRUE(w.logic.functions().FileManagementButton());
    // FileManager is built with kestrel false here rather than with the button's value, which is
    // only required to be present.
    FileManager fm(DownloadsContext::Of(w.ctx), false);
    fm.FormShow();
    fm.inputs.type = FileType::Template;
    fm.inputs.ppl = "ZPL";
    fm.inputs.path = (f.env.env().programDir / "big.prn").string();
    auto job = fm.StartDownload();
    ASSERT_TRUE(job);
    // run returns a single ending: Failed with FormGDL_ErrIO, after at least one packet but
    // without reaching eight sent.
    const JobEnding ending = job->run();
    EXPECT_EQ(ending.outcome, JobOutcome::Failed);
    EXPECT_EQ(ending.messageKey, "FormGDL_ErrIO");
    EXPECT_GE(job->download().sent.load(), 1u);
    EXPECT_LT(job->download().sent.load(), 8u);
    const std::vector<Notice> notices = fm.takeNotices();
    EXPECT_TRUE(notices.empty());  // the window shows the ending's message
    // A nonzero result from writing one byte to the printer channel after the ending is what this
    // test takes as the port being closed.
    EXPECT_NE(w.ctx.printerChannel.ChannelWrite(std::string_view("x")), 0);
}
