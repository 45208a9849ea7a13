#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticsContext.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

namespace zarvo::test {

// The main window's logic with one printer entry of `model`, whose port leads
// to an in-memory printer of the setup text (profile and faults). The
// context's clock is a manual clock in July 2025 that also times the
// printer's late answers.
struct DiagnosticsBench {
    static constexpr const char* kPort = "NET,127.0.0.1:9100";

    DiagnosticsBench(const std::string& model, const std::string& setup,
                     const std::function<void(sim::PrinterProfile&)>& tweak = {}, std::vector<std::string> args = {"p"})
        : clock(std::chrono::sys_days(std::chrono::year(2025) / std::chrono::July / 1)),
          window(prepared(f, clock), std::move(args),
                 [&](AppContext&) {
                     std::string error;
                     auto parsed = sim::PrinterSetup::parse(setup, &error);
                     EXPECT_TRUE(parsed) << setup << ": " << error;
                     if (!parsed) parsed = sim::PrinterSetup{};
                     if (tweak) tweak(parsed->profile);
                     printer = std::make_shared<sim::SimulatedPrinter>(parsed->profile, &clock);
                     printer->faults() = parsed->faults;
                     f.printers->attach(kPort, printer);
                     f.env.write("files/PrinterList.txt", model + "|NET|" + kPort + "||\r\n");
                 }),
          ctx(window.ctx) {}

    DiagnosticsContext diagnostics() { return DiagnosticsContext::Of(ctx); }
    // The journal entries from `from` on.
    std::vector<std::string> journalFrom(std::size_t from) const {
        auto log = printer->commandLog();
        return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
    }
    std::size_t journalSize() const { return printer->commandLog().size(); }
    bool portClosed() { return ctx.printerChannel.ChannelWrite(std::string_view("x")) != 0; }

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
