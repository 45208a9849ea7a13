// The RFID read and the scan test against a zarvo-sim process over real TCP
// on loopback, with the real clock.
#include <gtest/gtest.h>

#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"
#include "testprint/RfidSettings.h"
#include "testprint/ScanTest.h"

using namespace zarvo;
using zarvo::test::AppFixture;

TEST(RfidScanOverTcp, TagReadAndScanPrinted) {
    // The port 0 in each printer argument lets the process pick its own port, which tcpPort(i)
    // reports in argument order.
    test::SimProcess sim(
        {"--printer", "127.0.0.1:0,profile=rfid", "--printer", "127.0.0.1:0,profile=scanner,scan=A\\x2CB\\r\\nC"});
    ASSERT_TRUE(sim.ready());
    AppFixture f;
    SystemClock clock;
    f.contextClock = &clock;
    // Row order matters: selectPrinter(0) reaches the RFID printer and selectPrinter(1) reaches
    // the scanner.
    f.env.write("files/PrinterList.txt",
                "Zarvo ZL-620P|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(0)) + "||0\r\n" +
                    "Zarvo ZL-730S|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(1)) + "||0\r\n");
    test::StartedMainWindow w(f, {"p"}, [](AppContext& c) {
        // The system library with short device timings drives the real TCP connections while
        // keeping waits on the real clock brief.
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    // Startup boxes are cleared so the final count covers only the two clicks.
    f.ui.boxes.clear();

    w.logic.selectPrinter(0);
    RfidOutcome read = RfidSettings(RfidScanContext::Of(w.ctx)).ReadTag("4");
    EXPECT_EQ(read.key, rfidkey::ReadDone);
    EXPECT_EQ(read.shown, "E2801170");

    w.logic.selectPrinter(1);
    ScanTest scan(RfidScanContext::Of(w.ctx));
    EXPECT_EQ(scan.Run("50", "30"), ScanTestResult::Printed);
    // The scanned CRLF splits the text into two TEXT rows whose y values are 10 and 50.
    EXPECT_EQ(scan.lastLabel(),
              "CLS\r\nSIZE 50 mm,30 mm\r\nTEXT 10,10,\"9\",0,50,50,\"A,B\"\r\n"
              "TEXT 10,50,\"9\",0,50,50,\"C\"\r\nPRINT 1\r\n");
    EXPECT_EQ(f.ui.boxes.size(), 1u);  // the read's "finished"
}
