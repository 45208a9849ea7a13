// The batch update window on the offscreen platform, controls found by their
// component names: a scan on the batch port (a printer answering twice is
// listed once), a run whose rows reach every status, the failure list, the
// buttons held during the run, the completion message once, and closing
// during a run.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "catalogue/ModelNames.h"
#include "downloads/DownloadsBench.h"
#include "firmware/FirmwareFixtures.h"
#include "firmware/PackageDownload.h"
#include "firmware/ui/TForm11.h"
#include "printers/ui/T_frmMain_Label.h"
#include "sim/DiscoveryResponder.h"
#include "sim/FaultPlan.h"
#include "support/StartedMainWindow.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::child;
using zarvo::test::DownloadsBench;
using zarvo::test::PackageOf;
using zarvo::test::spinUntil;

namespace {

// Printers on 127.0.0.2, .3, … (real time, quick flashing) that answer the
// search on an ephemeral port of 127.0.0.1 with their names on line 8; the
// option file points the batch scan there and caps the workers.
struct BatchBench {
    BatchBench(const char* language, const std::vector<std::string>& setups, int maxWorkers)
        : b(models::kZL420T, "tspl", 1, {"p", language}, true) {
        std::string error;
        port = responder.bind("127.0.0.1", 0, &error);
        EXPECT_GT(port, 0) << error;
        for (std::size_t i = 0; i < setups.size(); ++i) {
            sim::DiscoveryAnswer a;
            const std::string ip = "127.0.0." + std::to_string(i + 2);
            auto rest = sim::TakeDiscoveryKeys("model=Zarvo ZL-428K,pkgflash=0,pkgquiet=150," + setups[i], a, &error);
            EXPECT_TRUE(rest) << error;
            auto parsed = sim::PrinterSetup::parse(*rest, &error);
            EXPECT_TRUE(parsed) << error;
            auto p = std::make_shared<sim::SimulatedPrinter>(parsed->profile, &b.system);
            p->faults() = parsed->faults;
            b.f.printers->attach("NET," + ip, p);
            a.address = ip;
            a.model = "Zarvo ZL-428K";
            responder.add(a);
        }
        responder.start();
        const auto option = b.ctx.settings.filePath("Option.ini");
        b.ctx.iniStore.write(option, "NetSearch", "Target", "127.0.0.1");
        b.ctx.iniStore.write(option, "NetSearch", "BatchPort", std::to_string(port));
        b.ctx.iniStore.write(option, "BatchUpdate", "MaxWorkers", std::to_string(maxWorkers));
    }
    void scan(TForm11& w) {
        w.scanOptions().receiveTimeoutMs = 60;
        w.btnFW->click();
        EXPECT_FALSE(w.btnFW->isEnabled()) << "disabled while scanning";
        ASSERT_TRUE(spinUntil([&] { return !w.scanning(); }));
    }
    std::string cell(QTreeWidget* list, int row, int column) {
        auto* item = list->topLevelItem(row);
        return item ? item->text(column).toStdString() : "<no row>";
    }
    std::string status(TForm11& w, int row) { return cell(w.lvPortList, row, 2); }
    std::string text(const char* key) { return b.ctx.Text(key); }

    DownloadsBench b;
    sim::DiscoveryResponder responder;
    int port = -1;
};

std::string str(const test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

// Five printers, two workers at a time: one succeeds, one refuses section
// 2, the next two wait long for their result, the fifth waits in "Ready". Closing asks, the
// workers stop, and the window closes once they have ended, with no
// completion message.
TEST(TForm11, EveryStatusThenCloseDuringTheRun) {
    struct Row {
        const char* language;
        const char* title;
        const char* statusColumn;
        const char* scanButton;
    } rows[] = {{"-CN", "批量更新", "状态", "扫描打印机"}, {"-EN", "Batch update", "Status", "Scan printers"}};
    for (const Row& r : rows) {
        BatchBench t(r.language,
                     {"name=Line 1", "name=Line 2,pkgstatus=3,pkgat=2,answer=twice", "name=Dock,pkgflash=60000",
                      "name=Yard,pkgflash=60000", "name=Office"},
                     2);
        TForm11 w(t.b.ctx);
        w.show();
        EXPECT_EQ(w.windowTitle().toStdString(), r.title) << r.language;
        EXPECT_EQ(w.lvPortList->headerItem()->text(2).toStdString(), r.statusColumn) << r.language;
        EXPECT_EQ(w.btnFW->text().toStdString(), r.scanButton) << r.language;

        // No rows yet: the file choice asks for a scan first.
        w.Button2->click();
        ASSERT_EQ(t.b.f.ui.boxes.size(), 1u);
        EXPECT_EQ(t.b.f.ui.boxes[0].text, t.text("FormDownloadScanPrinterTip"));

        t.scan(w);
        ASSERT_EQ(w.lvPortList->topLevelItemCount(), 5) << "the printer that answered twice is listed once";
        EXPECT_EQ(t.cell(w.lvPortList, 1, 0), "Line 2");
        EXPECT_EQ(t.cell(w.lvPortList, 1, 1), "127.0.0.3");
        EXPECT_EQ(t.status(w, 4), t.text("FormDownloadStatus_Ready"));

        // The third and fourth printers flash for a minute: their rows stay "Downloading".
        const auto pkg = PackageOf({3000, 100});
        w.chooseFile(t.b.path("fw.pkg", str(pkg)));
        EXPECT_NE(w.txtFileName->text().toStdString().find("fw.pkg"), std::string::npos);
        t.b.f.ui.boxes.clear();
        w.btnDownload->click();
        EXPECT_FALSE(w.btnDownload->isEnabled());
        EXPECT_FALSE(w.btnFW->isEnabled());
        EXPECT_FALSE(w.Button2->isEnabled());
        ASSERT_TRUE(spinUntil([&] {
            return t.status(w, 0) == t.text("FormDownloadStatus_Success") &&
                   t.status(w, 1) == t.text("FormDownloadStatus_Fail") &&
                   t.status(w, 3) == t.text("FormDownloadStatus_Downloading");
        }));
        EXPECT_EQ(t.status(w, 2), t.text("FormDownloadStatus_Downloading"));
        EXPECT_EQ(t.status(w, 4), t.text("FormDownloadStatus_Ready"));
        EXPECT_EQ(t.cell(w.lvPortList, 1, 3), t.text("FormGDL_err_Crc"));
        ASSERT_EQ(w.listFailPort->topLevelItemCount(), 1);
        EXPECT_EQ(t.cell(w.listFailPort, 0, 0), "Line 2");
        EXPECT_EQ(t.cell(w.listFailPort, 0, 1), "127.0.0.3");
        EXPECT_FALSE(w.btnDownload->isEnabled());
        test::SaveScreenshot(w, std::string("TForm11-running") + r.language);

        // Close: first declined, then confirmed.
        t.b.f.ui.answer(MsgAnswer::Cancel);
        w.btnClose->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.batch().running());
        w.btnClose->click();
        ASSERT_TRUE(spinUntil([&] { return !w.isVisible(); }));
        EXPECT_FALSE(w.batch().running());
        EXPECT_EQ(w.batch().activeWorkers(), 0);
        for (std::size_t row = 2; row < 5; ++row) {
            EXPECT_EQ(w.batch().rows()[row].statusKey, "FormDownloadStatus_Fail") << row;
            EXPECT_EQ(w.batch().rows()[row].progress, t.text(kFirmwareStoppedKey)) << row;
        }
        EXPECT_EQ(w.batch().failures().size(), 4u);
        // Two questions, no completion message.
        ASSERT_EQ(t.b.f.ui.boxes.size(), 2u) << r.language;
        EXPECT_EQ(t.b.f.ui.boxes[1].text, t.text(kBatchCloseRunningKey));
    }
}

// A run to its end: the completion message once, the download button back
// only after it, and the window's rows equal to the logic's.
TEST(TForm11, RunToTheEnd) {
    BatchBench t("-EN", {"name=A", "name=B,pkgstatus=3,pkgat=2", "name=C"}, 128);
    TForm11 w(t.b.ctx);
    w.show();
    t.scan(w);
    ASSERT_EQ(w.lvPortList->topLevelItemCount(), 3);
    w.chooseFile(t.b.path("fw.pkg", str(PackageOf({1500, 100}))));
    w.btnDownload->click();
    bool enabledDuringRun = false;
    ASSERT_TRUE(spinUntil([&] {
        enabledDuringRun |= w.batch().running() && w.btnDownload->isEnabled();
        return !w.batch().running();
    }));
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(w.btnDownload->isEnabled());
    EXPECT_TRUE(w.btnFW->isEnabled());
    ASSERT_EQ(t.b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(t.b.f.ui.boxes[0].text, t.text("FormDownloadDownloadEndTip"));
    EXPECT_EQ(t.status(w, 0), "Succeeded");
    EXPECT_EQ(t.status(w, 1), "Failed");
    EXPECT_EQ(t.status(w, 2), "Succeeded");
    // Sections of 1500 and 100 bytes go in three pieces, though the package
    // is only two kilobytes: the total is never below what was sent.
    EXPECT_EQ(t.cell(w.lvPortList, 0, 3), PackageProgressText(t.text("FormGDL_lblProgressInfo"), 3, 3));
    EXPECT_EQ(w.listFailPort->topLevelItemCount(), 1);
    test::SaveScreenshot(w, "TForm11-finished-EN");
    w.btnClose->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(t.b.f.ui.boxes.size(), 1u) << "closing after the run asks nothing";
}

// The main window's batch update button: a flavour-1 printer opens the
// window; a flavour-2 printer gets the "_UnSupport" box and no window.
TEST(TForm11, MainWindowButtonOpensForFlavour1Only) {
    struct Row {
        int i;
        const char* setup;
        bool opens;
    };
    const Row rows[] = {{1, "profile=tspl-flavour1", true}, {2, "profile=flavour2,model=Zarvo ZL-420T", false}};
    for (const Row& r : rows) {
        test::AppFixture f;
        f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|NET|NET,127.0.0.2:9100|batch|0\r\n");
        test::StartedWindow<T_frmMain_Label> s(f, {"p", "-EN"});
        std::string error;
        auto parsed = sim::PrinterSetup::parse(r.setup, &error);
        ASSERT_TRUE(parsed) << error;
        f.printers->attach("NET,127.0.0.2", parsed->profile);
        QPushButton* button = child<QPushButton>(s.window, "btnFWAllUpdate");
        ASSERT_TRUE(button->isVisible()) << "i:" << r.i;
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* w = s.window.findChild<TForm11*>(); w && w->isVisible()) {
                opened = true;
                w->btnClose->click();
            }
        });
        poll.start(20);
        button->click();
        ASSERT_TRUE(spinUntil([&] { return opened || !f.ui.boxes.empty(); })) << "i:" << r.i;
        spinUntil([] { return false; }, 200);  // a window that would open late
        EXPECT_EQ(opened, r.opens) << "i:" << r.i;
        if (r.opens) {
            EXPECT_TRUE(f.ui.boxes.empty()) << "i:" << r.i;
            continue;
        }
        ASSERT_EQ(f.ui.boxes.size(), 1u) << "i:" << r.i;
        EXPECT_EQ(f.ui.boxes[0].caption, s.ctx.Text("_UnSupport")) << "i:" << r.i;
        EXPECT_EQ(f.ui.boxes[0].text, s.ctx.Text("_Err_OpenPort") + ":0") << "i:" << r.i;
    }
}
