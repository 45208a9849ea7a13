// The batch update end to end: one zarvo-sim process runs several printers
// (three alike from --printers, one more refusing section 2) and answers the
// search on 127.0.0.1; the scan lists them, the batch updates them over real
// TCP, and every printer that took the package received exactly its bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "FirmwareFixtures.h"
#include "connection/NetworkSearch.h"
#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "firmware/BatchUpdate.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::PackageOf;

namespace {

// Reads the whole file in binary. A file that cannot be opened yields an empty string, so the
// comparison fails instead of throwing.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// One simulator process serves four printers, three alike plus a Refuser that fails section 2. A
// UDP scan finds them, the batch updates them over TCP, and each received folder is compared with
// the package.
TEST(BatchOverTcp, ScanThenUpdateEveryPrinterFound) {
    // The process id in the folder name keeps parallel test runs apart. The folder is removed
    // before the run and again at the end.
    const std::string received =
        (std::filesystem::temp_directory_path() / ("zarvo-batch-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(received);
    // Ephemeral TCP ports (line 1 of each answer carries ":port"), so parallel tests never collide.
    test::SimProcess sim({"--files", received, "--printers",
                          "3,first=127.0.0.2,port=0,model=Zarvo ZL-428K,pkgflash=0,pkgquiet=300", "--printer",
                          "127.0.0.5:0,model=Zarvo ZL-428K,pkgflash=0,pkgquiet=300,pkgstatus=3,pkgat=2,name=Refuser",
                          "--discovery", "127.0.0.1", "--discovery-port", "0"});
    ASSERT_TRUE(sim.ready());
    int udpPort = -1;
    for (const auto& line : sim.lines())
        if (line.starts_with("udp 127.0.0.1:")) udpPort = std::atoi(line.c_str() + 14);
    ASSERT_GT(udpPort, 0);

    // One real SystemClock drives both the context and the batch. The printer library is swapped
    // for the system one with short timings, so the update runs over real sockets.
    SystemClock clock;
    AppFixture f;
    f.contextClock = &clock;
    test::StartedMainWindow w(f, {"p", "-EN"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    BatchUpdate batch(w.ctx, clock);

    // The scan on the batch port: names from line 8.
    ScanOptions options;
    options.target = "127.0.0.1";
    // Each receive in the scan waits 150 ms for answers.
    options.receiveTimeoutMs = 150;
    // beginScan comes first so that the scan callback's addFound calls land in a fresh row list.
    batch.beginScan();
    const NetworkScanResult scan = ScanNetworkPrinters(
        static_cast<std::uint16_t>(udpPort), kBatchNameLine, [&](const FoundPrinter& p) { batch.addFound(p); },
        options);
    ASSERT_TRUE(scan.ok) << scan.messageKey << " " << scan.detail;
    // Four rows: the three from --printers plus the Refuser.
    ASSERT_EQ(batch.rows().size(), 4u);

    const auto pkg = PackageOf({3000, 100, 0, 1024});
    const std::string file(pkg.begin(), pkg.end());
    f.env.write("fw.pkg", file);
    // nullopt from choosePackage and start means nothing was refused.
    ASSERT_EQ(batch.choosePackage((f.env.env().programDir / "fw.pkg").string()), std::nullopt);
    ASSERT_EQ(batch.start(), std::nullopt);
    // Pumps every 10 ms for at most 3000 rounds, about 30 seconds, so a hung worker fails the
    // test. The pump after the loop delivers results posted at the very end.
    for (int i = 0; i < 3000 && batch.running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        batch.pump();
    }
    batch.pump();
    ASSERT_FALSE(batch.running());

    for (const BatchRow& row : batch.rows()) {
        const std::string folder =
            received + "/" + row.ip.substr(0, row.ip.find(':')) + "_" + row.ip.substr(row.ip.find(':') + 1);
        // The Refuser must fail with the CRC error text; it holds no package to compare.
        if (row.name == "Refuser") {
            EXPECT_EQ(row.statusKey, "FormDownloadStatus_Fail");
            EXPECT_EQ(row.progress, w.ctx.Text("FormGDL_err_Crc"));
            continue;
        }
        EXPECT_EQ(row.statusKey, "FormDownloadStatus_Success") << row.ip << " " << row.progress;
        EXPECT_TRUE(readAll(folder + "/firmware-package.bin") == file) << row.ip;
    }
    ASSERT_EQ(batch.failures().size(), 1u);
    EXPECT_EQ(batch.failures()[0].name, "Refuser");
    // Exactly one message box, the completion tip, even though one row failed.
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, w.ctx.Text("FormDownloadDownloadEndTip"));
    std::filesystem::remove_all(received);
}

// Forty printers of one zarvo-sim (served by several threads of it), a small
// package: every row succeeds and every printer holds the package.
TEST(BatchOverTcp, FortyPrintersOfOneSimulator) {
    const std::string received =
        (std::filesystem::temp_directory_path() / ("zarvo-batch40-" + std::to_string(::getpid()))).string();
    // A folder name of its own, so this test never reads the other test's files.
    std::filesystem::remove_all(received);
    test::SimProcess sim(
        {"--files", received, "--printers", "40,first=127.0.0.2,port=0,model=Zarvo ZL-428K,pkgflash=0,pkgquiet=300"});
    ASSERT_TRUE(sim.ready());
    SystemClock clock;
    AppFixture f;
    f.contextClock = &clock;
    test::StartedMainWindow w(f, {"p", "-EN"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    BatchUpdate batch(w.ctx, clock);
    batch.beginScan();
    // No scan here: rows come from the simulator's "tcp <address> ..." lines, taking the text from
    // index 4 up to the next space. Every row is named "P".
    for (const auto& line : sim.lines())
        if (line.starts_with("tcp ")) batch.addFound({"P", line.substr(4, line.find(' ', 4) - 4)});
    ASSERT_EQ(batch.rows().size(), 40u);
    const auto pkg = PackageOf({300, 20});
    const std::string file(pkg.begin(), pkg.end());
    f.env.write("fw.pkg", file);
    ASSERT_EQ(batch.choosePackage((f.env.env().programDir / "fw.pkg").string()), std::nullopt);
    ASSERT_EQ(batch.start(), std::nullopt);
    // All 40 rows start together; the default worker cap does not hold any of them back.
    EXPECT_EQ(batch.startedCount(), 40);
    for (int i = 0; i < 3000 && batch.running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        batch.pump();
    }
    ASSERT_FALSE(batch.running());
    // No failures are allowed, and every printer's folder must hold the exact package bytes.
    EXPECT_TRUE(batch.failures().empty());
    for (const BatchRow& row : batch.rows()) {
        const auto colon = row.ip.find(':');
        EXPECT_TRUE(readAll(received + "/" + row.ip.substr(0, colon) + "_" + row.ip.substr(colon + 1) +
                            "/firmware-package.bin") == file)
            << row.ip << " " << row.progress;
    }
    std::filesystem::remove_all(received);
}
