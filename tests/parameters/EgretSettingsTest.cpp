// The portable printers' key-number form against an in-memory printer: the
// reads with their failure mark, the writes in order with the access byte of
// each key, the value mappings, the checks made before anything is sent, the
// code page and speed rules, and the Wi-Fi scan.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelLists.h"
#include "catalogue/ModelNames.h"
#include "catalogue/UsbIdentifiers.h"
#include "connection/KeyValueCommand.h"
#include "core/AppGlobals.h"
#include "core/Clock.h"
#include "core/TextFiles.h"
#include "parameters/EgretSettings.h"
#include "parameters/ParameterDispatch.h"
#include "protocol/KeyValueProtocol.h"
#include "sim/EgretProfile.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "tests/protocol/SimTransport.h"

namespace zarvo {
namespace {

using Strings = std::vector<std::string>;

const std::map<std::string, std::string> kTexts = {
    {"_Err_ReadData", "read failed"},
    {"_Err_ParaSet", "set failed"},
    {"_ParaSet_OK", "set ok"},
    {"_Err_BTPWD_Len", "password needs 4"},
    {"_Err_OpenPort", "open failed"},
    {"lblWName", "Network name:"},
    {"notEmpty", " must not be empty"},
    {"FormParaSet_Egret_msgAddressPart", "{0}: each part 0-255"},
    {"FormParaSet_Egret_msgTooLong", "{0}: at most 32 bytes"},
    {"FormParaSet_Sanderling_lblIPAddress", "IP address:"},
    {"FormParaSet_Sanderling_lblDefautGateway", "Gateway:"},
    {"Lang_All_00210026_11", "Off"},
    {"FormParaSet_Ibis_cmbDetectMode_Item1", "Gap"},
    {"FormParaSet_Ibis_cmbDetectMode_Item2", "Black mark"},
    {"FormParaSet_Ibis_cmbDetectMode_Item3", "Continuous"},
};
std::string text(const std::string& key) {
    auto it = kTexts.find(key);
    return it == kTexts.end() ? std::string() : it->second;
}

sim::PrinterSetup setup(const std::string& text) {
    std::string error;
    auto parsed = sim::PrinterSetup::parse(text, &error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? *parsed : sim::PrinterSetup{};
}

struct Bench {
    explicit Bench(const std::string& printerSetup, std::string model, std::uint8_t k = 1,
                   std::map<std::string, int> permissions = {})
        : printer(setup(printerSetup).profile, &clock) {
        printer.faults() = setup(printerSetup).faults;
        globals.PrtDefName = globals.PrtBasName = std::move(model);
        globals.ProtocolFlavour = 2;
        globals.KeyAccessMode = k;
        globals.Permissions = std::move(permissions);
        settings.emplace(globals, lists::kExtEgretWithBT, text);
    }
    // "get 203/1@1", "set 208=B0 FF@1": each frame with its access byte.
    Strings frames(std::size_t from = 0) {
        Strings out;
        const auto all = printer.keyFrames();
        for (std::size_t i = from; i < all.size(); ++i) {
            const auto& f = all[i];
            out.push_back((f.set ? "set " + std::to_string(f.key) + "=" + sim::HexBytes(f.value)
                                 : "get " + std::to_string(f.key) + "/" + std::to_string(f.size)) +
                          "@" + std::to_string(f.accessMode));
        }
        return out;
    }
    Strings actions(std::size_t from = 0) {
        Strings out;
        const auto all = printer.actions();
        for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].name);
        return out;
    }
    Strings messages(const EgretSettings::Outcome& o) {
        Strings out;
        for (const auto& m : o.messages) out.push_back((m.kind == FormMessage::Kind::Info ? "i:" : "e:") + m.text);
        return out;
    }
    EgretControls read() {
        EgretControls c;
        last = settings->Read(kv, c);
        return c;
    }

    ManualClock clock;
    sim::SimulatedPrinter printer;
    test::SimTransport transport{printer, clock};
    KeyValueProtocol kv{transport, clock};
    AppGlobals globals;
    std::optional<EgretSettings> settings;
    EgretSettings::Outcome last;
};

}  // namespace

// 1. The Wi-Fi model reads every key with the access byte K (here 0, factory
//    mode), and writes each key with K or the literal 1, in order, then saves
//    and resets.
TEST(EgretSettings, ReadAndWriteOrderWithAccessBytes) {
    Bench b("egret-wifi", models::kZM250W, 0);
    EgretControls c = b.read();
    EXPECT_FALSE(b.last.failed);
    EXPECT_TRUE(b.last.messages.empty());
    EXPECT_EQ(b.frames(), (Strings{"get 206/1@0", "get 203/1@0", "get 202/1@0", "get 120/1@0", "get 130/1@0",
                                   "get 132/1@0", "get 147/6@0", "get 121/1@0", "get 124/32@0", "get 125/32@0",
                                   "get 129/4@0", "get 134/4@0", "get 133/4@0", "get 208/2@0", "get 322/2@0"}));
    EXPECT_EQ(c.detectMode, 1) << "paper value 2 is the second item";
    EXPECT_EQ(c.wifiMode, 1) << "value 2 shows STA";
    EXPECT_EQ(c.wifiName, "Zarvo-Lab");
    EXPECT_EQ(c.wifiPassword, "sta-secret");
    EXPECT_EQ(c.wifiIp, (std::array<std::string, 4>{"127", "0", "0", "36"}));
    EXPECT_EQ(c.wifiMac, (std::array<std::string, 6>{"A4", "CF", "12", "0B", "3E", "7F"}));
    EXPECT_EQ(c.wifiVersion, "WF-1.2.7");
    EXPECT_EQ(c.stopPosition, "-2");

    const std::size_t before = b.printer.keyFrames().size();
    const auto set = b.settings->Set(b.kv, c);
    EXPECT_EQ(b.messages(set), Strings{"i:set ok"});
    EXPECT_TRUE(set.close);
    EXPECT_EQ(b.frames(before),
              (Strings{"set 206=02@1", "set 203=02@1", "set 202=04@1", "set 208=F0 FF@1", "set 120=02@0",
                       "set 130=01@0", "set 132=01@0", "set 121=03@0",
                       "set 124=" + sim::HexBytes(std::string("Zarvo-Lab") + std::string(23, '\0')) + "@0",
                       "set 125=" + sim::HexBytes(std::string("sta-secret") + std::string(22, '\0')) + "@0",
                       "set 322=10 00@0"}));
    EXPECT_EQ(b.actions(), (Strings{"save_param_zone", "reset_printer"}));
}

// 2. The failure mark: a read without its bytes marks; once marked, later
//    values are not shown and the reads guarded by "no failure" are skipped.
TEST(EgretSettings, FailureMarkSkipsLaterReads) {
    struct Row {
        int n;
        const char* fault;
        Strings frames;
    };
    const Row rows[] = {
        {1, "", {"get 206/1@1", "get 203/1@1", "get 202/1@1", "get 208/2@1"}},
        // The paper type is silent: density, speed and stop position are skipped.
        {2, "silentafter=0", {"get 206/1@1"}},
        // The density read brings nothing (the printer answers one command only).
        {3, "silentafter=1", {"get 206/1@1", "get 203/1@1"}},
    };
    for (const Row& r : rows) {
        Bench b(std::string("egret-ethernet,") + r.fault, models::kZM310);
        EgretControls c;
        c.density = 5;
        const auto out = b.settings->Read(b.kv, c);
        EXPECT_EQ(b.frames(), r.frames) << "row " << r.n;
        EXPECT_EQ(out.failed, r.n != 1) << "row " << r.n;
        if (r.n != 1) {
            EXPECT_EQ(b.messages(out), Strings{"e:read failed"}) << "row " << r.n;
            EXPECT_EQ(c.density, 5) << "row " << r.n << ": the control keeps its value";
        }
    }
}

// 3. Value mappings, each row one model and one control: what a printer
//    value shows, and what a chosen item writes.
TEST(EgretSettings, ValueMappingsOnTheWire) {
    // Lid positioning: plain form reads 215 as a byte, writes the index as 32 bits with byte 1;
    // the valued form uses 241 with K.
    {
        Bench b("egret-wifi", models::kZM220, 0);
        EgretControls c = b.read();
        const std::size_t before = b.printer.keyFrames().size();
        c.boxPosition = 1;
        b.settings->Set(b.kv, c);
        const Strings f = b.frames(before), all = b.frames();
        EXPECT_NE(std::find(f.begin(), f.end(), "set 215=01 00 00 00@1"), f.end());
        EXPECT_NE(std::find(all.begin(), all.end(), "get 215/1@0"), all.end());
    }
    {
        Bench b("egret-wifi", models::kZM230, 0);
        EgretControls c = b.read();
        EXPECT_EQ(c.boxPosition, 1) << "value 8 is the second caption";
        const std::size_t before = b.printer.keyFrames().size();
        c.boxPosition = 2;
        c.bootPositioning = 1;
        b.settings->Set(b.kv, c);
        const Strings f = b.frames(before);
        EXPECT_NE(std::find(f.begin(), f.end(), "set 241=0B@0"), f.end());
        EXPECT_NE(std::find(f.begin(), f.end(), "set 209=08@0"), f.end());
    }
    // Density offset (ZM-250W): printer 0 shows "1"; choosing "4" writes 3.
    {
        Bench b("egret-wifi,", models::kZM250W);
        b.printer.storeKey(203)->value = std::string(1, '\0');
        EgretControls c = b.read();
        EXPECT_EQ(b.settings->model().densityItems[static_cast<std::size_t>(c.density)], "1");
        const std::size_t before = b.printer.keyFrames().size();
        c.density = 3;  // "4"
        b.settings->Set(b.kv, c);
        EXPECT_EQ(b.frames(before)[1], "set 203=03@1");
    }
    // Stop position: −12 dots shows −1 (truncated); −10 mm writes −80 = B0 FF.
    {
        Bench b("egret-wifi", models::kZM250W);
        b.printer.storeKey(208)->value = std::string("\xF4\xFF", 2);
        EgretControls c = b.read();
        EXPECT_EQ(c.stopPosition, "-1");
        c.stopPosition = "-10";
        const std::size_t before = b.printer.keyFrames().size();
        b.settings->Set(b.kv, c);
        EXPECT_EQ(b.frames(before)[3], "set 208=B0 FF@1");
    }
    // Wi-Fi mode AP: writes 1 on 120, the name on 122 and password on 123;
    // DHCP off with one blank gateway part: IP and mask written, gateway not.
    {
        Bench b("egret-wifi", models::kZM250W);
        EgretControls c = b.read();
        c.wifiMode = 0;
        c.wifiDhcp = 0;
        c.wifiName = "ZarvoAP";
        c.wifiPassword = "pw";
        c.wifiIp = {"127", "0", "0", "37"};
        c.wifiMask = {"255", "255", "0", "0"};
        c.wifiGateway = {"127", "0", "", "1"};
        const std::size_t before = b.printer.keyFrames().size();
        EXPECT_EQ(b.messages(b.settings->Set(b.kv, c)), Strings{"i:set ok"});
        const Strings f = b.frames(before);
        Strings wifi;
        for (const auto& line : f)
            if (line.starts_with("set 12") || line.starts_with("set 13") || line.starts_with("set 15"))
                wifi.push_back(line.substr(0, line.find('=')));
        EXPECT_EQ(wifi,
                  (Strings{"set 120", "set 130", "set 132", "set 121", "set 122", "set 123", "set 128", "set 155"}));
        EXPECT_EQ(f[4], "set 120=01@1");
        EXPECT_EQ(sim::HexBytes(b.printer.keyValue(128)), "7F 00 00 25");
    }
}

// 4. Each mended fault of Set once: nothing is sent when a check fails; a
//    write that fails stops before save and reset.
TEST(EgretSettings, SetRefusesOrStopsWithoutSaving) {
    struct Row {
        int n;
        std::function<void(EgretControls&)> change;
        const char* message;
    };
    const Row rows[] = {
        {1, [](EgretControls& c) { c.wifiName = " "; }, "e:Network name: must not be empty"},
        {2, [](EgretControls& c) { c.btPassword = "12345"; }, "e:password needs 4"},
        {3,
         [](EgretControls& c) {
             c.wifiDhcp = 0;
             c.wifiIp = {"127", "0", "0", "300"};
         },
         "e:IP address: each part 0-255"},
        {4, [](EgretControls& c) { c.wifiName = std::string(33, 'n'); }, "e:Network name: at most 32 bytes"},
    };
    for (const Row& r : rows) {
        Bench b("egret-wifi", models::kZM250W);
        b.globals.PrtBasName = models::kZM220;  // a Bluetooth base model
        b.settings.emplace(b.globals, lists::kExtEgretWithBT, text);
        EgretControls c = b.read();
        c.btPassword = "1234";
        r.change(c);
        const std::size_t before = b.printer.keyFrames().size();
        const auto out = b.settings->Set(b.kv, c);
        EXPECT_EQ(b.messages(out), Strings{r.message}) << "row " << r.n;
        EXPECT_FALSE(out.close) << "row " << r.n << ": the form stays open";
        EXPECT_EQ(b.printer.keyFrames().size(), before) << "row " << r.n << ": nothing sent";
    }
    // The printer goes away during Set: no save, no reset, the error with the code.
    Bench b("egret-wifi", models::kZM250W);
    EgretControls c = b.read();
    b.transport.failAllWritesFrom = b.transport.writes + 3;
    const auto out = b.settings->Set(b.kv, c);
    EXPECT_EQ(b.messages(out), Strings{"e:set failed:9"});
    EXPECT_TRUE(out.close);
    EXPECT_TRUE(b.actions().empty());
}

// 5. A failed address read leaves the edits blank; Set then skips that
//    address, so the printer keeps its own.
TEST(EgretSettings, FailedAddressReadIsNotWrittenBack) {
    Bench b("egret-ethernet,nokey=101", models::kZM416);
    EgretControls c = b.read();
    EXPECT_FALSE(b.last.failed);
    EXPECT_EQ(c.ip, (std::array<std::string, 4>{}));
    EXPECT_EQ(c.mask, (std::array<std::string, 4>{"255", "0", "0", "0"}));
    EXPECT_EQ(c.dhcp, 1) << "value 0 is OFF";
    EXPECT_EQ(c.feedHeight, "50");
    const std::size_t before = b.printer.keyFrames().size();
    b.settings->Set(b.kv, c);
    Strings keys;
    for (const auto& f : b.frames(before)) keys.push_back(f.substr(0, f.find('=')));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "set 101"), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "set 102"), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "set 113"), 1);
    EXPECT_EQ(keys.back(), "set 210");
}

// 6. The code page list per model and whether the code page row applies.
TEST(EgretSettings, CodepageListAndRow) {
    struct Row {
        const char* model;
        KeyCodepageList list;
        bool on;
    };
    const Row rows[] = {
        {models::kZM220, KeyCodepageList::A, true},  {models::kZM230, KeyCodepageList::B, true},
        {models::kZM240, KeyCodepageList::C, false}, {models::kZM250W, KeyCodepageList::Base, true},
        {models::kZM300, KeyCodepageList::D, false}, {models::kZM310, KeyCodepageList::E, false},
        {models::kZM412, KeyCodepageList::E, false},
    };
    for (const Row& r : rows) {
        Bench b("egret-wifi", r.model);
        EXPECT_EQ(b.settings->model().codepageList, r.list) << r.model;
        EXPECT_EQ(b.settings->model().codepageOn, r.on) << r.model;
    }
    // The permission switches the row on, except for the excluded model.
    EXPECT_TRUE(Bench("egret-wifi", models::kZM310, 1, {{egretswitch::kCodepage, 1}}).settings->model().codepageOn);
    EXPECT_FALSE(Bench("egret-wifi", models::kZM412, 1, {{egretswitch::kCodepage, 1}}).settings->model().codepageOn);
    // By command language (ZM-240): only TSPL; the no-code-page model never.
    Bench lang("egret-wifi", models::kZM240);
    const auto captions = lang.settings->items().commandLanguage.Captions();
    EXPECT_EQ(captions, (Strings{"TSPL", "CPCL", "ESC"}));
    EXPECT_TRUE(lang.settings->IsParamCodepage(0));
    EXPECT_FALSE(lang.settings->IsParamCodepage(2));
    EXPECT_TRUE(Bench("egret-wifi", models::kZM220).settings->IsParamCodepage(2));
    EXPECT_FALSE(Bench("egret-wifi", models::kZM410).settings->IsParamCodepage(0));
    // Paper coupling: the first paper item selects ESC, any other TSPL.
    EXPECT_EQ(lang.settings->ProtocolForPaper(0), 2);
    EXPECT_EQ(lang.settings->ProtocolForPaper(1), 0);
    EXPECT_EQ(Bench("egret-wifi", models::kZM220).settings->ProtocolForPaper(0), -1);
}

// 7. The speed range: the model lists, the printer's own range when asked,
//    and ranges that are no numbers or beyond a byte ignored.
TEST(EgretSettings, SpeedRange) {
    Bench listed("egret-wifi", models::kZM220);
    EXPECT_EQ(listed.settings->SpeedItems(listed.kv), (Strings{"2", "3", "4", "5", "6"}));
    struct Row {
        const char* max;
        const char* min;
        std::optional<Strings> items;
    };
    const Row rows[] = {
        {"5", "3", Strings{"3", "4", "5"}},
        {"x", "3", std::nullopt},
        {"300", "3", std::nullopt},
        {"2", "3", std::nullopt},
    };
    for (const Row& r : rows) {
        Bench b(std::string("egret-wifi,set.max_speed=") + r.max + ",set.min_speed=" + r.min, models::kZM410, 1,
                {{egretswitch::kSpeedFromPrinter, 1}});
        EXPECT_EQ(b.settings->SpeedItems(b.kv), r.items) << r.max << "/" << r.min;
    }
}

// 8. Scan reply lines: a network needs both markers in order, a name and an
//    authentication; invalid UTF-8 adds nothing. The result is sorted and
//    keeps the remembered name.
TEST(EgretSettings, ScanLineParser) {
    struct Row {
        int n;
        std::string line;
        std::optional<std::string> ssid;
    };
    const Row rows[] = {
        {1, "[SSID]:Home [AUTH]:WPA2 [RSSI]:-40", "Home"},
        {2, "[SSID]:Home [RSSI]:-40", std::nullopt},
        {3, "[SSID]: [AUTH]:WPA2 [RSSI]:-40", std::nullopt},
        {4, "[SSID]:Home [AUTH]: [RSSI]:-40", std::nullopt},
        {5, " [AUTH]:WPA2 [SSID]:Home [RSSI]:-40", std::nullopt},
        {6, "[SSID]:\xE5\x92\x96\xE5\x95\xA1 [AUTH]:WPA2 [RSSI]:-40\r", "\xE5\x92\x96\xE5\x95\xA1"},
        {7, "[SSID]:Bad\xC3 [AUTH]:WPA2 [RSSI]:-40", std::nullopt},
        {8, "", std::nullopt},
        {9, "[SSID]:My Net [AUTH]:OPEN [RSSI]:", "My Net"},
    };
    for (const Row& r : rows) EXPECT_EQ(ParseScanLine(r.line), r.ssid) << "row " << r.n;

    EXPECT_EQ(ParseScanReply(sim::EgretScanReply()), (Strings{"Zarvo-Lab", "\xE5\x92\x96\xE5\x95\xA1\xE9\xA6\x86-5G",
                                                              "Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF"
                                                              "code"}));
    const ScanResult kept = ApplyScan({"b", "A", "c", "b"}, "B");
    EXPECT_EQ(kept.items, (Strings{"A", "b", "c"}));
    EXPECT_EQ(kept.selected, 1) << "the remembered name, without regard to case";
    const ScanResult added = ApplyScan({"b", "A"}, "Office");
    EXPECT_EQ(added.items, (Strings{"A", "b", "Office"}));
    EXPECT_EQ(added.selected, 2);
    EXPECT_EQ(ApplyScan({}, "").selected, -1);
}

namespace {
// The scan's port straight onto an in-memory printer.
struct PrinterScanPort : ScanPort {
    explicit PrinterScanPort(sim::SimulatedPrinter& p) : printer(p) {}
    bool Open() override {
        calls.push_back("open");
        printer.connect();
        return opens;
    }
    void Drain() override { calls.push_back("drain"); }
    int SendDo(const std::string& name) override {
        printer.receive(kv::TextCommand(kv::kVerbDo, name));
        return 0;
    }
    std::string ReadEof(std::size_t max) override {
        ++reads;
        return printer.takeReply(max);
    }
    void Close() override { calls.push_back("close"); }
    sim::SimulatedPrinter& printer;
    bool opens = true;
    int reads = 0;
    Strings calls;
};
}  // namespace

// 9. The scan's timing on the printer's clock: the answer 3 s after the
//    command is read at once; a late one within the 6 s window; one that
//    never comes ends after the window; a failed open adds its message.
TEST(EgretSettings, WifiScanWaitsAndReads) {
    struct Row {
        int n;
        const char* fault;
        bool answered;
        std::int64_t elapsedMs;
    };
    const Row rows[] = {
        {1, "", true, 3000},
        {2, "scanlate=7000", true, 7000},
        {3, "scannever=1", false, 9000},
        {4, "scanlate=9500", false, 9000},
    };
    for (const Row& r : rows) {
        Bench b(std::string("egret-wifi,") + r.fault, models::kZM250W);
        PrinterScanPort port(b.printer);
        const std::int64_t start = b.clock.monotonicMs();
        const ScanOutcome out = RunWifiScan(port, b.clock, text, false, {}, {});
        EXPECT_EQ(out.reply.has_value(), r.answered) << "row " << r.n;
        EXPECT_EQ(b.clock.monotonicMs() - start, r.elapsedMs) << "row " << r.n;
        EXPECT_EQ(port.calls, (Strings{"open", "drain", "close"})) << "row " << r.n;
        if (r.answered) {
            EXPECT_EQ(ParseScanReply(*out.reply).size(), 3u) << "row " << r.n;
        }
    }
    Bench b("egret-wifi", models::kZM250W);
    PrinterScanPort port(b.printer);
    port.opens = false;
    const ScanOutcome out = RunWifiScan(port, b.clock, text, false, [] { return 7; }, {});
    EXPECT_FALSE(out.opened);
    ASSERT_EQ(out.messages.size(), 1u);
    EXPECT_EQ(out.messages[0].text, "open failed:7");
    EXPECT_TRUE(b.printer.actions().empty());
}

// 10. Sizing: the Wi-Fi list 400, the compact list 300, else rows + 25; the
//     button bar 6 below, the client 6 below that.
TEST(EgretSettings, FormSizing) {
    struct Row {
        const char* model;
        int page;
    };
    const Row rows[] = {{models::kZM250W, 400}, {models::kZM410, 300}, {models::kZM220, 225}};
    for (const Row& r : rows) {
        Bench b("egret-wifi", r.model);
        const EgretFormSize s = EgretSizing(b.settings->model(), 200, 12, 380, 0, 40);
        EXPECT_EQ(s.pageHeight, r.page) << r.model;
        EXPECT_EQ(s.toolTop, r.page + 6) << r.model;
        EXPECT_EQ(s.clientHeight, r.page + 6 + 40 + 6) << r.model;
        EXPECT_EQ(s.clientWidth, 2 * 12 + 380 + 150) << r.model;
    }
}

// 11. The input filter and the clamps.
TEST(EgretSettings, InputFilterAndClamps) {
    for (char32_t k : {U'0', U'9', U'-', char32_t(8), char32_t(13), char32_t(127)})
        EXPECT_TRUE(EgretSettings::CheckImportNumber(k)) << static_cast<int>(k);
    for (char32_t k : {U'a', U'.', U' ', U'+'}) EXPECT_FALSE(EgretSettings::CheckImportNumber(k));
    EXPECT_EQ(EgretSettings::CheckValue(" ", -10, 10), "0");
    EXPECT_EQ(EgretSettings::CheckValue("-25", -10, 10), "-10");
    EXPECT_EQ(EgretSettings::CheckValue("2500", 0, 2000), "2000");
    EXPECT_EQ(EgretSettings::CheckValue("7", 0, 2000), "7");
}

}  // namespace zarvo

namespace zarvo {

// 12. The developer log gets every exchange but never a password.
TEST(EgretSettings, DeveloperLogMasksPasswords) {
    Bench b("egret-wifi", models::kZM250W);
    b.globals.PrtBasName = models::kZM220;  // with Bluetooth
    std::string log;
    EgretSettings form(b.globals, lists::kExtEgretWithBT, text, [&](const std::string& line) { log += line + "\n"; });
    EgretControls c;
    ASSERT_FALSE(form.Read(b.kv, c).failed);
    c.btPassword = "4321";
    c.wifiPassword = "new-secret";
    form.Set(b.kv, c);
    EXPECT_NE(log.find("EgretRead key 124=Zarvo-Lab"), std::string::npos) << log;
    EXPECT_NE(log.find("EgretSet key 125=****"), std::string::npos) << log;
    for (const char* secret : {"1234", "4321", "sta-secret", "new-secret"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

}  // namespace zarvo

namespace zarvo {

// 13. Every model list of the form changes the form of a shipped model that
//     the parameter button sends to it.
TEST(EgretSettings, EveryListReachesAShippedEgretModel) {
    test::AppFixture f;
    AppContext& ctx = f.make();
    const ParameterCatalogueLists catalogue = ParameterCatalogueLists::Read(ctx.settings);
    std::vector<std::string> egretModels;
    for (const std::string& model : LoadTextLines(f.env.files() / catalogue::kCompanyListFile)) {
        // The Ibis models open it when their USB identification holds the family's prefix.
        ParameterDispatchFacts facts{
            model, model, &catalogue, [] { return std::string(usbids::kHardwareFamilyPrefix); }, {}};
        if (ChooseParameterForm(facts).form == ParameterForm::Egret) egretModels.push_back(model);
    }
    ASSERT_FALSE(egretModels.empty());
    for (const auto& list : lists::AllModelLists()) {
        const std::string id = list.identifier;
        if (!id.starts_with("kEgret") || id == "kEgret2List") continue;
        const bool reached = std::any_of(egretModels.begin(), egretModels.end(),
                                         [&](const std::string& m) { return InNameList(m, *list.list); });
        EXPECT_TRUE(reached) << id << " (" << list.role << ") names no model that opens this form";
    }
}

}  // namespace zarvo

namespace zarvo {

// 14. A model of the language list: the display language is written, and Set
//     saves without a reset.
TEST(EgretSettings, LanguageListModelSavesWithoutReset) {
    Bench b("egret-wifi", models::kZM414);
    b.globals.PrtDefName = models::kZM414;
    b.settings.emplace(b.globals, "", text);
    ASSERT_TRUE(b.settings->model().displayLanguage);
    EgretControls c = b.read();
    c.displayLanguage = 1;
    const std::size_t before = b.printer.keyFrames().size();
    EXPECT_EQ(b.messages(b.settings->Set(b.kv, c)), Strings{"i:set ok"});
    const Strings f = b.frames(before);
    EXPECT_NE(std::find(f.begin(), f.end(), "set 300=01@1"), f.end());
    EXPECT_EQ(b.actions(), Strings{"save_param_zone"});
}

}  // namespace zarvo

namespace zarvo {

// 15. Stale bytes before reading: one discarding read and a 1000 ms pause
//    drop them; the drain-exempt model reads at once.
TEST(EgretSettings, StaleBytesAreDrainedExceptForTheExemptModel) {
    struct Row {
        const char* model;
        bool drained;
    } rows[] = {{models::kZM250W, true}, {models::kZM230, false}};
    for (const Row& r : rows) {
        Bench b("egret-wifi", r.model);
        b.printer.queueReply("stale");
        const std::int64_t before = b.clock.sleptMs();
        EgretControls c = b.read();
        EXPECT_EQ(b.transport.calls[1] == "LangReadEOF(128,128)", r.drained) << r.model;
        EXPECT_EQ(b.clock.sleptMs() - before >= 1000, r.drained) << r.model;
        if (r.drained) {
            EXPECT_EQ(c.detectMode, 1) << "the paper type read after the drain";
        }
    }
}

}  // namespace zarvo
