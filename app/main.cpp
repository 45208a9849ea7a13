// zarvo-utility: the label printer service utility.
#include <QApplication>
#include <QTimer>

#include "connection/PortAliases.h"
#include "connection/PortDiscovery.h"
#include "connection/SystemPrinterLibrary.h"
#include "context/AppContext.h"
#include "context/ProgramEntry.h"
#include "core/Clock.h"
#include "core/ui/QtUiPort.h"
#include "printers/ui/T_frmMain_Label.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarvo::QtUiPort ui;
    zarvo::SystemClock clock;
    zarvo::PlatformEnv env = zarvo::PlatformEnv::fromProcess();
    // Only an installed copy seeds the user's program folder. If that fails, the error is shown
    // and the program exits with 1 before any context exists.
    if (env.installed) {
        if (zarvo::IoResult seeded = zarvo::PrepareUserProgramFolder(*env.installed, env.programDir); !seeded) {
            ui.showMessage({"Zarvo Label Utility", seeded.error, zarvo::MsgIcon::Error});
            return 1;
        }
    }
    zarvo::AppContext ctx(std::move(env), ui, clock);
    // All arguments, argv[0] included, are copied into the context.
    for (int i = 0; i < argc; ++i) ctx.args.emplace_back(argv[i]);

    // Real transports; serial and parallel devices keep stable COMn/LPTn names.
    auto aliases = std::make_shared<zarvo::PortAliasFile>(ctx.env.filesDir() / "PortAliases.ini");
    // One alias file object backs both the printer library and the port enumerator, so both see
    // the same names.
    ctx.setPrinterLibrary(std::make_unique<zarvo::SystemPrinterLibrary>(aliases));
    ctx.portEnumerator = std::make_unique<zarvo::SystemPortEnumerator>(*aliases);

    // Globals start before the window exists, and the inner block destroys the window before
    // ShutdownGlobals runs.
    zarvo::StartGlobals(ctx);
    int rc = 0;
    {
        zarvo::T_frmMain_Label window(ctx);
        window.show();
        // Lets an install check start the program and see it come up.
        if (qEnvironmentVariableIsSet("ZARVO_QUIT_AFTER_START")) QTimer::singleShot(0, &app, &QApplication::quit);
        rc = app.exec();
    }
    zarvo::ShutdownGlobals(ctx);
    return rc;
}
