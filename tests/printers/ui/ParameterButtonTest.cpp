/*
 * Presses the parameter-setting button against a simulated network printer built from a named
 * block-family profile. The test checks that the click runs the printer step as a job, logs the
 * chosen form kind, shows that form modally and closes the port afterwards. A 20 ms timer closes
 * any modal widget it finds and records its class, so the click never waits on a user. spinUntil
 * pumps events until the log line is present, a form was shown, no job is busy and no modal widget
 * remains.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "context/ProgramEntry.h"
#include "printers/ui/T_frmMain_Label.h"
#include "sim/BlockFamilies.h"
#include "support/AppFixture.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::spinUntil;

// The parameter button: the printer step runs as a job, the form is chosen,
// logged and shown modally, and the port is closed by a job after it.
TEST(ParameterButton, ChoosesLogsAndClosesThePort) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", "Zarvo ZL-330S|NET|NET,127.0.0.1:9100||\r\n");
    AppContext& ctx = f.make({"p"});
    auto printer = f.printers->attach("NET,127.0.0.1:9100", *sim::BlockFamilyProfile("siskin"));
    StartGlobals(ctx);
    T_frmMain_Label window(ctx);
    window.show();
    f.env.createDeveloperMarker();
    f.env.createDebugConfirmationMarker();
    // Reads the whole current log file on each call, so every poll sees the lines written since
    // the last one.
    auto log = [&] {
        std::ifstream in(ctx.log.currentFile());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };

    auto* button = zarvo::test::child<QPushButton>(window, "btnParameterSetting");
    ASSERT_NE(button, nullptr);
    // The form is closed as soon as it shows.
    std::string shownForm;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* form = QApplication::activeModalWidget()) {
            shownForm = form->metaObject()->className();
            form->close();
        }
    });
    closer.start(20);
    button->click();
    ASSERT_TRUE(spinUntil([&] {
        // All four conditions must hold together: the log entry, a form that was shown, no busy
        // job and no modal widget.
        return log().find("ParameterFormKind:12,T_frmParaSet_Siskin") != std::string::npos && !shownForm.empty() &&
               !window.printerJobs().busy() && !QApplication::activeModalWidget();
    })) << log();
    EXPECT_EQ(shownForm, "zarvo::T_frmParaSet_Siskin");
    EXPECT_EQ(log().find(",NoForm"), std::string::npos);
    // The first bytes the printer received are the version query.
    EXPECT_TRUE(printer->received().starts_with("ZZZGETVERSION\r\n")) << printer->received();
    // After the job the channel refuses even an empty write and returns a nonzero code.
    EXPECT_NE(ctx.printerChannel.ChannelWrite(std::string_view("")), 0) << "the port is closed";
}
