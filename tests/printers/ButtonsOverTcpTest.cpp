/*
 * Starts a simulator process with two TCP printers, writes a printer list that points at the ports
 * it reports, and drives the main window logic with the system printer library, so every button
 * goes over real sockets. The first printer must come out as protocol flavour 1 with a TSPL
 * description. The second, once selected, must come out as flavour 2. The list is then rewritten
 * to ports that cannot open, and each failure message must give the code, the port and the reason.
 */
#include <gtest/gtest.h>

#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "context/ProgramEntry.h"
#include "printers/MainWindowLogic.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::FakeMainWindowView;

// The main window's buttons against a zarvo-sim process over real TCP, as the
// demo runs them: one printer per protocol flavour.
TEST(ButtonsOverTcp, FlavourLanguageAndCommandsReachTheSimulatedPrinters) {
    // Port 0 in each address lets the simulator bind a free port. tcpPort(i) below reads that port
    // back for the i-th printer.
    test::SimProcess sim(
        {"--printer", "127.0.0.1:0,profile=tspl-flavour1", "--printer", "127.0.0.1:0,profile=flavour2"});
    ASSERT_TRUE(sim.ready());
    AppFixture f;
    f.env.write("files/PrinterList.txt",
                "Zarvo ZL-420T|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(0)) + "||0\r\n" +
                    "Zarvo ZL-425K|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(1)) + "||0\r\n");
    // The callback replaces the printer library with the system one, which uses short device
    // timings, so the buttons open real TCP connections instead of in-memory printers.
    test::StartedMainWindow w(f, {"p"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    AppContext& ctx = w.ctx;
    MainWindowLogic& logic = w.logic;

    logic.functions().ConnectionTest();
    EXPECT_EQ(f.ui.boxes.back().text, "连接成功");

    logic.functions().RunCommandButton("btnPrintConfigInfo");
    EXPECT_EQ(ctx.globals.ProtocolFlavour, 1);
    EXPECT_EQ(logic.protocolTypeText().substr(0, 9), "Desc:TSPL");

    // Selecting entry 1 must recompute the flavour for the second printer rather than keep the
    // flavour found for the first.
    logic.selectPrinter(1);
    logic.functions().RunCommandButton("btnStartLearn");
    EXPECT_EQ(ctx.globals.ProtocolFlavour, 2) << "the second printer answers version 2";
    EXPECT_NE(logic.protocolTypeText().find(",ProtocolType(02_02)"), std::string::npos);

    // Ports that do not open: the number, then the port and the reason.
    f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|NET|NET,127.0.0.1:1||0\r\nZarvo ZL-100|COM|COM9||0\r\n");
    // Reloading makes the rewritten file replace the loaded entries, so the entry indices in the
    // rows follow the new file's line order.
    logic.LoadPrinterList();
    struct Row {
        int number;
        int entry;
        std::string text;
    } rows[] = {
        {1, 0, "打开端口失败:3\nNET,127.0.0.1:1: 连接被拒绝"},
        {2, 1, "打开端口失败:11\nCOM9: 没有该设备"},
    };
    // Each row selects its entry and runs the connection test; the last box must be an error whose
    // text matches exactly.
    for (const Row& r : rows) {
        logic.selectPrinter(r.entry);
        logic.functions().ConnectionTest();
        EXPECT_EQ(f.ui.boxes.back().icon, MsgIcon::Error) << "row " << r.number;
        EXPECT_EQ(f.ui.boxes.back().text, r.text) << "row " << r.number;
    }
}
