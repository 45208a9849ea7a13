#pragma once
#include <functional>
#include <string>
#include <vector>

#include "context/ProgramEntry.h"
#include "printers/MainWindowLogic.h"
#include "support/AppFixture.h"
#include "support/FakeMainWindowView.h"

namespace zarvo::test {

// The program entry, the main window's creation and its first showing, on a
// fresh context of the fixture. `prepare` runs on the context before the
// program entry (to install a printer library, say).
struct StartedMainWindow {
    explicit StartedMainWindow(AppFixture& f, std::vector<std::string> args = {"p"},
                               const std::function<void(AppContext&)>& prepare = {})
        : ctx(f.make(std::move(args))), logic(ctx, view) {
        if (prepare) prepare(ctx);
        StartGlobals(ctx);
        logic.FormCreate();
        logic.FormShow();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : logic.entries()) out.push_back(e.name);
        return out;
    }
    AppContext& ctx;
    FakeMainWindowView view;
    MainWindowLogic logic;
};

} // namespace zarvo::test
