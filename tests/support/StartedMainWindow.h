#pragma once
#include <functional>
#include <string>
#include <vector>

#include "context/ProgramEntry.h"
#include "printers/MainWindowLogic.h"
#include "support/AppFixture.h"
#include "support/FakeMainWindowView.h"

namespace zarvo::test {

using ContextStep = std::function<void(AppContext&)>;

// The program entry on a fresh context of the fixture. `prepare` runs on the
// context before the program entry (to install a printer library, say).
inline AppContext& StartedContext(AppFixture& f, std::vector<std::string> args = {"p"},
                                  const ContextStep& prepare = {}) {
    AppContext& ctx = f.make(std::move(args));
    if (prepare) prepare(ctx);
    StartGlobals(ctx);
    return ctx;
}

// The program entry, the main window's creation and its first showing, on a
// fresh context of the fixture. `prepare` runs on the context before the
// program entry; `afterEntry` after it, before the window is created (to
// look at what the entry alone decided).
struct StartedMainWindow {
    explicit StartedMainWindow(AppFixture& f, std::vector<std::string> args = {"p"}, const ContextStep& prepare = {},
                               const ContextStep& afterEntry = {})
        : ctx(StartedContext(f, std::move(args), prepare)), logic(ctx, view) {
        if (afterEntry) afterEntry(ctx);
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

// The same start with a real main window of type W (built on the context,
// which runs its creation, and shown).
template <typename W>
struct StartedWindow {
    explicit StartedWindow(AppFixture& f, std::vector<std::string> args = {"p"})
        : ctx(StartedContext(f, std::move(args))), window(ctx) {
        window.show();
    }
    AppContext& ctx;
    W window;
};

}  // namespace zarvo::test
