// The portable printers' key-number form over TCP to zarvo-sim on 127.0.0.1:
// the real transport, Set with save and reset, a new connection reading the
// values back, and the Wi-Fi scan through the connection holder with a late
// answer.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/ModelNames.h"
#include "connection/PortAliases.h"
#include "connection/PrinterChannel.h"
#include "connection/SystemPrinterLibrary.h"
#include "connection/TDevNewPrt.h"
#include "core/AppGlobals.h"
#include "parameters/EgretSettings.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"
#include "support/DeviceTimings.h"
#include "support/RecordingUiPort.h"
#include "support/SimProcess.h"

namespace zarvo {
namespace {

std::string key(const std::string& k) { return k; }

struct TcpStack {
    SystemPrinterLibrary library{std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()};
    SystemClock clock;
    test::RecordingUiPort ui;
    UiChannelMessages messages{ui, key};
    int language = 1;
    PrinterChannel channel{clock, messages, &language};
    ChannelTransport transport{channel};
    KeyValueProtocol kv{transport, clock};

    explicit TcpStack(int port) {
        channel.setLibrary(&library);
        channel.portSetting = "NET,127.0.0.1:" + std::to_string(port);
        EXPECT_EQ(channel.ChannelCreate(models::kZM250W), 0);
    }
};

AppGlobals wifiModel() {
    AppGlobals g;
    g.PrtDefName = g.PrtBasName = models::kZM250W;
    g.ProtocolFlavour = 2;
    return g;
}

}  // namespace

// Set on one connection, read back on the next: what was chosen is what the
// printer keeps (names in UTF-8, the address, the stop position). The
// printer keeps settings only after save_param_zone and drops what was not
// saved when it resets, so the read-back also proves the save came first.
TEST(EgretOverTcp, SetReconnectAndReadBack) {
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=egret-wifi,savefirst=1"});
    ASSERT_TRUE(sim.ready());
    const AppGlobals g = wifiModel();
    EgretControls changed;
    {
        TcpStack s(sim.tcpPort());
        EgretSettings form(g, "", key);
        EgretSettings::Outcome read = form.Read(s.kv, changed);
        ASSERT_FALSE(read.failed);
        ASSERT_FALSE(read.openFailed);
        changed.density = 0;
        changed.speed = 3;
        changed.stopPosition = "5";
        changed.wifiName = "\xE5\x92\x96\xE5\x95\xA1\xE9\xA6\x86-5G";
        changed.wifiPassword = "p\xC3\xA4ss";
        changed.wifiDhcp = 0;
        changed.wifiIp = {"127", "0", "0", "37"};
        const EgretSettings::Outcome set = form.Set(s.kv, changed);
        ASSERT_EQ(set.messages.size(), 1u);
        EXPECT_EQ(set.messages[0].text, "_ParaSet_OK");
        EXPECT_TRUE(s.ui.boxes.empty());
    }
    TcpStack s(sim.tcpPort());
    EgretSettings form(g, "", key);
    EgretControls again;
    ASSERT_FALSE(form.Read(s.kv, again).failed);
    EXPECT_EQ(again.density, 0);
    EXPECT_EQ(again.speed, 3);
    EXPECT_EQ(again.stopPosition, "5");
    EXPECT_EQ(again.wifiName, changed.wifiName);
    EXPECT_EQ(again.wifiPassword, changed.wifiPassword);
    EXPECT_EQ(again.wifiDhcp, 0);
    EXPECT_EQ(again.wifiIp, changed.wifiIp);
}

// The scan over TCP: the answer comes after the first 3 s wait and is read
// within the 6 s window that follows.
TEST(EgretOverTcp, WifiScanWithLateAnswer) {
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=egret-wifi,scanlate=4000"});
    ASSERT_TRUE(sim.ready());
    TcpStack s(sim.tcpPort());
    TDevNewPrt holder(s.channel);
    holder.portSetting = s.channel.portSetting;
    holder.connection().SetHandle(s.channel.LangHandle());  // as the printer selection does
    DevNewPrtScanPort port(holder);
    const ScanOutcome out = RunWifiScan(port, s.clock, key, false, [&] { return holder.lastResult; }, {});
    ASSERT_TRUE(out.opened);
    ASSERT_TRUE(out.reply.has_value());
    const ScanResult shown = ApplyScan(ParseScanReply(*out.reply), "");
    EXPECT_EQ(shown.items, (std::vector<std::string>{"Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF"
                                                     "code",
                                                     "Zarvo-Lab", "\xE5\x92\x96\xE5\x95\xA1\xE9\xA6\x86-5G"}));
    EXPECT_EQ(holder.opened, 0) << "closed after the scan";
}

}  // namespace zarvo
