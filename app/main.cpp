// zarvo-utility: the label printer service utility.
#include <QApplication>

#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/ProgramEntry.h"
#include "core/ui/QtUiPort.h"
#include "printers/ui/T_frmMain_Label.h"

int main(int argc, char** argv) {
    zarvo::AppGlobals initial;  // unit initialisation values
    QApplication app(argc, argv);
    zarvo::QtUiPort ui;
    zarvo::SystemClock clock;
    zarvo::AppContext ctx(zarvo::PlatformEnv::fromProcess(), ui, clock);
    ctx.globals = initial;
    for (int i = 0; i < argc; ++i) ctx.args.emplace_back(argv[i]);

    zarvo::StartGlobals(ctx);
    int rc = 0;
    {
        zarvo::T_frmMain_Label window(ctx);
        window.show();
        rc = app.exec();
    }
    zarvo::ShutdownGlobals(ctx);
    return rc;
}
