// The main window's firmware buttons: btnDFU runs the dispatch as a job (the
// method dialog on the window's thread, then the window it chose) and
// btnWifiFirewateDownload opens the update-mode window in Wi-Fi mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "context/ProgramEntry.h"
#include "firmware/ui/TfrmDFU_Linnet.h"
#include "printers/ui/T_frmMain_Label.h"
#include "sim/FaultPlan.h"
#include "support/AppFixture.h"
#include "support/SnapshotBoxes.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::child;
using zarvo::test::spinUntil;

namespace {

// The windows shown modally, in order: the method dialog is confirmed with
// its preselection, every other window closed at once.
struct ModalRecorder {
    // Polls every 20 ms for the active modal window and records each new one by class name,
    // keeping a TfrmDFU_Linnet's wifiMode. A window with btnOk is confirmed after noting whether
    // its firmware type box was disabled and what it showed; any other window is closed.
    ModalRecorder() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // The same window seen again on a later tick is skipped, so each is recorded and
            // answered once.
            if (!w || w == last) return;
            last = w;
            shown.push_back(w->metaObject()->className());
            if (auto* dfu = qobject_cast<TfrmDFU_Linnet*>(w)) wifiMode = dfu->wifiMode;
            if (auto* ok = w->findChild<QPushButton*>("btnOk")) {
                if (auto* box = w->findChild<QComboBox*>("cmbDownFirmwareType")) {
                    locked = !box->isEnabled();
                    choice = box->currentText().toStdString();
                }
                ok->click();
            } else {
                w->close();
            }
        });
        timer.start(20);
    }
    QTimer timer;
    QWidget* last = nullptr;
    std::vector<std::string> shown;
    // Stays -1 when no TfrmDFU_Linnet was shown.
    int wifiMode = -1;
    bool locked = false;
    std::string choice;
};

}  // namespace

TEST(FirmwareButtons, DispatchAndWifiButtonOpenTheirWindows) {
    struct Row {
        int line;
        const char* model;
        const char* setup;
        const char* button;
        std::vector<std::string> shown;
        // Rows 1 and 2 differ only in the update method the simulated printer reports, which
        // decides the window opened after the method dialog.
        int wifiMode;
    } rows[] = {
        {1,
         "Zarvo ZL-428K",
         "set.version=1.0,set.update_method=BIN",
         "btnDFU",
         {"zarvo::TfrmDownFirmwareSelType", "zarvo::TfrmDFU_Linnet"},
         0},
        {2,
         "Zarvo ZL-428K",
         "set.version=1.0,set.update_method=DFU",
         "btnDFU",
         {"zarvo::TfrmDownFirmwareSelType", "zarvo::TfrmGDL"},
         -1},
        {3, "Zarvo ZM-250W", "set.printer_version=2.0", "btnWifiFirewateDownload", {"zarvo::TfrmDFU_Linnet"}, 1},
    };
    for (const Row& r : rows) {
        AppFixture f;
        f.env.write("files/PrinterList.txt", std::string(r.model) + "|NET|NET,127.0.0.1:9100||\r\n");
        AppContext& ctx = f.make({"p"});
        auto setup = sim::PrinterSetup::parse(r.setup);
        ASSERT_TRUE(setup) << "line " << r.line;
        // The simulated printer answers on the same port string the list line gives.
        f.printers->attach("NET,127.0.0.1:9100", setup->profile);
        StartGlobals(ctx);
        T_frmMain_Label window(ctx);
        window.show();
        ModalRecorder modal;
        QPushButton* button =
            std::string(r.button) == "btnDFU" ? child<QPushButton>(window, "btnDFU") : window.functionButton(r.button);
        ASSERT_NE(button, nullptr) << "line " << r.line;
        button->click();
        // Waits until every expected window has shown, the job queue is idle and no modal window
        // remains.
        ASSERT_TRUE(spinUntil([&] {
            return modal.shown.size() == r.shown.size() && !window.printerJobs().busy() &&
                   !QApplication::activeModalWidget();
        })) << "line "
            << r.line;
        EXPECT_EQ(modal.shown, r.shown) << "line " << r.line;
        EXPECT_EQ(modal.wifiMode, r.wifiMode) << "line " << r.line;
        if (std::string(r.button) == "btnDFU") {
            // The method dialog's firmware type box was disabled when it appeared.
            EXPECT_TRUE(modal.locked) << "line " << r.line;
        }
        EXPECT_TRUE(test::OtherThanSnapshotBoxes(ctx, f.ui.boxes).empty()) << "line " << r.line;
        // A non-zero result from writing to the channel is taken as the port having been closed
        // after the job.
        EXPECT_NE(ctx.printerChannel.ChannelWrite(std::string_view("")), 0) << "line " << r.line << ": port closed";
    }
}
