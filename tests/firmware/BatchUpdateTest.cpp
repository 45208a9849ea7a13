// The batch update's logic against in-process simulated printers. The
// workers wait on the real clock (the printers answer with short flash
// times), so the rows really run at the same time; the test thread plays the
// window's thread and pumps.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "FirmwareFixtures.h"
#include "catalogue/ModelNames.h"
#include "downloads/DownloadsBench.h"
#include "firmware/BatchUpdate.h"
#include "firmware/PackageDownload.h"
#include "printers/FunctionRunner.h"
#include "sim/FaultPlan.h"

using namespace zarvo;
using zarvo::test::Bytes;
using zarvo::test::DownloadsBench;
using zarvo::test::PackageOf;
using namespace zarvo::models;

namespace {

// Passes every call on and counts live handles and open ports, from any thread.
class ConcurrentHandleCounter : public PrinterLibrary {
public:
    explicit ConcurrentHandleCounter(PrinterLibrary& inner) : in_(inner) {}
    int PrinterCreator(IoLibrary l, PrinterHandle* h, const std::string& m) override {
        const int r = in_.PrinterCreator(l, h, m);
        if (r == 0) ++live;
        return r;
    }
    int PrinterDestroy(IoLibrary l, PrinterHandle* h) override {
        --live;
        return in_.PrinterDestroy(l, h);
    }
    int PortOpen(IoLibrary l, PrinterHandle h, const std::string& p) override {
        const int r = in_.PortOpen(l, h, p);
        std::lock_guard lock(mutex_);
        if (r == 0) open_.insert(h);
        return r;
    }
    int PortClose(IoLibrary l, PrinterHandle h) override {
        {
            std::lock_guard lock(mutex_);
            open_.erase(h);
        }
        return in_.PortClose(l, h);
    }
    int WriteData(IoLibrary l, PrinterHandle h, const std::uint8_t* d, std::size_t n) override {
        return in_.WriteData(l, h, d, n);
    }
    int ReadData(IoLibrary l, PrinterHandle h, std::uint8_t* b, std::size_t n, std::size_t* c) override {
        return in_.ReadData(l, h, b, n, c);
    }
    int ReadDataEOF(IoLibrary l, PrinterHandle h, std::uint8_t* b, int r, std::size_t m, std::uint8_t u, std::uint8_t t,
                    std::size_t* c) override {
        return in_.ReadDataEOF(l, h, b, r, m, u, t, c);
    }
    int GetVidPid(char* b, std::size_t n) override { return in_.GetVidPid(b, n); }
    int TSPL_GetSN(PrinterHandle h, char* b, std::size_t n) override { return in_.TSPL_GetSN(h, b, n); }
    int DevInfo_UsbDevCount() override { return in_.DevInfo_UsbDevCount(); }
    int DevInfo_UsbDevInfo_VidPid(int i, std::string* d, std::size_t* l, std::uint8_t* id, std::size_t n) override {
        return in_.DevInfo_UsbDevInfo_VidPid(i, d, l, id, n);
    }
    std::size_t openPorts() {
        std::lock_guard lock(mutex_);
        return open_.size();
    }
    std::atomic<int> live{0};

private:
    PrinterLibrary& in_;
    std::mutex mutex_;
    std::set<PrinterHandle> open_;
};

// A context (English texts) with network printers on 127.0.0.2, .3, … whose
// waits are real; each printer's setup adds to a quick-flashing ZL-428K.
struct Batch {
    explicit Batch(const std::vector<std::string>& setups, int maxWorkers = BatchSettings::kDefaultMaxWorkers)
        : b(kZL428K, "tspl", 1, {"p", "-EN"}), counter(*b.f.printers) {
        for (std::size_t i = 0; i < setups.size(); ++i) {
            std::string error;
            auto parsed = sim::PrinterSetup::parse(
                "model=Zarvo ZL-428K,pkgflash=0,pkgquiet=150" + (setups[i].empty() ? "" : "," + setups[i]), &error);
            EXPECT_TRUE(parsed) << error;
            auto p = std::make_shared<sim::SimulatedPrinter>(parsed->profile, &b.system);
            p->faults() = parsed->faults;
            printers.push_back(b.f.printers->attach("NET," + ip(i), p));
        }
        b.ctx.printerChannel.setLibrary(&counter);
        BatchSettings s;
        s.maxWorkers = maxWorkers;
        batch = std::make_unique<BatchUpdate>(b.ctx, b.system, s);
    }
    ~Batch() {
        batch.reset();
        b.ctx.printerChannel.setLibrary(b.f.printers);
    }
    static std::string ip(std::size_t i) { return "127.0.0." + std::to_string(i + 2); }

    void scan() {
        batch->beginScan();
        for (std::size_t i = 0; i < printers.size(); ++i) batch->addFound({"P" + std::to_string(i), ip(i)});
    }
    std::string choose(const Bytes& pkg) {
        const std::string path = b.path("fw.pkg", std::string(pkg.begin(), pkg.end()));
        auto problem = batch->choosePackage(path);
        return problem ? *problem : "";
    }
    // Pumps as the window's timer does until the run has ended; calls `each`
    // after every pump. Bounded, so a hanging worker fails instead of waiting.
    void runToEnd(const std::function<void()>& each = {}) {
        for (int i = 0; i < 3000 && batch->running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            batch->pump();
            if (each) each();
        }
        batch->pump();
    }
    std::string received(std::size_t i) {
        const auto* f = printers[i]->files().find("firmware", "package");
        return f ? f->bytes : std::string("<none>");
    }
    std::string statusText(std::size_t row) { return b.ctx.Text(batch->rows()[row].statusKey); }

    DownloadsBench b;
    ConcurrentHandleCounter counter;
    std::vector<std::shared_ptr<sim::SimulatedPrinter>> printers;
    std::unique_ptr<BatchUpdate> batch;
};

}  // namespace

TEST(BatchUpdate, ThreeRowsOneRefusingSection2) {
    Batch t({"", "pkgstatus=3,pkgat=2", ""});
    t.scan();
    const Bytes pkg = PackageOf({3000, 100});
    ASSERT_EQ(t.choose(pkg), "");
    ASSERT_EQ(t.batch->start(), std::nullopt);
    // All three at once; none of the buttons that would disturb the run is usable.
    EXPECT_EQ(t.batch->startedCount(), 3);
    EXPECT_FALSE(t.batch->scanEnabled());
    EXPECT_FALSE(t.batch->downloadEnabled());
    EXPECT_FALSE(t.batch->beginScan());
    EXPECT_EQ(t.batch->choosePackage("other"), std::string());
    bool enabledEarly = false;
    t.runToEnd([&] { enabledEarly |= t.batch->running() && t.batch->downloadEnabled(); });

    EXPECT_FALSE(enabledEarly);
    EXPECT_TRUE(t.batch->downloadEnabled());
    EXPECT_EQ(t.batch->finishedCount(), 3);
    EXPECT_EQ(t.statusText(0), t.b.ctx.Text("FormDownloadStatus_Success"));
    EXPECT_EQ(t.statusText(1), t.b.ctx.Text("FormDownloadStatus_Fail"));
    EXPECT_EQ(t.statusText(2), t.b.ctx.Text("FormDownloadStatus_Success"));
    // The reason of the failed row; the others end at their last piece (4 pieces of ceil(3252/1024)).
    EXPECT_EQ(t.batch->rows()[1].progress, t.b.ctx.Text("FormGDL_err_Crc"));
    EXPECT_NE(t.batch->rows()[0].progress.find("4"), std::string::npos) << t.batch->rows()[0].progress;
    EXPECT_EQ(t.batch->failures(), (std::vector<BatchFailure>{{"P1", "127.0.0.3"}}));
    EXPECT_EQ(t.received(0), std::string(pkg.begin(), pkg.end()));
    EXPECT_EQ(t.received(2), std::string(pkg.begin(), pkg.end()));
    // One message, the completion; every worker's handle destroyed, no port open.
    ASSERT_EQ(t.b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(t.b.f.ui.boxes[0].text, t.b.ctx.Text("FormDownloadDownloadEndTip"));
    EXPECT_EQ(t.b.f.ui.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(t.batch->activeWorkers(), 0);
    EXPECT_EQ(t.counter.live.load(), 0);
    EXPECT_EQ(t.counter.openPorts(), 0u);

    // A second run empties the failure list and starts every row again.
    ASSERT_EQ(t.batch->start(), std::nullopt);
    EXPECT_TRUE(t.batch->failures().empty());
    EXPECT_EQ(t.batch->finishedCount(), 0);
    t.runToEnd();
    EXPECT_EQ(t.batch->failures().size(), 1u);
    EXPECT_EQ(t.b.f.ui.boxes.size(), 2u);
}

TEST(BatchUpdate, RowsBeyondTheCapWaitInReady) {
    Batch t({"", "", "", ""}, 2);
    t.scan();
    ASSERT_EQ(t.choose(PackageOf({1500})), "");
    ASSERT_EQ(t.batch->start(), std::nullopt);
    EXPECT_EQ(t.batch->startedCount(), 2);
    EXPECT_EQ(t.batch->rows()[2].statusKey, "FormDownloadStatus_Ready");
    EXPECT_EQ(t.batch->rows()[3].statusKey, "FormDownloadStatus_Ready");
    int most = 0;
    t.runToEnd([&] { most = std::max(most, t.batch->activeWorkers()); });
    EXPECT_LE(most, 2);
    EXPECT_EQ(t.batch->startedCount(), 4);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(t.batch->rows()[i].statusKey, "FormDownloadStatus_Success") << i;
    EXPECT_EQ(t.b.f.ui.boxes.size(), 1u);
}

// Stopping (the window closing): the running worker stops at its next step
// (here during the long result wait), the waiting rows fail at once, all
// with the stop text; no completion message; every handle gone.
TEST(BatchUpdate, StopEndsEveryRowAsStopped) {
    Batch t({"pkgflash=60000", "", ""}, 1);
    t.scan();
    ASSERT_EQ(t.choose(PackageOf({100})), "");
    ASSERT_EQ(t.batch->start(), std::nullopt);
    // Let the first worker reach its result wait.
    for (int i = 0; i < 400 && t.printers[0]->files().find("firmware", "package") == nullptr; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    t.batch->stop();
    EXPECT_TRUE(t.batch->stopping());
    t.runToEnd();
    EXPECT_FALSE(t.batch->running());
    const std::string stopped = t.b.ctx.Text(kFirmwareStoppedKey);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.batch->rows()[i].statusKey, "FormDownloadStatus_Fail") << i;
        EXPECT_EQ(t.batch->rows()[i].progress, stopped) << i;
    }
    EXPECT_EQ(t.batch->failures().size(), 3u);
    EXPECT_EQ(t.batch->startedCount(), 1);
    EXPECT_TRUE(t.b.f.ui.boxes.empty());
    EXPECT_EQ(t.counter.live.load(), 0);
    EXPECT_EQ(t.counter.openPorts(), 0u);
}

// Rows are unique by address; the file needs rows and a package; a run
// needs the file still there.
TEST(BatchUpdate, RowsFileAndStartRefusals) {
    Batch t({""});
    EXPECT_EQ(t.batch->choosePackage("x"), t.b.ctx.Text("FormDownloadScanPrinterTip"));
    t.batch->beginScan();
    EXPECT_TRUE(t.batch->addFound({"A", "127.0.0.2"}));
    EXPECT_FALSE(t.batch->addFound({"A again", "127.0.0.2"}));
    EXPECT_TRUE(t.batch->addFound({"B", "127.0.0.2:9101"}));
    ASSERT_EQ(t.batch->rows().size(), 2u);
    EXPECT_EQ(t.batch->rows()[0].statusKey, "FormDownloadStatus_Ready");

    EXPECT_EQ(t.batch->start(), t.b.ctx.Text("_Err_FileNotExist"));
    EXPECT_EQ(t.batch->choosePackage((t.b.f.env.env().programDir / "missing.pkg").string()),
              t.b.ctx.Text("_Err_FileNotExist"));
    Bytes truncated = PackageOf({2000});
    truncated.resize(1000);
    EXPECT_NE(t.choose(truncated), "");
    EXPECT_EQ(t.batch->start(), t.b.ctx.Text("_Err_FileNotExist"));

    ASSERT_EQ(t.choose(PackageOf({10})), "");
    std::filesystem::remove(t.batch->packagePath());
    EXPECT_EQ(t.batch->start(), t.b.ctx.Text("_Err_FileNotExist"));
    EXPECT_EQ(t.batch->startedCount(), 0);
    EXPECT_TRUE(t.batch->downloadEnabled());
    EXPECT_TRUE(t.b.f.ui.boxes.empty());
}

TEST(BatchUpdate, MaxWorkersSetting) {
    struct Row {
        int i;
        const char* value;
        int expected;
    };
    const Row rows[] = {
        {1, nullptr, 128}, {2, "5", 5}, {3, " 1024 ", 1024}, {4, "0", 128}, {5, "1025", 128}, {6, "many", 128},
    };
    for (const Row& r : rows) {
        test::AppFixture f;
        std::string ini = "[Option]\r\nTool=Label\r\n";
        if (r.value) ini += std::string("[BatchUpdate]\r\nMaxWorkers=") + r.value + "\r\n";
        f.env.write("files/Option.ini", ini);
        EXPECT_EQ(BatchSettings::read(f.make().iniStore, f.env.files() / "Option.ini").maxWorkers, r.expected)
            << "i:" << r.i;
    }
}

// The batch button: flavour 1 opens the window; a flavour-2 printer gets the
// "_UnSupport" box with the open result, and no window.
TEST(BatchUpdate, OpeningRule) {
    struct Row {
        int i;
        int flavour;
        bool opens;
    };
    const Row rows[] = {{1, 1, true}, {2, 2, false}};
    for (const Row& r : rows) {
        DownloadsBench b(kZL420T, r.flavour == 2 ? "profile=flavour2,model=Zarvo ZL-420T" : "tspl", 0, {"p", "-EN"});
        b.window.logic.selectPrinter(0);
        EXPECT_EQ(BatchUpdateOpens(b.ctx, b.window.logic.functions()), r.opens) << "i:" << r.i;
        EXPECT_EQ(b.ctx.globals.ProtocolFlavour, r.flavour) << "i:" << r.i;
        EXPECT_TRUE(b.portClosed()) << "i:" << r.i;
        if (r.opens) {
            EXPECT_TRUE(b.f.ui.boxes.empty()) << "i:" << r.i;
            continue;
        }
        ASSERT_EQ(b.f.ui.boxes.size(), 1u) << "i:" << r.i;
        EXPECT_EQ(b.f.ui.boxes[0].caption, b.ctx.Text("_UnSupport")) << "i:" << r.i;
        EXPECT_EQ(b.f.ui.boxes[0].text, b.ctx.Text("_Err_OpenPort") + ":0") << "i:" << r.i;
        EXPECT_EQ(b.f.ui.boxes[0].icon, MsgIcon::Error) << "i:" << r.i;
    }
}

// The progress total: ceil(size / 1024) as the worker has always counted,
// unless more pieces are sent (several short sections); a damaged package
// is walked no further than its bytes.
TEST(BatchUpdate, ProgressTotalNeverBelowThePiecesSent) {
    Bytes truncated = PackageOf({5000});
    truncated.resize(2000);
    const struct {
        int i;
        Bytes package;
        std::size_t total;
    } rows[] = {
        {1, PackageOf({2048}), 3},       // 2124 bytes: 3, though 2 pieces go out
        {2, PackageOf({1500, 100}), 3},  // 1752 bytes would say 2
        {3, PackageOf({100, 100, 100}), 3}, {4, PackageOf({0}), 1}, {5, truncated, 5}, {6, Bytes(10, 0xFF), 1},
    };
    for (const auto& r : rows) EXPECT_EQ(ProgressPieceTotal(r.package), r.total) << "i:" << r.i;
}
