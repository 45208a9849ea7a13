/*
 * Runs the print-text dispatch and a label print against a real zarvo-sim process over TCP. It
 * then reads the simulator's log from its kept-open stdout to confirm what the printer received
 * and interpreted.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>
#include <chrono>

#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "printers/MainWindowLogic.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"
#include "testprint/PrintTextDispatch.h"
#include "testprint/TextPrinting.h"

using namespace zarvo;

namespace {

// Records the window the dispatch asks to open, without opening one. It stays None if the dispatch
// opens nothing.
struct Opened : PrintTextOpeners {
    void OpenPrintTextWindow(PrintTextWindow w, const std::string&) override { window = w; }
    PrintTextWindow window = PrintTextWindow::None;
};

}  // namespace

// The dispatch and a print against zarvo-sim over real TCP, as the demo runs
// them: key 312 read as a key-number frame, the label printed and shown in
// the simulator's log.
TEST(PrintTextOverTcp, DispatchAndPrintReachTheSimulatedPrinter) {
    // Port 0 leaves the port choice to the simulator, and tcpPort() reads the chosen one from its
    // announcement line. KeepUnread keeps stdout open so the log can be read below.
    test::SimProcess sim({"--log", "--printer", "127.0.0.1:0,model=Zarvo ZM-220,key312=4"},
                         test::SimProcess::Output::KeepUnread);
    ASSERT_TRUE(sim.ready());
    test::AppFixture f;
    // The printer list entry names the simulator's actual port, so the main window's single entry
    // connects to it.
    f.env.write("files/PrinterList.txt", "Zarvo ZM-220|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort()) + "||0\r\n");
    test::StartedMainWindow w(f, {"p"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    w.logic.reselect();
    Opened opened;
    PrintTextDispatch(w.ctx, w.logic.functions(), opened).btnPrintTextClick();
    ASSERT_EQ(opened.window, PrintTextWindow::Label);

    TextPrinting printing(w.ctx, PrintTextWindow::Label);
    EXPECT_TRUE(printing.Print({"a\nb", "40", "30", false, 0}));
    // No message box may appear. The streamed text, which reads front(), is evaluated only when
    // the check fails, so it is never read from an empty list.
    EXPECT_TRUE(f.ui.boxes.empty()) << f.ui.boxes.front().text;

    std::string log;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reads until the last expected log line arrives or 10 seconds pass. Polling 100 ms at a time
    // keeps the deadline live, and end of file or a read error stops the loop early.
    while (log.find("line 2: b") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{sim.out(), POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(sim.out(), buf, sizeof buf);
        if (n <= 0) break;
        log.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_NE(log.find("printed tspl text 40 mm,30 mm (2 lines)"), std::string::npos) << log;
    EXPECT_NE(log.find("line 2: b"), std::string::npos) << log;
}
