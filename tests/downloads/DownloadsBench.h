#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "downloads/FileManager.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

namespace zarvo::test {

// The main window's logic with one printer entry of `model` (selected), whose
// port leads to an in-memory printer of the setup text. The context's clock
// is a manual clock that also times the printer's late answers.
struct DownloadsBench {
    static constexpr const char* kPort = "NET,127.0.0.1:9100";

    // With `realTime` the context's waits take real time (a transfer that a
    // window test can watch and cancel) and the printer answers at once.
    DownloadsBench(const std::string& model, const std::string& setup, int flavour = 1,
                   std::vector<std::string> args = {"p"}, bool realTime = false)
        : window(prepared(f, realTime ? static_cast<Clock&>(system) : clock), std::move(args),
                 [&](AppContext&) {
                     std::string error;
                     auto parsed = sim::PrinterSetup::parse(setup, &error);
                     EXPECT_TRUE(parsed) << setup << ": " << error;
                     if (!parsed) parsed = sim::PrinterSetup{};
                     printer = std::make_shared<sim::SimulatedPrinter>(parsed->profile, realTime ? nullptr : &clock);
                     printer->faults() = parsed->faults;
                     f.printers->attach(kPort, printer);
                     f.env.write("files/PrinterList.txt", model + "|NET|" + kPort + "||\r\n");
                 }),
          ctx(window.ctx) {
        ctx.globals.ProtocolFlavour = flavour;
    }

    DownloadsContext downloads() { return DownloadsContext::Of(ctx); }
    std::vector<std::string> journalFrom(std::size_t from) const {
        auto log = printer->commandLog();
        return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
    }
    std::size_t journalSize() const { return printer->commandLog().size(); }
    bool portClosed() { return ctx.printerChannel.ChannelWrite(std::string_view("x")) != 0; }
    std::string path(const std::string& name, const std::string& bytes) {
        f.env.write(name, bytes);
        return (f.env.env().programDir / name).string();
    }

    AppFixture f;
    ManualClock clock;
    SystemClock system;
    std::shared_ptr<sim::SimulatedPrinter> printer;
    StartedMainWindow window;
    AppContext& ctx;

private:
    static AppFixture& prepared(AppFixture& f, Clock& clock) {
        f.contextClock = &clock;
        return f;
    }
};

}  // namespace zarvo::test
