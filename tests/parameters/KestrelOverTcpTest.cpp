// The key/value form's logic over TCP to zarvo-sim on 127.0.0.1, on
// save-first printers: Set saves before it resets, so after reconnecting the
// printer reads back what was set; a printer that drops the connection
// during Set gets no save and keeps its old values.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "catalogue/ModelNames.h"
#include "connection/PortAliases.h"
#include "connection/PrinterChannel.h"
#include "connection/SystemPrinterLibrary.h"
#include "core/AppGlobals.h"
#include "parameters/ItemListBuilders.h"
#include "parameters/KestrelSettings.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"
#include "support/DeviceTimings.h"
#include "support/RecordingUiPort.h"
#include "support/SimProcess.h"

namespace zarvo {
namespace {

// Returns the key itself, so every message and caption in this test is its bare key.
std::string text(const std::string& key) { return key; }

// Builds the whole chain for one session with a simulated printer (library, channel, transport,
// key/value protocol, form), connects, and reads the form during construction. The members are
// declared in dependency order, which is the order C++ builds them.
struct TcpForm {
    SystemPrinterLibrary library{std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()};
    SystemClock clock;
    test::RecordingUiPort ui;
    UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
    int language = kLangTspl;
    // The channel keeps a pointer to language, which must therefore be declared before it and
    // outlive it.
    PrinterChannel channel{clock, messages, &language};
    ChannelTransport transport{channel};
    KeyValueProtocol kv{transport, clock};
    AppGlobals globals;
    // Optional, so the form is built only after the constructor has filled in the globals it
    // reads.
    std::optional<KestrelSettings> form;

    TcpForm(int port, const char* model, int flavour) {
        channel.setLibrary(&library);
        // The "NET,host:port" setting points the channel at the simulator's TCP port.
        channel.portSetting = "NET,127.0.0.1:" + std::to_string(port);
        EXPECT_EQ(channel.ChannelCreate(model), 0);
        globals.PrtDefName = globals.PrtBasName = model;
        globals.ProtocolFlavour = flavour;
        KestrelInputs inputs;
        inputs.speedItems = NumberItems(2, 6);
        form.emplace(globals, inputs, text);
        EXPECT_TRUE(channel.OpenWithMessage());
        // The resolution is read before Read, as the other form tests also do.
        form->ReadResolution(kv);
        EXPECT_TRUE(form->Read(kv).ok);
    }
};

}  // namespace

TEST(KestrelOverTcp, SetSavesBeforeResetAndReadsBackAfterReconnecting) {
    // Each printer listens on port 0, so the system picks a free port, which tcpPort returns by
    // the printer's position. The third printer is set to drop the connection during Set.
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=kestrel,savefirst=1", "--printer",
                          "127.0.0.1:0,profile=kestrel-flavour2,savefirst=1", "--printer",
                          "127.0.0.1:0,profile=kestrel,savefirst=1,dropset=5"});
    ASSERT_TRUE(sim.ready());
    struct Row {
        int n;
        const char* model;
        int flavour;
        bool drops;
    } rows[] = {{1, models::kZL420T, 1, false}, {2, models::kZL425K, 2, false}, {3, models::kZL420T, 1, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.n));
        // Row n talks to the printer started n-th, that is index n - 1.
        const int port = sim.tcpPort(static_cast<std::size_t>(r.n - 1));
        std::string density, tearOff;
        {
            TcpForm f(port, r.model, r.flavour);
            KestrelControls& c = f.form->controls();
            // The values first read are kept so a dropped row can check that they survived.
            density = c.choice("cmbDensity").text();
            tearOff = c.value("txtTearOff");
            c.choice("cmbDensity").index = 3;
            c.setText("txtTearOff", "-7");
            c.setText("txtBTName", "Shop2");
            const auto out = f.form->Set(f.kv);
            EXPECT_EQ(out.ok, !r.drops);
            // Set asks to close the form whether or not the writes got through.
            EXPECT_TRUE(out.close);
            // The channel is closed before the block ends, so the second session starts on a fresh
            // connection.
            f.channel.ChannelClose();
        }
        // Reconnecting runs ReadResolution and Read again, so the controls now show what the
        // printer holds.
        TcpForm again(port, r.model, r.flavour);
        const KestrelControls& c = again.form->controls();
        if (r.drops) {
            EXPECT_EQ(c.choice("cmbDensity").text(), density) << "nothing was saved";
            EXPECT_EQ(c.value("txtTearOff"), tearOff);
        } else {
            EXPECT_EQ(c.choice("cmbDensity").text(), "3");
            EXPECT_EQ(c.value("txtTearOff"), "-7");
            EXPECT_EQ(c.value("txtBTName"), "Shop2");
        }
        again.channel.ChannelClose();
    }
}

}  // namespace zarvo
