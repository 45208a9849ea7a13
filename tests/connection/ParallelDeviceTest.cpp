// LPT ports open only character devices: a mapped path that names a regular
// file is refused before a byte is written to it.
#include <gtest/gtest.h>

#include "connection/PrinterChannel.h"
#include "connection/SystemPrinterLibrary.h"
#include "core/Clock.h"
#include "support/DeviceTimings.h"
#include "support/RecordingUiPort.h"
#include "support/TestEnv.h"

namespace zarvo {
namespace {

TEST(ParallelPort, AliasToARegularFileIsRefusedAndTheFileKept) {
    test::TestEnv t(false);
    const auto victim = t.files() / "report.txt";
    t.write("files/report.txt", "precious");
    t.write("files/PortAliases.ini",
            "[LPT]\r\nLPT1=" + victim.string() + "\r\nLPT2=/dev/null\r\nLPT3=" + t.files().string() + "\r\n");
    auto aliases = std::make_shared<PortAliasFile>(
        t.files() / "PortAliases.ini", [] { return std::vector<std::string>{}; },
        [] { return std::vector<std::string>{}; });
    SystemPrinterLibrary library{aliases, test::ShortDeviceTimings()};
    ManualClock clock;
    test::RecordingUiPort ui;
    UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
    PrinterChannel channel{clock, messages};
    channel.setLibrary(&library);
    channel.setLanguage(1);
    ASSERT_EQ(channel.ChannelCreate("Kittiwake"), 0);

    struct Row {
        const char* port;
        int result;
    } rows[] = {
        {"LPT1", prt::kNotADevice},  // a regular file
        {"LPT3", prt::kOpenFailed},  // a folder cannot be opened for writing at all
        {"LPT2", prt::kOk},          // /dev/null is a character device
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + ": " + rows[i].port);
        ui.boxes.clear();
        channel.portSetting = rows[i].port;
        EXPECT_EQ(channel.OpenWithMessage(), rows[i].result == prt::kOk);
        EXPECT_EQ(channel.lastResult, rows[i].result);
        if (rows[i].result != prt::kOk) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            // The number first; the port and the reason on the second line.
            EXPECT_EQ(ui.boxes[0].text.substr(0, ui.boxes[0].text.find('\n')),
                      "_Err_OpenPort:" + std::to_string(rows[i].result));
            EXPECT_NE(channel.ChannelWrite("overwritten"), prt::kOk) << "nothing is open to write to";
        } else {
            EXPECT_EQ(channel.ChannelWrite("x"), prt::kOk);
        }
        channel.ChannelClose();
    }
    EXPECT_EQ(t.read("files/report.txt"), "precious");
}

}  // namespace
}  // namespace zarvo
