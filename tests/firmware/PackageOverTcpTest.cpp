// Firmware packages against a zarvo-sim process over real TCP on 127.0.0.1:
// the package window's transfer and the batch worker each put a package into
// a printer whose received bytes equal the file; a refused section ends the
// worker's row with the status text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FirmwareFixtures.h"
#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "firmware/PackageDownload.h"
#include "firmware/TUpdateFWThread.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::PackageOf;

namespace {

// Reads the whole file as binary; a file that was never written gives an empty string, so the
// comparisons below fail instead of throwing.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps only the latest status key and progress text and counts endings; the row index is ignored
// since each worker gets its own Rows.
struct Rows : UpdateObserver {
    void rowStatus(int, const std::string& key) override { status = key; }
    void rowProgress(int, const std::string& text) override { progress = text; }
    void rowFailed(int, const std::string&, const std::string&) override { failed = true; }
    void rowEnded(int, bool) override { ++ended; }
    std::string status, progress;
    bool failed = false;
    int ended = 0;
};

}  // namespace

TEST(PackageOverTcp, WindowTransferAndWorkerLeaveTheFileInThePrinter) {
    // The folder name carries the process id so runs in parallel do not share received files.
    const std::string received =
        (std::filesystem::temp_directory_path() / ("zarvo-fw-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(received);
    // Three simulated printers on ports chosen by the system, read back with tcpPort(i); the third
    // answers status 3 to the header of section 2.
    test::SimProcess sim({"--files", received, "--printer", "127.0.0.1:0,model=Zarvo ZL-428K,pkgflash=0", "--printer",
                          "127.0.0.1:0,model=Zarvo ZL-428K,pkgflash=0", "--printer",
                          "127.0.0.1:0,model=Zarvo ZL-428K,pkgstatus=3,pkgat=2"});
    ASSERT_TRUE(sim.ready());
    SystemClock clock;
    AppFixture f;
    f.contextClock = &clock;
    // Only the first simulated printer is listed, so selecting row 0 points the window's channel
    // at it.
    f.env.write("files/PrinterList.txt",
                "Zarvo ZL-428K|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(0)) + "||0\r\n");
    const auto pkg = PackageOf({3000, 100, 0, 1024});
    const std::string file(pkg.begin(), pkg.end());
    f.env.write("fw.pkg", file);
    // Swaps in the system printer library so the channel talks real TCP, with short device
    // timings.
    test::StartedMainWindow w(f, {"p", "-EN"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    w.logic.selectPrinter(0);

    // The package window's transfer over the selected printer's connection.
    PackageDownload d(w.ctx.printerChannel, w.ctx.keyValue, false);
    std::string message;
    PackageTransfer* t = d.start((f.env.env().programDir / "fw.pkg").string(), &message);
    ASSERT_NE(t, nullptr) << message;
    // Uses the system clock, so the transfer's waits really pass.
    const StepOutcome o = RunToEnd(*t, clock);
    EXPECT_EQ(o.kind, StepOutcome::Kind::Finished) << o.messageKey << o.detail;
    EXPECT_EQ(t->stepsDone(), d.package().stepCount());
    // The simulator stores what it received as <address>_<port>/firmware-package.bin under the
    // files folder; it must equal the package byte for byte.
    EXPECT_TRUE(readAll(received + "/127.0.0.1_" + std::to_string(sim.tcpPort(0)) + "/firmware-package.bin") == file);

    // The batch worker on its own handle; the third printer refuses section 2.
    auto bytes = std::make_shared<const test::Bytes>(pkg);
    Rows good, refused;
    TUpdateFWThread a(w.ctx.printerChannel, w.ctx.keyValue, clock, bytes,
                      {0, "127.0.0.1:" + std::to_string(sim.tcpPort(1)), "A"}, good);
    TUpdateFWThread b(w.ctx.printerChannel, w.ctx.keyValue, clock, bytes,
                      {1, "127.0.0.1:" + std::to_string(sim.tcpPort(2)), "B"}, refused);
    // Both workers run at once on their own threads and share only the const package bytes; join
    // before reading their Rows.
    a.start();
    b.start();
    a.join();
    b.join();
    EXPECT_EQ(good.status, "FormDownloadStatus_Success");
    EXPECT_EQ(good.ended, 1);
    EXPECT_TRUE(readAll(received + "/127.0.0.1_" + std::to_string(sim.tcpPort(1)) + "/firmware-package.bin") == file);
    EXPECT_EQ(refused.status, "FormDownloadStatus_Fail");
    EXPECT_TRUE(refused.failed);
    // Status 3 shows the text of FormGDL_err_Crc in the progress column.
    EXPECT_EQ(refused.progress, w.ctx.Text("FormGDL_err_Crc"));
    // Refused, printer code 3, at section 2.
    EXPECT_EQ(b.ending(), (PackageEnding{PackageEnding::Kind::Refused, 3, 2}));
    EXPECT_TRUE(f.ui.boxes.empty());
    std::filesystem::remove_all(received);
}
