/*
 * Runs the command test logic against a zarvo-sim process that serves a DPL printer over TCP. The
 * printer list points at the port the simulator bound, the real system printer library with short
 * timings is installed, and a view only collects the received hex text.
 */
#include <gtest/gtest.h>

#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "diagnostics/CommandTest.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {
struct ReceivedText : CommandTestView {
    void appendReceived(const std::string& hex) override { received += hex; }
    std::string received;
};
}  // namespace

// The command test against a zarvo-sim DPL printer over real TCP: the
// control set read at opening, a send-and-read of a raw command, a set switch
// the printer keeps.
TEST(CommandTestOverTcp, SendAndReadAndSetSwitch) {
    // Port 0 lets the simulator choose a free port, which is read back through tcpPort(0).
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=dpl,sn=ZS-TCP-7"});
    ASSERT_TRUE(sim.ready());
    AppFixture f;
    f.env.write("files/PrinterList.txt",
                "Zarvo ZL-440D|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(0)) + "||0\r\n");
    test::StartedMainWindow w(f, {"p"}, [](AppContext& c) {
        // The setup lambda installs the library before the main window starts using the context.
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    CommandTest logic(w.ctx);
    ReceivedText view;
    logic.setView(&view);

    logic.Open();
    EXPECT_TRUE(logic.dplPrinter());
    EXPECT_EQ(logic.controlSet(), FindControlCodeSet("standard"));

    auto bytes = logic.BuildBytes("5A 5A 5A 47 45 54 53 4E 0D 0A ", true);  // ZZZGETSN
    ASSERT_TRUE(bytes);
    EXPECT_EQ(logic.SendOnce(*bytes, true, 256).outcome, JobOutcome::Finished);
    // The simulator answers with the serial number it was started with, shown as hex pairs.
    EXPECT_EQ(view.received, HexPairs("ZS-TCP-7\r\n"));

    EXPECT_TRUE(logic.SwitchControlSet(*FindControlCodeSet("alternate")));
    // A fresh CommandTest opens the port again and reads the set the printer now reports.
    CommandTest reopened(w.ctx);
    reopened.Open();
    EXPECT_EQ(reopened.controlSet(), FindControlCodeSet("alternate")) << "the printer took the switch";
    EXPECT_EQ(f.ui.texts(),
              (std::vector<std::string>{"数据已发送。", "发送成功！\r\n打印机将重新启动，新的控制字符随后生效。"}));
}
