// Update-mode transfers over the real TCP transport to zarvo-sim on a
// loopback address of their own: the image the simulator received equals
// the file, once through a quick update mode with "^END" and once through a
// reboot that refuses connections for a while.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "connection/PortAliases.h"
#include "connection/PrinterChannel.h"
#include "connection/SystemPrinterLibrary.h"
#include "core/TextFiles.h"
#include "firmware/UpdateModeTransfer.h"
#include "support/DeviceTimings.h"
#include "support/RecordingUiPort.h"
#include "support/SimProcess.h"

using namespace zarvo;

TEST(UpdateModeOverTcp, ImagesArriveWhole) {
    // Not 127.0.0.1: a rebooting printer listens again on its port, and the
    // other tests' connections take their local ports on 127.0.0.1.
    const std::string address = "127.0.0.231";
    const auto received = std::filesystem::temp_directory_path() / ("zarvo-ota-" + std::to_string(::getpid()));
    std::filesystem::remove_all(received);
    test::SimProcess sim({"--files", received.string(), "--printer", address + ":0,quickota=1,otasize=4096",
                          "--printer", address + ":0,reboot=1500,otasize=1024"});
    ASSERT_TRUE(sim.ready());
    struct Row {
        int line;
        UpdateEntry entry;
        int flavour;
        std::size_t size;
    } rows[] = {{1, UpdateEntry::QuickOta, 2, 5000}, {2, UpdateEntry::EnterOtaReopen, 1, 2500}};
    for (const Row& r : rows) {
        SystemPrinterLibrary library{std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()};
        SystemClock clock;
        test::RecordingUiPort ui;
        UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
        int language = 1;
        PrinterChannel channel{clock, messages, &language};
        channel.setLibrary(&library);
        const int port = sim.tcpPort(static_cast<std::size_t>(r.line - 1));
        ASSERT_EQ(channel.ChannelCreate("Zarvo ZM-220"), 0);
        std::vector<std::uint8_t> file(r.size);
        for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7 + r.line);
        UpdateModeTransfer t(channel, {file, {r.entry, 0}, r.flavour, "NET," + address + ":" + std::to_string(port)});
        StepOutcome o;
        for (int i = 0; i < 10000; ++i) {
            o = t.step();
            if (o.ended()) break;
            std::this_thread::sleep_for(o.delay);
        }
        EXPECT_EQ(o.kind, StepOutcome::Kind::Finished) << "line " << r.line << " " << o.messageKey << o.detail;
        const auto image =
            readWholeFile(received / (address + "_" + std::to_string(port)) / "firmware-update-image.bin");
        ASSERT_TRUE(image) << "line " << r.line;
        EXPECT_EQ(*image, std::string(file.begin(), file.end())) << "line " << r.line;
    }
    std::filesystem::remove_all(received);
}
