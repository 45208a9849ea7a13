/*
 * Checks the developer and debug modes that marker files turn on, and the debug logs those modes
 * enable. The context reads the modes from the markers, and debug mode stays on for the rest of
 * the run even after its marker is removed. DebugLog writes one file per local day, named by that
 * day, with a millisecond time stamp on each line, under a base folder in the developer folder;
 * the second log uses the mobile base folder.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "context/ProgramEntry.h"
#include "support/AppFixture.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {
// tm_isdst of -1 lets mktime decide daylight saving, so the result is the given local wall time,
// which is what the log file names and stamps use.
std::chrono::system_clock::time_point localTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}
}  // namespace

TEST(DeveloperModes, MarkersDecideTheModes) {
    AppFixture f;
    AppContext& ctx = f.make();
    f.env.createDebugConfirmationMarker();
    EXPECT_FALSE(ctx.IsDebugMode()) << "the confirmation marker alone does nothing";
    ctx.DebugLog("nothing");
    // Without debug mode no base folder is created.
    EXPECT_FALSE(std::filesystem::exists(ctx.dev.developerFolder() / "Base_Label_20200117_160501"));

    f.env.createDeveloperMarker();
    EXPECT_TRUE(ctx.IsDebugMode());
    EXPECT_FALSE(ctx.IsRealTestMode());
    f.env.createRealTestMarker();
    EXPECT_TRUE(ctx.IsRealTestMode());

    std::filesystem::remove(ctx.dev.developerMarker());
    EXPECT_TRUE(ctx.IsDebugMode()) << "debug mode stays on for the run";
    EXPECT_FALSE(ctx.dev.IsMarkerMode());
}

TEST(DeveloperLog, DailyFilesWithOrderedLines) {
    AppFixture f;
    f.env.createDeveloperMarker();
    f.env.createDebugConfirmationMarker();
    // Moves the fixture clock to 998 ms past the last second before local midnight; the later
    // advance of 5 ms then lands 3 ms into the next day.
    f.clock.advanceMs(
        std::chrono::duration_cast<std::chrono::milliseconds>(localTime(2026, 12, 31, 23, 59, 59).time_since_epoch())
            .count() +
        998);
    // The context is made only after the clock is set.
    AppContext& ctx = f.make();
    ctx.globals.ToolType = "Label";
    ctx.DebugLog("first");
    ctx.DebugLog("second");  // same millisecond: still in call order
    f.clock.advanceMs(5);
    ctx.DebugLog("after midnight");

    // The developer folder under the system drive, then the label base folder and Log/DebugLog.
    auto folder = f.env.env().systemDrive / "xx20190807083000" / "Base_Label_20200117_160501" / "Log" / "DebugLog";
    std::string day1 =
        f.env.read("../drive/xx20190807083000/Base_Label_20200117_160501/Log/DebugLog/logfile20261231.log");
    EXPECT_EQ(day1, "2026-12-31 23:59:59.998:first\r\n2026-12-31 23:59:59.998:second\r\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "logfile20270101.log"));
    std::string day2 =
        f.env.read("../drive/xx20190807083000/Base_Label_20200117_160501/Log/DebugLog/logfile20270101.log");
    EXPECT_EQ(day2, "2027-01-01 00:00:00.003:after midnight\r\n");
}

TEST(DeveloperLog, SecondLogUsesTheMobileBaseFolderAndDecidesOnce) {
    AppFixture f;
    f.env.createDeveloperMarker();
    // One Cancel for each of the two start-up questions.
    f.ui.answer(MsgAnswer::Cancel);
    f.ui.answer(MsgAnswer::Cancel);
    AppContext& ctx = f.make({"p"});
    StartGlobals(ctx);
    auto folder = ctx.dev.developerFolder() / "Base_Mobile_20191114_181001" / "Log" / "DebugLog";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    std::string text = *readWholeFile(ctx.globalVar->secondLog().currentFile());
    EXPECT_NE(text.find(":运行时间:"), std::string::npos);
    // The main log stays off: the developer said Cancel and there is no confirmation marker.
    EXPECT_FALSE(std::filesystem::exists(ctx.dev.developerFolder() / "Base_Label_20200117_160501"));
}
