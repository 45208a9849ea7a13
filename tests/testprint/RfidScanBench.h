/*
 * Builds a test bench around a started main window that talks to one in-memory printer. Members
 * are built in declaration order. The fixture and the manual clock exist first, and prepared()
 * hands that clock to the fixture before the window is constructed. The window's setup callback
 * then parses the setup text, creates the printer on the same clock, attaches it at kPort and
 * writes a one-row printer list. Tests build an RFID or scan object from context(), click, and
 * compare journalFrom(journalSize()) slices, the message boxes and portClosed().
 */
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"
#include "testprint/RfidScanContext.h"

namespace zarvo::test {

// The main window's logic with one printer entry of `model`, whose port
// leads to an in-memory printer of the setup text; the context's clock is a
// manual clock that also times the printer.
struct RfidScanBench {
    static constexpr const char* kPort = "NET,127.0.0.1:9100";

    RfidScanBench(const std::string& model, const std::string& setup, std::vector<std::string> args = {"p"})
        : window(prepared(f, clock), std::move(args),
                 [&](AppContext&) {
                     std::string error;
                     auto parsed = sim::PrinterSetup::parse(setup, &error);
                     EXPECT_TRUE(parsed) << setup << ": " << error;
                     // A parse failure is recorded as a test failure, and a default setup keeps
                     // the bench usable.
                     if (!parsed) parsed = sim::PrinterSetup{};
                     // The printer member is declared before the window, so it already exists when
                     // this callback assigns it.
                     printer = std::make_shared<sim::SimulatedPrinter>(parsed->profile, &clock);
                     printer->faults() = parsed->faults;
                     f.printers->attach(kPort, printer);
                     f.env.write("files/PrinterList.txt", model + "|NET|" + kPort + "||\r\n");
                 }),
          ctx(window.ctx) {
        // Boxes raised during startup are dropped, so tests count only the boxes from their own
        // clicks.
        f.ui.boxes.clear();
    }

    RfidScanContext context() { return RfidScanContext::Of(ctx); }
    std::vector<std::string> journalFrom(std::size_t from) const {
        auto log = printer->commandLog();
        // The start is clamped to the log size, so an index past the end gives an empty slice
        // instead of an out-of-range iterator.
        return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
    }
    std::size_t journalSize() const { return printer->commandLog().size(); }
    // Neither library has the port open.
    bool portClosed() {
        // Each library is probed with a one-byte write, and a nonzero result from both counts as
        // closed.
        return ctx.printerChannel.ChannelWrite(std::string_view("x")) != 0 &&
               ctx.printerChannel.LangWrite(std::string_view("x")) != 0;
    }
    std::string text(const std::string& key) const { return ctx.Text(key); }

    AppFixture f;
    ManualClock clock;
    std::shared_ptr<sim::SimulatedPrinter> printer;
    StartedMainWindow window;
    AppContext& ctx;

private:
    static AppFixture& prepared(AppFixture& f, ManualClock& clock) {
        f.contextClock = &clock;
        return f;
    }
};

}  // namespace zarvo::test
