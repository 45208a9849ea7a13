// The update-mode window on the offscreen platform, controls found by their
// component names: a Wi-Fi module image sent to its end, a stop in the
// middle (the stopped message, a closed port), and Wi-Fi mode refused for a
// model outside the Wi-Fi model list.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "catalogue/ModelNames.h"
#include "downloads/DownloadsBench.h"
#include "firmware/UpdateModeTransfer.h"
#include "firmware/ui/TfrmDFU_Linnet.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::child;
using zarvo::test::DownloadsBench;
using zarvo::test::spinUntil;

namespace {

// n bytes following (i * 29 + 1) mod 256: 1, 30, 59, and so on. Consecutive bytes differ, so a
// packet that is dropped or misplaced changes the stored image.
std::string counting(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 29 + 1);
    return s;
}

// Reads the printer's stored update-mode image under its lock: the Wi-Fi image when wifi is true,
// otherwise the plain image.
std::string image(DownloadsBench& b, bool wifi) {
    auto lock = b.printer->lock();
    return wifi ? b.printer->updateMode().wifiImage : b.printer->updateMode().image;
}

}  // namespace

// One window per language does a complete run first, then a second run with a longer file that is
// stopped part-way.
TEST(TfrmDFU_Linnet, WifiImageToTheEndAndStopInTheMiddle) {
    struct Row {
        const char* language;
        const char* caption;
        const char* download;
        const char* stop;
    } rows[] = {{"-CN", "固件更新", "下载", "停止"}, {"-EN", "Firmware Update", "Download", "Stop"}};
    for (const Row& r : rows) {
        // Real time, a printer that answers at once.
        DownloadsBench b(models::kZM250W, "tspl-flavour1,otasize=1024", 1, {"p", r.language}, true);
        TfrmDFU_Linnet w(b.ctx);
        // wifiMode is set before the window is shown.
        w.wifiMode = 1;
        w.show();
        EXPECT_EQ(w.windowTitle().toStdString(), r.caption);
        auto* download = child<QPushButton>(w, "btnDownload");
        EXPECT_EQ(download->text().toStdString(), r.download);
        const std::string small = counting(3000);
        // The file is chosen by setting the name edit's text directly, with no file dialog.
        child<QLineEdit>(w, "txtFileName")->setText(QString::fromStdString(b.path("wifi.bin", small)));
        test::SaveScreenshot(w, std::string("TfrmDFU_Linnet") + r.language);

        download->click();
        EXPECT_EQ(download->text().toStdString(), r.stop);
        // The first run ends by itself. spinUntil's result is asserted, so a run that never ends
        // fails here.
        ASSERT_TRUE(spinUntil([&] { return !w.running(); })) << r.language;
        EXPECT_EQ(download->text().toStdString(), r.download);
        // A complete run raises exactly one box: the success text with the information icon.
        ASSERT_EQ(b.f.ui.boxes.size(), 1u) << r.language;
        EXPECT_EQ(b.f.ui.boxes[0].text, b.ctx.Text("_DownloadSuccess"));
        EXPECT_EQ(b.f.ui.boxes[0].icon, MsgIcon::Information);
        // The printer's Wi-Fi image equals the file byte for byte.
        EXPECT_EQ(image(b, true), small);
        auto* bar = child<QProgressBar>(w, "proDLFont");
        EXPECT_EQ(bar->maximum(), 3);
        EXPECT_EQ(bar->value(), 3);
        // Loose check: only that the progress label contains the digit 3 somewhere.
        EXPECT_NE(child<QLabel>(w, "lblProgressInfo")->text().toStdString().find('3'), std::string::npos);
        test::SaveScreenshot(w, std::string("TfrmDFU_Linnet_done") + r.language);
        // The port is closed after a successful run too, not only after a stop.
        EXPECT_TRUE(b.portClosed());

        // A long image, stopped after a few packets.
        child<QLineEdit>(w, "txtFileName")->setText(QString::fromStdString(b.path("long.bin", counting(400000))));
        download->click();
        // transfer() is tested for null first. Waiting for packet index 3 makes the stop fall in
        // the middle of the image.
        ASSERT_TRUE(spinUntil([&] { return w.transfer() && w.transfer()->packetIndex() >= 3; }));
        test::SaveScreenshot(w, std::string("TfrmDFU_Linnet_running") + r.language);
        // The stop acts synchronously: the run is over, and the button caption restored, without
        // spinning.
        download->click();
        EXPECT_FALSE(w.running());
        EXPECT_EQ(download->text().toStdString(), r.download);
        // Two boxes: the success box from the first run, then the stopped message.
        ASSERT_EQ(b.f.ui.boxes.size(), 2u);
        EXPECT_EQ(b.f.ui.boxes[1].text,
                  b.ctx.Text("FormFirmware_Stopped") + "\n" + b.ctx.Text("FormFirmware_UpdateModeHint"));
        EXPECT_TRUE(b.portClosed());
        // The stored image is shorter than the file, so the stop cut the sending short.
        EXPECT_LT(image(b, true).size(), 400000u);
    }
}

// Wi-Fi mode on a model outside the Wi-Fi model list is refused before anything is sent.
TEST(TfrmDFU_Linnet, WifiModeRefusedForAnotherModel) {
    DownloadsBench b(models::kZM220, "tspl-flavour1", 1, {"p"}, true);
    TfrmDFU_Linnet w(b.ctx);
    w.wifiMode = 1;
    w.show();
    child<QLineEdit>(w, "txtFileName")->setText(QString::fromStdString(b.path("wifi.bin", counting(100))));
    child<QPushButton>(w, "btnDownload")->click();
    EXPECT_FALSE(w.running());
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].text, b.ctx.Text(kWifiModelRefusedKey));
    // The printer received nothing at all: the refusal comes before the port is used.
    EXPECT_TRUE(b.printer->received().empty());
}
