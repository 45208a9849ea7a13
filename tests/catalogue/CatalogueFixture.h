#pragma once
#include <gtest/gtest.h>

#include "core/AppContext.h"
#include "core/Clock.h"
#include "support/RecordingUiPort.h"
#include "support/TestEnv.h"

namespace zarvo::test {

// A context over a temporary program folder; `shipped` copies data/ in.
struct CatalogueContext {
    explicit CatalogueContext(bool shipped = true) : env(shipped), ctx(env.env(), ui, clock) {
        ctx.settings.setFilesDir(env.files());
    }
    TestEnv env;
    RecordingUiPort ui;
    ManualClock clock;
    AppContext ctx;
};

} // namespace zarvo::test
