// The key/value parameter form's logic against in-memory printers: the
// reading and the writing traffic in both flavours, the refusals made before
// anything is sent, a printer gone during Set, garbled answers, and the
// settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalogue/ModelNames.h"
#include "core/AppGlobals.h"
#include "core/Clock.h"
#include "core/TextFiles.h"
#include "parameters/ItemListBuilders.h"
#include "parameters/KestrelSettings.h"
#include "protocol/KeyValueProtocol.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"
#include "support/TestEnv.h"
#include "tests/protocol/SimTransport.h"

namespace zarvo {
namespace {

using namespace std::string_literals;
using Strings = std::vector<std::string>;

// Captions and messages keyed as the form asks for them; a key missing from this map yields an
// empty text.
const std::map<std::string, std::string> kTexts = {
    {"_Err_ParaSet", "set failed"},
    {"_Err_BTPWD_Len", "password length"},
    {"_ParaSave_OK", "saved"},
    {"msgASCIIFileName", "plain file name"},
    {"Lang_All_00210207_16", "reading {0}"},
    {"Lang_All_00210099_53", "read done"},
    {"FormParaSet_Kestrel_lblIP", "IP address:"},
    {"FormParaSet_Kestrel_lblDensity", "Density:"},
    {"FormParaSet_Kestrel_msgAddressPart", "{0}: each part 0-255"},
    {"FormParaSet_Kestrel_msgCodepageRange", "code page {0} cannot be sent"},
    {"FormParaSet_Kestrel_msgBTNameQuote", "no quote in the name"},
    {"FormParaSet_Kestrel_msgBadKey", "bad key {0}"},
    {"FormParaSet_Kestrel_msgNoParams", "no params in {0}"},
};
std::string text(const std::string& key) {
    auto it = kTexts.find(key);
    return it == kTexts.end() ? std::string() : it->second;
}

// Parses a simulator setup string such as "kestrel;set.dpi=300", failing the test on a parse error
// and falling back to a default setup.
sim::PrinterSetup setup(const std::string& text) {
    std::string error;
    auto parsed = sim::PrinterSetup::parse(text, &error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? *parsed : sim::PrinterSetup{};
}

// Wires a form to an in-memory printer through a simulated transport on a manual clock. It keeps a
// copy of the printer's command journal so tests can check what was sent, and in what order.
struct Bench {
    explicit Bench(const std::string& printerSetup, std::string model, int flavour = 1, bool factory = false,
                   KeyValueFormVariant variant = KeyValueFormVariant::Kestrel)
        : printer(setup(printerSetup).profile) {
        // The setup text is parsed a second time here to take its fault plan; the first parse only
        // supplied the profile.
        printer.faults() = setup(printerSetup).faults;
        globals.PrtDefName = globals.PrtBasName = std::move(model);
        globals.ProtocolFlavour = flavour;
        globals.FactoryMode = factory;
        // Factory mode uses key access mode 0 and every other run uses 1. The same value goes to
        // the protocol below, and it shows as "@0" in keyGets.
        globals.KeyAccessMode = factory ? 0 : 1;
        // A comma-delimited model list, with commas at both ends so each name can be matched
        // whole.
        inputs.notHaveBt = ",Zarvo ZL-440D,";
        inputs.protocolList = "TSC,ZPL";
        inputs.speedItems = NumberItems(2, 6);
        kv.setKeyAccessMode(globals.KeyAccessMode);
        form.emplace(globals, inputs, text, variant);
        // The resolution is read at construction, so the tests that only load or save a file still
        // have dots per millimetre.
        form->ReadResolution(kv);
    }
    KestrelSettings::Outcome read() {
        status.clear();
        // Each status line the form reports during Read is collected into status, which is cleared
        // first so it holds this read only.
        return form->Read(kv, [this](const std::string& s) { status.push_back(s); });
    }
    // The journal from `from` on, key frames as "getkey 0x138/1".
    Strings journal(std::size_t from = 0) {
        Strings out;
        const auto log = printer.commandLog();
        for (std::size_t i = from; i < log.size(); ++i) out.push_back(log[i]);
        return out;
    }
    // Lists the names asked for by text command, in order, with the "getval " prefix stripped.
    Strings getvals() {
        Strings out;
        for (const auto& line : journal())
            if (line.starts_with("getval ")) out.push_back(line.substr(7));
        return out;
    }
    // Lists the key reads in the order sent, skipping key writes.
    Strings keyGets() {
        Strings out;
        for (const auto& f : printer.keyFrames()) {
            if (f.set) continue;
            char buffer[32];
            // Formats each read as hexadecimal key, byte count and access mode, so key 0x138 read
            // as one byte in mode 0 shows as "138/1@0".
            std::snprintf(buffer, sizeof buffer, "%X/%u@%u", f.key, f.size, f.accessMode);
            out.push_back(buffer);
        }
        return out;
    }
    KestrelSettings::Outcome set() {
        // Set records where the journal stood, so sent() returns only the traffic of this Set.
        mark = printer.commandLog().size();
        return form->Set(kv);
    }
    Strings sent() { return journal(mark); }
    const KestrelChoice& choice(const char* name) { return form->controls().choice(name); }
    std::string edit(const char* name) { return form->controls().value(name); }

    ManualClock clock;
    sim::SimulatedPrinter printer;
    test::SimTransport transport{printer, clock};
    KeyValueProtocol kv{transport, clock};
    AppGlobals globals;
    KestrelInputs inputs;
    std::optional<KestrelSettings> form;
    Strings status;
    // The journal length at the start of the last Set; 0 until set() runs.
    std::size_t mark = 0;
};

Strings messages(const KestrelSettings::Outcome& o) {
    Strings out;
    // Prefixes "i:" for information and "e:" for everything else, so a whole outcome compares as
    // one vector of strings.
    for (const auto& m : o.messages) out.push_back((m.kind == FormMessage::Kind::Info ? "i:" : "e:") + m.text);
    return out;
}

// Whether `want` occurs in `lines` in this order (other lines may come between).
::testing::AssertionResult inOrder(const Strings& lines, const Strings& want) {
    // Greedy subsequence match: at advances each time the next wanted line appears, so repeats and
    // extra lines in between are allowed.
    std::size_t at = 0;
    for (const auto& line : lines)
        if (at < want.size() && line == want[at]) ++at;
    if (at == want.size()) return ::testing::AssertionSuccess();
    std::string all;
    for (const auto& line : lines) all += "\n  " + line;
    // want[at] is the first wanted line never reached, which is why the message names it.
    return ::testing::AssertionFailure() << "missing '" << want[at] << "' in order; journal:" << all;
}

}  // namespace

// 1. The reading table in both flavours: the names and keys in order with
//    their skips, and what the controls show.
TEST(KestrelSettings, ReadsTheTableInOrderInBothFlavours) {
    {
        SCOPED_TRACE("flavour 1, Zarvo ZL-420T");
        Bench b("kestrel", models::kZL420T);
        const auto out = b.read();
        EXPECT_TRUE(out.ok);
        EXPECT_TRUE(out.messages.empty());
        EXPECT_EQ(out.status, "read done");
        // Flavour 1 reads everything by text command. A name asked for twice appears twice in this
        // list, and lines reached without a read are left out.
        EXPECT_EQ(b.getvals(), (Strings{"dpi",           "print_width",
                                        "print_height",  "demo_star_y",
                                        "demo_star_x",   "demo_star_x",
                                        "demo_star_y",   "ppl",
                                        "code_page",     "version",
                                        "bt_mac",        "bt_name",
                                        "bt_pwd",        "media_power_up",
                                        "sw_ribbon",     "reprint_after_error",
                                        "media_sensor",  "density",
                                        "tph_model",     "eth_dhcp",
                                        "eth_ip",        "eth_mask",
                                        "eth_gateway",   "eth_mac",
                                        "heat_adj",      "speed",
                                        "com_baud",      "com_wordlength",
                                        "com_stopbits",  "com_parity",
                                        "print_mode",    "tear_off",
                                        "sensor_select", "platenin_enter_pause"}));
        ASSERT_FALSE(b.status.empty());
        // Index 19 is the twentieth status line. "reading {0}" is filled with "Density:" minus its
        // colon.
        EXPECT_EQ(b.status[19], "reading Density") << "one status per parameter, caption without its colon";
        const std::map<std::string, std::string> edits = {
            {"txtZPrintWidth", "832"}, {"txtBTName", "Printer"}, {"txtBTPWD", "1234"}, {"txtBTMac6", "55"},
            {"txtIP1", "127"},         {"txtIP4", "50"},         {"txtMac6", "AA"},    {"txtTearOff", "10"},
            {"Edit1", "16"},           {"Edit2", "-8"}};
        for (const auto& [name, value] : edits) EXPECT_EQ(b.edit(name.c_str()), value) << name;
        const std::map<std::string, std::string> combos = {
            {"cmbProtocol", "TSC"}, {"cmbCodepage", "LatinI(1252)"}, {"cmbDensity", "8"},   {"cmbHeatAdj", "5"},
            {"cmbPrintSpeed", "4"}, {"cmbBaudrate", "115200"},       {"cmbParity", "NONE"}, {"cmbDataBits", "8"}};
        for (const auto& [name, value] : combos) EXPECT_EQ(b.choice(name.c_str()).text(), value) << name;
        const std::map<std::string, int> indexes = {{"cmbDHCP", 1},
                                                    {"cmbHeadType", 1},
                                                    {"gpbAutoPosition", 1},
                                                    {"gpbPrintType", 0},
                                                    {"gpbReprintWhenError", 1},
                                                    {"cmbJudgePaperMode", 0},
                                                    {"RadioGroup1", 1},
                                                    {"g5", 1},
                                                    {"cmbPrintMode", 0}};
        for (const auto& [name, index] : indexes) EXPECT_EQ(b.choice(name.c_str()).index, index) << name;
        EXPECT_EQ(b.form->lidName(), "platenin_enter_pause");
    }
    {
        SCOPED_TRACE("flavour 2, Zarvo ZL-425K, factory mode");
        Bench b("kestrel-flavour2", models::kZL425K, 2, true);
        EXPECT_TRUE(b.read().ok);
        // Flavour 2 reads only by key, so no getval is sent at all.
        EXPECT_TRUE(b.getvals().empty());
        // Factory mode set access mode 0, hence "@0" on every read. The sizes vary per key, from 1
        // to 12 bytes.
        EXPECT_EQ(b.keyGets(), (Strings{"FD/1@0", "138/1@0", "142/1@0", "6B/6@0",  "68/12@0", "69/6@0",  "6A/1@0",
                                        "D1/1@0", "139/1@0", "EC/1@0",  "CE/1@0",  "CB/1@0",  "64/1@0",  "65/4@0",
                                        "66/4@0", "67/4@0",  "CA/1@0",  "100/1@0", "D0/2@0",  "1B2/1@0", "F1/1@0"}));
        EXPECT_EQ(b.choice("cmbProtocol").text(), "TSC") << "key 0x138 value 4 is tspl, the TSC item";
        EXPECT_EQ(b.choice("cmbCodepage").text(), "16 : CP857 : CP_CP857");
        EXPECT_EQ(b.edit("txtBTName"), "Printer");
        EXPECT_EQ(b.edit("txtBTMac2"), "11");
        EXPECT_EQ(b.edit("txtIP4"), "51");
        EXPECT_EQ(b.edit("txtTearOff"), "-12") << "signed 16 bits";
        EXPECT_EQ(b.choice("RadioGroup1").index, 2) << "value 1 is the third sensor item";
        EXPECT_EQ(b.choice("cmbDensity").items.size(), 16u) << "TSPL: density 0-15";
        // The heat-adjustment list here starts at "50", so the items differ by flavour or model.
        EXPECT_EQ(b.choice("cmbHeatAdj").items.front(), "50");
    }
    {
        SCOPED_TRACE("the reduced form reads its own names, the lid by the version");
        // The version "1.00.5" makes LidNameOf pick "platenin_locat", which is the lid name in the
        // expected list below.
        Bench b("plover;set.version=1.00.5", models::kZL620P, 1, false, KeyValueFormVariant::Plover);
        b.read();
        EXPECT_EQ(b.getvals(),
                  (Strings{"dpi", "version", "ppl", "bt_name", "bt_pwd", "bt_mac", "media_power_up", "sw_ribbon",
                           "reprint_after_error", "media_sensor", "density", "code_page", "heat_adj", "speed",
                           "sensor_select", "platenin_locat", "print_mode", "tear_off"}));
    }
}

// 2. The writing table: each row a control value and the traffic it makes.
TEST(KestrelSettings, WritesEveryRowInOrderWithItsBytes) {
    struct Case {
        int n;
        const char* printer;
        const char* model;
        int flavour;
        bool factory;
        std::function<void(KestrelControls&)> change;
        // Only these lines are checked, in this order, with inOrder; any other traffic may appear
        // between them.
        Strings want;  // journal lines in this order
    } cases[] = {
        {1,
         "kestrel",
         models::kZL420T,
         1,
         false,
         [](KestrelControls&) {},
         {"setval ppl=tsc",
          "setval bt_name=Printer",
          "setval bt_pwd=1234",
          "setval media_power_up=calibation",
          "setval sw_ribbon=off",
          "setval reprint_after_error=on",
          "setval code_page=1252",
          "setval media_sensor=gap",
          "setval density=8",
          "setval tph_model=kyocera",
          "do demo_logic_area",
          "setval eth_dhcp=off",
          "setval eth_ip=127.0.0.50.",
          "setval eth_mask=255.0.0.0.",
          "setval eth_gateway=127.0.0.1.",
          "setval heat_adj=5",
          "setval speed=4",
          "setval com_baud=115200",
          "setval com_wordlength=8",
          "setval com_stopbits=1",
          "setval com_parity=none",
          "setval sensor_select=transmissive",
          "setval platenin_enter_pause=on",
          "setval print_mode=tear",
          "setval tear_off=10",
          "do save_param",
          "do reset_printer"}},
        {2,
         "kestrel",
         models::kZL420T,
         1,
         false,
         [](KestrelControls& c) {
             for (auto [part, v] : {std::pair{"1", "192"}, {"2", "168"}, {"3", "1"}, {"4", "20"}})
                 c.setText("txtIP"s + part, v);
             // The same change blanks one subnet part, which is why the wanted lines skip
             // eth_mask.
             c.setText("txtSubnet2", "");  // a blank part: the mask is not sent
         },
         {"setval eth_ip=192.168.1.20.", "setval eth_gateway=127.0.0.1.", "do save_param"}},
        {3, "kestrel;set.ppl=tspl", models::kZL420T, 1, false, [](KestrelControls&) {}, {"setval ppl=tsc"}},
        {4,
         "kestrel-flavour2",
         models::kZL425K,
         2,
         true,
         [](KestrelControls&) {},
         {"do unlock_para",           "setkey 312=[04]",          "setkey 104=[50 72 69 6E 74 65 72 00 00 00 00 00]",
          "setkey 105=[31 32 33 34]", "setkey 106=[01]",          "setkey 209=[01]",
          "setkey 313=[00]",          "setkey 236=[01]",          "setkey 322=[10]",
          "setkey 206=[02]",          "setkey 203=[08]",          "setkey 100=[00]",
          "setkey 101=[7F 00 00 33]", "setkey 102=[FF 00 00 00]", "setkey 103=[7F 00 00 01]",
          "setkey 202=[04]",          "setkey 434=[01]",          "setkey 241=[01]",
          "setkey 256=[02]",          "setkey 208=[F4 FF]",       "do save_param_zone",
          "do reset_printer"}},
        {5,
         "kestrel-dpl",
         models::kZL440D,
         1,
         false,
         [](KestrelControls& c) { c.setText("txtTearOff", "30"); },
         {"setval ppl=dpl", "do demo_logic_area", "dpl-tear-off 02 KcPJ+30", "do save_param"}},
        {6,
         "kestrel-dpl;set.control_codes=alternate",
         models::kZL440D,
         1,
         false,
         [](KestrelControls& c) { c.setText("txtTearOff", "-15"); },
         {"dpl-tear-off 7E KcPJ-15"}},
        {7,
         "kestrel-dpl;set.dpi=300",
         models::kZL440D,
         1,
         false,
         [](KestrelControls& c) { c.setText("txtZPrintWidth", "50"); },
         {"setval print_width=590", "do demo_logic_area"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(c.n));
        Bench b(c.printer, c.model, c.flavour, c.factory);
        b.read();
        c.change(b.form->controls());
        const auto out = b.set();
        EXPECT_TRUE(out.ok) << (messages(out).empty() ? "" : messages(out)[0]);
        EXPECT_TRUE(out.close);
        EXPECT_TRUE(out.messages.empty()) << "a good Set shows nothing";
        EXPECT_TRUE(inOrder(b.sent(), c.want));
    }
    Bench dpl("kestrel-dpl", models::kZL440D);
    dpl.read();
    dpl.form->controls().setText("txtTearOff", "30");
    dpl.set();
    // Only the raw line is checked here; it is sent next to the setval commands, not as one of
    // them.
    EXPECT_NE(dpl.printer.received().find("\x02KcPJ+30\r\n"), std::string::npos) << "the raw line, byte for byte";
    EXPECT_EQ(dpl.printer.setting("tear_off"), "30");
    // The tear-off range text is given in dots.
    EXPECT_EQ(dpl.form->tearOffRangeText(), "(-240~240)dots");
}

// 3. Millimetres and dots at the three resolutions; the Bluetooth name and
//    lid name rules.
TEST(KestrelSettings, ConversionsAndNameRules) {
    struct Conversion {
        int n;
        const char* dpi;
        long long mm, dots, back;
    } conversions[] = {{1, "203", 50, 400, 50}, {2, "300", 50, 590, 50},    {3, "600", 50, 1180, 50},
                       {4, "203", 15, 120, 15}, {5, "300", -15, -177, -15}, {6, "203", 0, 0, 0}};
    for (const auto& c : conversions) {
        // 203 dpi is taken as 8 dots per mm, so 50 mm gives 400. At 300 dpi, 50 mm gives 590 and
        // -15 mm gives -177; at 600 dpi, 50 mm gives 1180.
        EXPECT_EQ(MmToDots(c.mm, c.dpi), c.dots) << "row " << c.n;
        EXPECT_EQ(DotsToMm(c.dots, c.dpi), c.back) << "row " << c.n;
    }
    // 15 / 8 = 1.875, and the result is 1.
    EXPECT_EQ(DotsToMm(15, "203"), 1) << "the remainder is dropped at 8 dots per mm";
    EXPECT_EQ(DotsToMm(65, "300"), 6) << "5.5 rounds to even";
    // 5 × 11.8 = 59 at 300 dpi, the same rate as 50 mm giving 590.
    EXPECT_EQ(MmToDots(5, "300"), 59);
    struct Name {
        const char* read;
        const char* shown;
    } names[] = {{"Printer-1A2B", "Printer"}, {"Printer01", "Printer01"}, {"A-1234", "A"}, {"-1234", "-1234"}};
    // The last "-" and what follows are hidden only when text stands before the dash, so "-1234"
    // is shown unchanged.
    for (const auto& n : names) EXPECT_EQ(ShownBluetoothName(n.read), n.shown) << n.read;
    EXPECT_EQ(LidNameOf("1.00.5"), "platenin_locat");
    EXPECT_EQ(LidNameOf("1.01"), "platenin_enter_pause");
}

// 4. Refused before anything is sent: a password of the wrong length, an
//    address part outside 0-255, a quote in a text-command Bluetooth name, a
//    flavour-2 code page above 255.
TEST(KestrelSettings, RefusesBadInputBeforeSending) {
    struct Case {
        int n;
        const char* printer;
        const char* model;
        int flavour;
        std::function<void(KestrelSettings&)> change;
        const char* message;
    } cases[] = {
        {1, "kestrel", models::kZL420T, 1, [](KestrelSettings& f) { f.controls().setText("txtBTPWD", "12"); },
         "e:password length"},
        {2, "kestrel", models::kZL420T, 1, [](KestrelSettings& f) { f.controls().setText("txtIP1", "300"); },
         "e:IP address: each part 0-255"},
        {3, "kestrel-flavour2", models::kZL425K, 2,
         [](KestrelSettings& f) { f.controls().setText("txtGateway3", "-1"); }, nullptr},
        {4, "kestrel", models::kZL420T, 1, [](KestrelSettings& f) { f.controls().setText("txtBTName", "a\"b"); },
         "e:no quote in the name"},
        {5, "kestrel-flavour2", models::kZL425K, 2,
         [](KestrelSettings& f) {  // key 0x142 carries one byte
             KestrelChoice& cp = f.controls().choice("cmbCodepage");
             // Selects the line whose value is 4996, which does not fit in a byte.
             for (std::size_t i = 0; i < cp.items.size(); ++i)
                 if (cp.items[i].starts_with("4996 ")) cp.index = static_cast<int>(i);
         },
         "e:code page 4996 : STAR_NORMAL : CP_STAR_NORMAL cannot be sent"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(c.n));
        Bench b(c.printer, c.model, c.flavour);
        b.read();
        c.change(*b.form);
        // The byte count before Set is the baseline; Set must add nothing to it.
        const std::size_t bytes = b.printer.received().size();
        const auto out = b.set();
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.close) << "the form stays open";
        ASSERT_EQ(out.messages.size(), 1u);
        if (c.message) {
            EXPECT_EQ(messages(out)[0], c.message);
        }
        EXPECT_EQ(b.printer.received().size(), bytes) << "nothing sent";
    }
}

// 5. A printer gone in the middle of Set: no save, no reset, the failure
//    with the last result; the form closes.
TEST(KestrelSettings, AFailedWriteStopsBeforeSaveAndReset) {
    for (int flavour : {1, 2}) {
        SCOPED_TRACE(flavour);
        Bench b(flavour == 1 ? "kestrel" : "kestrel-flavour2", flavour == 1 ? models::kZL420T : models::kZL425K,
                flavour);
        b.read();
        // Writes from six past the current count on fail with -17, so Set breaks off partway
        // through its writes.
        b.transport.failAllWritesFrom = b.transport.writes + 6;
        b.transport.writeError = -17;
        b.transport.lastResult = -17;
        const auto out = b.set();
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.close);
        // The message is the "_Err_ParaSet" text followed by ":" and the transport's last result.
        EXPECT_EQ(messages(out), Strings{"e:set failed:-17"});
        for (const auto& line : b.sent()) {
            EXPECT_NE(line, "do save_param");
            EXPECT_NE(line, "do save_param_zone");
            EXPECT_NE(line, "do reset_printer");
        }
        // After the failure the transport is closed and released, which is its last call.
        EXPECT_EQ(b.transport.calls.back(), "CloseAndRelease");
    }
}

// 6. Garbled and stale answers leave the controls as they were.
TEST(KestrelSettings, GarbledAnswersChangeNothing) {
    // Each set. value is malformed: a non-numeric dpi, an address with three parts, a short MAC, a
    // part above 255, and a density with no item.
    Bench b("kestrel;set.dpi=abc;set.eth_ip=1.2.3;set.bt_mac=00:11;set.eth_mask=1.2.3.999;set.density=99",
            models::kZL420T);
    // An unusable dpi falls back to "203".
    EXPECT_EQ(b.form->resolution(), "203");
    // The queued reply arrives before any question, and Read must drain it.
    b.printer.queueReply("stale bytes");
    b.read();
    EXPECT_EQ(b.edit("txtIP1"), "");
    EXPECT_EQ(b.edit("txtSubnet1"), "");
    EXPECT_EQ(b.edit("txtBTMac1"), "");
    EXPECT_EQ(b.choice("cmbDensity").text(), "7") << "a value without item keeps the design default";
    EXPECT_EQ(b.edit("txtBTName"), "Printer") << "the stale bytes were drained, not taken for an answer";
    EXPECT_EQ(b.choice("cmbProtocol").text(), "TSC");
}

// 7. Save then load: the golden "params" section; a file whose ZPL protocol
//    picks the density list loads its index; a malformed file changes no
//    control and names the key.
TEST(KestrelSettings, SettingsFileRoundTripAndRefusals) {
    // Files go under the test environment's root, so each run writes into its own directory.
    test::TestEnv env(false);
    const std::filesystem::path dir = env.root();
    Bench b("kestrel-dpl", models::kZL440D);
    b.read();
    b.form->controls().choice("cmbProtocol").index = 1;  // ZPL
    // The protocol change is applied first, so the density list becomes the ZPL one and index 22
    // exists.
    b.form->cmbProtocolChange();
    b.form->controls().choice("cmbDensity").index = 22;
    b.form->controls().setText("txtIP1", "10");
    // Given a path with no extension, Save writes "printer.ini".
    const auto saved = b.form->Save(dir / "printer");
    EXPECT_EQ(messages(saved), Strings{"i:saved"});
    const auto content = readWholeFile(dir / "printer.ini");
    ASSERT_TRUE(content);
    // The golden file uses CRLF line ends, one "[params]" section, and combo boxes stored as
    // indexes.
    const std::string golden =
        "[params]\r\ngpbReprintWhenError=1\r\ng5=1\r\ngpbPrintType=0\r\ngpbAutoPosition=1\r\nRadioGroup1=1\r\n"
        "txtTearOff=30\r\ncmbPrintMode=0\r\ncmbJudgePaperMode=0\r\ncmbDensity=22\r\ncmbHeatAdj=11\r\n"
        "cmbPrintSpeed=2\r\ncmbProtocol=1\r\ntxtZPrintWidth=832\r\ntxtZPrintHeight=1600\r\ntxtDRowOffset=-8\r\n"
        "txtDColumnOffset=16\r\ncmbRotation=0\r\ncmbCodepage=0\r\ncmbDHCP=1\r\ntxtIP1=10\r\ntxtIP2=0\r\n"
        "txtIP3=0\r\ntxtIP4=50\r\ntxtSubnet1=255\r\ntxtSubnet2=0\r\ntxtSubnet3=0\r\ntxtSubnet4=0\r\n"
        "txtGateway1=127\r\ntxtGateway2=0\r\ntxtGateway3=0\r\ntxtGateway4=1\r\ncmbBaudrate=4\r\n"
        "cmbDataBits=1\r\ncmbStopBits=0\r\ncmbParity=0\r\ntxtBTName=\r\ntxtBTPWD=\r\ncmbReleasePaper=0\r\n";
    EXPECT_EQ(*content, golden);
    // The saved file is readable and writable by its owner only.
    EXPECT_EQ(std::filesystem::status(dir / "printer.ini").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    Bench fresh("kestrel-dpl", models::kZL440D);
    // A fresh form has the 16-item density list, so index 22 loads only if the protocol from the
    // file is applied first.
    EXPECT_EQ(fresh.choice("cmbDensity").items.size(), 16u);
    EXPECT_TRUE(fresh.form->Load(dir / "printer.ini").ok);
    EXPECT_EQ(fresh.choice("cmbProtocol").text(), "ZPL");
    EXPECT_EQ(fresh.choice("cmbDensity").text(), "22") << "the ZPL density list was chosen first";
    EXPECT_EQ(fresh.edit("txtIP1"), "10");

    struct Bad {
        int n;
        std::string from, to;
        const char* message;
    } bads[] = {{1, "cmbDHCP=1", "cmbDHCP=x", "e:bad key cmbDHCP"},
                {2, "cmbBaudrate=4", "cmbBaudrate=9", "e:bad key cmbBaudrate"},
                {3, "txtTearOff=30", "txtTearOff=abc", "e:bad key txtTearOff"},
                {4, "cmbReleasePaper=0\r\n", "", "e:bad key cmbReleasePaper"},
                {5, "[params]", "[other]", "e:no params in bad.ini"}};
    for (const auto& bad : bads) {
        SCOPED_TRACE("bad file " + std::to_string(bad.n));
        std::string broken = golden;
        // Each bad file is the golden one with a single key corrupted, removed, or given a
        // different section.
        broken.replace(broken.find(bad.from), bad.from.size(), bad.to);
        std::ofstream(dir / "bad.ini", std::ios::binary) << broken;
        Bench c("kestrel-dpl", models::kZL440D);
        // A tear-off unlike the file's makes any partial load visible in the texts compared below.
        c.form->controls().setText("txtTearOff", "5");
        const KestrelControls before = c.form->controls();
        const auto out = c.form->Load(dir / "bad.ini");
        EXPECT_EQ(messages(out), Strings{bad.message});
        // A refused file leaves both the edit texts and the protocol choice exactly as they were.
        EXPECT_EQ(c.form->controls().texts, before.texts);
        EXPECT_EQ(c.choice("cmbProtocol").index, before.choice("cmbProtocol").index);
    }
    Bench c("kestrel-dpl", models::kZL440D);
    // A file name containing a blank is refused with a message.
    EXPECT_EQ(messages(c.form->Save(dir / "with blank.ini")), Strings{"e:plain file name"});
    std::ofstream(dir / "shared.ini", std::ios::binary) << "[mine]\r\nkeep=1\r\n";
    EXPECT_TRUE(c.form->Save(dir / "shared.ini").ok);
    // Save rewrites only its own section, so the foreign "[mine]" section stays at the top.
    EXPECT_TRUE(readWholeFile(dir / "shared.ini")->starts_with("[mine]\r\nkeep=1\r\n")) << "other sections kept";
    // Loading a good file reports no message at all.
    EXPECT_EQ(messages(c.form->Load(dir / "printer.ini")).size(), 0u);
}

}  // namespace zarvo

namespace zarvo {

// 8. The family's text-command printer: choosing EPL switches to the EPL
//    code pages and density 0-15 and reads the print direction again.
TEST(KestrelSettings, ChoosingEplReadsThePrintDirectionAgain) {
    Bench b("kestrel;set.direction=2", models::kZL460E);
    b.read();
    // The rotation control is hidden until the protocol is EPL.
    EXPECT_FALSE(b.form->rotationShown());
    KestrelChoice& protocol = b.form->controls().choice("cmbProtocol");
    // This model's protocol list has four items, with EPL at index 2.
    EXPECT_EQ(protocol.items, (Strings{"TSC", "ZPL", "EPL", "AUTO"}));
    protocol.index = 2;
    b.form->cmbProtocolChange();
    // After switching to EPL, density shows "7" and the code pages come from the 29-item EPL list.
    EXPECT_EQ(b.choice("cmbDensity").text(), "7");
    EXPECT_EQ(b.choice("cmbCodepage").items.size(), 29u) << "the EPL list";
    const std::size_t before = b.printer.commandLog().size();
    // ReadDirection sends only the direction query, and the setup's direction shows as "180".
    EXPECT_TRUE(b.form->ReadDirection(b.kv));
    EXPECT_EQ(b.journal(before), Strings{"getval direction"});
    EXPECT_EQ(b.choice("cmbRotation").text(), "180");
}

}  // namespace zarvo
