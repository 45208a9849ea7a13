#include <gtest/gtest.h>

#include "UsbPrinterBed.h"
#include "connection/PortAliases.h"
#include "connection/PrinterChannel.h"
#include "connection/SystemPrinterLibrary.h"
#include "support/DeviceTimings.h"
#include "support/RecordingUiPort.h"

namespace zarvo {
namespace {

TEST(UsbSmoke, Open) {
    if (auto why = test::UsbPrinterBed::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    test::UsbPrinterBed bed;
    sim::SimulatedPrinter printer;
    bed.plug({0xF5A7, 0x7001}, &printer);
    SystemPrinterLibrary library{std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()};
    SystemClock clock;
    test::RecordingUiPort ui;
    UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
    PrinterChannel channel{clock, messages};
    channel.setLibrary(&library);
    channel.setLanguage(1);
    ASSERT_EQ(channel.ChannelCreate("Kittiwake"), 0);
    ASSERT_EQ(channel.ChannelOpen("USB"), 0);
    char sn[32];
    EXPECT_EQ(library.TSPL_GetSN(channel.tsplHandle(), sn, sizeof sn), 0);
    EXPECT_STREQ(sn, "x");
    EXPECT_EQ(channel.ChannelClose(), 0);
}

}  // namespace
}  // namespace zarvo
