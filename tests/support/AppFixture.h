#pragma once
#include <memory>
#include <string>
#include <vector>

#include "context/AppContext.h"
#include "core/Clock.h"
#include "sim/SimulatedPrinterLibrary.h"
#include "support/RecordingUiPort.h"
#include "support/TestEnv.h"

namespace zarvo::test {

// A temporary program folder, a recording UiPort, a manual clock and an
// application context built on them.
struct AppFixture {
    explicit AppFixture(bool withShippedData = true) : env(withShippedData) {}

    // A fresh context with the given command line (program path first).
    AppContext& make(std::vector<std::string> args = {"zarvo-utility"}) {
        ctx.reset();
        ctx = std::make_unique<AppContext>(env.env(), ui, contextClock ? *contextClock : clock);
        ctx->args = std::move(args);
        ctx->settings.setFilesDir(env.files());
        // Printers live in memory: attach them to port settings through `printers`.
        auto library = std::make_unique<sim::SimulatedPrinterLibrary>();
        printers = library.get();
        ctx->setPrinterLibrary(std::move(library));
        return *ctx;
    }

    TestEnv env;
    RecordingUiPort ui;
    ManualClock clock;
    // The clock the context gets instead of `clock` (a real one for tests
    // of work that must take time, such as a window staying alive).
    Clock* contextClock = nullptr;
    std::unique_ptr<AppContext> ctx;
    sim::SimulatedPrinterLibrary* printers = nullptr;
};

}  // namespace zarvo::test
