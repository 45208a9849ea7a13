// The parameter button: which form a model gets, the printer step before it
// against in-process printers, and the shipped data reaching every form.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelLists.h"
#include "catalogue/ModelNames.h"
#include "core/TextFiles.h"
#include "parameters/BlockLayouts.h"
#include "parameters/ParameterDispatch.h"
#include "printers/MainWindowLogic.h"
#include "sim/BlockFamilies.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;
namespace m = zarvo::models;
using K = ParameterFormKind;
using F = ParameterForm;

namespace {

// Used both as the key under which the simulated printer is attached and as the port in the
// one-line printer list, so the failOpen calls below hit the same printer the click opens.
constexpr const char* kPort = "NET,127.0.0.1:9100";
constexpr const char* kModel = "Zarvo ZX-1";  // a name no shipped list knows

// The facts of one click; the printer exchanges are recorded.
struct Facts {
    // Handed to the dispatcher by pointer in choose; the facts built there only borrow it, so it
    // must stay alive for the whole call.
    ParameterCatalogueLists lists;
    // Canned answers: usb is what the USB identification callback returns and answers is what
    // every version query returns.
    std::string usb;
    bool answers = false;
    // Records of the exchanges: each version string the dispatcher asks about, in order, and how
    // many times the USB identification was read.
    std::vector<std::string> versionsAsked;
    int usbAsked = 0;

    // Fills one ParameterDispatchFacts from the two names, this object's lists and two callbacks
    // that capture this, then returns ChooseParameterForm's choice; a test can then tell from
    // versionsAsked and usbAsked which printer steps that choice needed.
    ParameterFormChoice choose(const std::string& def, const std::string& bas) {
        ParameterDispatchFacts facts;
        facts.defName = def;
        facts.basName = bas;
        facts.catalogue = &lists;
        // Counts each read, so a rule that asks twice or a rule that should not ask at all shows
        // up in usbAsked.
        facts.usbIdentification = [this] {
            ++usbAsked;
            return usb;
        };
        // The version string is copied out of the string_view before it is stored, because the
        // view may not outlive the call.
        facts.answersVersionQuery = [this](std::string_view v) {
            versionsAsked.emplace_back(v);
            return answers;
        };
        return ChooseParameterForm(facts);
    }
};

}  // namespace

// Each row lists kModel under one or more catalogue keys; where two keys list it, the expected
// form shows which rule comes first.
TEST(ParameterDispatch, RulesInOrder) {
    // With the filler prefix this makes lists like ",Zarvo ZX-9,Zarvo ZX-1,", so the model sits
    // between commas as a whole entry.
    const std::string listed = std::string(",") + kModel + ",";
    struct Row {
        int n;
        const char* name;
        std::vector<const char*> keys;  // catalogue keys that list kModel
        std::string model;              // PrtBasName (PrtDefName too, unless `def`)
        std::string def;
        std::string usb;
        bool answers;
        K kind;
        F form;
        const char* versionAsked;  // "" when the version query must not be sent
    } rows[] = {
        {1,
         "no-network Whimbrel",
         {"Whimbrel_NoNetParameterSetting", "Ibis_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::AvocetBittern,
         F::Avocet_Bittern,
         ""},
        {2, "Ibis without USB printer", {"Ibis_ParameterSetting"}, kModel, "", "", false, K::Ibis, F::Ibis, ""},
        {3,
         "Ibis, second hardware family",
         {"Ibis_ParameterSetting"},
         kModel,
         "",
         "VID_F5A8&PID_3102",
         false,
         K::Egret,
         F::Egret,
         ""},
        {4,
         "Ibis, other USB printer",
         {"Ibis_ParameterSetting"},
         kModel,
         "",
         "VID_F5A8&PID_4101",
         false,
         K::Ibis,
         F::Ibis,
         ""},
        {5,
         "Egret before Tanager",
         {"Tanager_ParameterSetting", "Egret_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Egret,
         F::Egret,
         ""},
        {6, "Bluetooth front list", {}, m::kZM240, "", "", false, K::Egret, F::Egret, ""},
        {7, "second Egret list", {}, m::kZM230, "", "", false, K::Egret, F::Egret, ""},
        {8,
         "Tanager",
         {"Tanager_ParameterSetting", "Oriole_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Tanager,
         F::Tanager,
         ""},
        {9,
         "Oriole",
         {"Oriole_ParameterSetting", "Puffin_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Oriole,
         F::Oriole,
         ""},
        {10,
         "Puffin",
         {"Puffin_ParameterSetting", "Shrike_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Puffin,
         F::Puffin,
         ""},
        {11,
         "Shrike before Dunlin",
         {"Shrike_ParameterSetting", "Dunlin_ParameterSetting"},
         kModel,
         "",
         "",
         true,
         K::Shrike,
         F::Shrike,
         ""},
        {12,
         "Merlin",
         {"Merlin_ParameterSetting", "Warbler_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Merlin,
         F::Merlin,
         ""},
        {13, "Merlin three-model list", {}, m::kZM281, "", "", false, K::Merlin, F::Merlin, ""},
        {14, "Merlin one-model list", {}, m::kZM285, "", "", false, K::Merlin, F::Merlin, ""},
        {15,
         "Warbler",
         {"Warbler_ParameterSetting", "Plover_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Warbler,
         F::Warbler,
         ""},
        {16,
         "Plover",
         {"Plover_ParameterSetting", "Vireo_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Plover,
         F::Plover,
         ""},
        {17, "Vireo one-model list", {}, m::kZL203S, "", "", false, K::Vireo, F::Vireo, ""},
        {18,
         "Siskin answering",
         {"Siskin_ParameterSetting", "Curlew_ParameterSetting"},
         kModel,
         "",
         "",
         true,
         K::Siskin,
         F::Siskin,
         "1.0.0"},
        {19,
         "Siskin silent",
         {"Siskin_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Siskin,
         F::Siskin_Seagull,
         "1.0.0"},
        {20,
         "Curlew listed",
         {"Curlew_ParameterSetting", "Godwit_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Curlew,
         F::Curlew,
         ""},
        {21, "Nuthatch", {"Nuthatch_ParameterSetting"}, kModel, "", "", false, K::Curlew, F::Curlew, ""},
        {22,
         "Godwit",
         {"Godwit_ParameterSetting", "Thrush_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Godwit,
         F::Godwit,
         ""},
        {23,
         "Thrush",
         {"Thrush_ParameterSetting", "Whimbrel_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Thrush,
         F::Thrush,
         ""},
        {24, "Whimbrel answering", {"Whimbrel_ParameterSetting"}, kModel, "", "", true, K::Avocet, F::Avocet, "1.03.0"},
        {25,
         "Whimbrel silent",
         {"Whimbrel_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Avocet,
         F::Avocet_Seagull,
         "1.03.0"},
        {26,
         "Linnet list before Dunlin",
         {"Dunlin_ParameterSetting"},
         m::kZM418,
         "",
         "",
         false,
         K::Linnet,
         F::Linnet,
         ""},
        {27,
         "Dunlin answering",
         {"Dunlin_ParameterSetting", "Kestrel_ParameterSetting"},
         kModel,
         "",
         "",
         true,
         K::Dunlin,
         F::Dunlin,
         "1.0.0"},
        {28,
         "Dunlin silent",
         {"Dunlin_ParameterSetting"},
         kModel,
         "",
         "",
         false,
         K::Dunlin,
         F::Dunlin_Seagull,
         "1.0.0"},
        {29, "Kestrel", {"Kestrel_ParameterSetting"}, kModel, "", "", false, K::Kestrel, F::Kestrel, ""},
        {30, "two-model Kestrel list by PrtDefName", {}, kModel, m::kZL425K, "", false, K::Kestrel, F::Kestrel, ""},
        {31, "two-model list tests PrtDefName only", {}, m::kZL425K, kModel, "", false, K::Unlisted, F::Curlew, ""},
        {32, "unlisted", {}, kModel, "", "VID_F5A8&PID_3102", true, K::Unlisted, F::Curlew, ""},
    };
    // Every row starts from a fresh Facts, so records from one row never carry into the next.
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.n) + " (" + r.name + ")");
        Facts f;
        // Every catalogue key first gets a list holding only the filler model, so no list is empty
        // and none holds kModel; then only the row's own keys gain kModel. In row 2, for example,
        // only Ibis_ParameterSetting reads ",Zarvo ZX-9,Zarvo ZX-1,".
        for (const std::string& key : ParameterCatalogueLists::Keys()) f.lists.set(key, ",Zarvo ZX-9,");
        for (const char* key : r.keys) f.lists.set(key, ",Zarvo ZX-9" + listed);
        f.usb = r.usb;
        f.answers = r.answers;
        // An empty def makes PrtDefName equal the model. Rows 30 and 31 swap the two names, which
        // shows that the two-model Kestrel list is matched against PrtDefName only.
        const ParameterFormChoice c = f.choose(r.def.empty() ? r.model : r.def, r.model);
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(ParameterFormName(c.form), std::string(ParameterFormName(r.form)));
        // A row with an empty versionAsked expects no version query at all; any other row expects
        // exactly one, with that version string.
        EXPECT_EQ(f.versionsAsked, std::string(r.versionAsked).empty() ? std::vector<std::string>{}
                                                                       : std::vector<std::string>{r.versionAsked});
        // Rows 2 to 4 are the Ibis rule. Row 32 also supplies a USB string, but no rule reads it
        // there, so the count must stay 0.
        const bool ibisRule = r.n >= 2 && r.n <= 4;
        EXPECT_EQ(f.usbAsked, ibisRule ? 1 : 0) << "the USB identification is read only for the Ibis rule";
        // Rows with no keys, and Linnet choices, are decided by built-in model lists; in row 26
        // that list wins over the Dunlin listing. Their debug text is then not the catalogue line,
        // so they are left out of this check.
        if (!r.keys.empty() && r.kind != K::Linnet) {
            EXPECT_EQ(c.debugText, ",Zarvo ZX-9" + listed) << "the list that chose the form";
        }
    }
}

// Checks the text and log line for two cases: a model found in no list, and a Linnet model found
// through its built-in list.
TEST(ParameterDispatch, DebugTextAndLogLine) {
    Facts f;
    // These lists were never set, so nothing in the catalogue can match and the choice falls
    // through to the unlisted case.
    const ParameterFormChoice other = f.choose(kModel, kModel);
    EXPECT_EQ(other.debugText, "Other Prt...(Zarvo ZX-1)");
    EXPECT_EQ(ParameterFormLogLine(other), "ParameterFormKind:20,T_frmParaSet_Curlew");
    // The same empty lists still give Linnet, because the built-in model list needs no catalogue
    // entry.
    const ParameterFormChoice linnet = f.choose(m::kZM418, m::kZM418);
    EXPECT_EQ(linnet.debugText, lists::kLinnetList);
    EXPECT_EQ(ParameterFormLogLine(linnet), "ParameterFormKind:17,T_frmParaSet_Linnet");
}

// ---- the printer step, against in-process printers -----------------------------

namespace {

// The main window's logic with one printer of a setup text (a simulator
// family profile and its keys) behind the selected entry; every form is
// registered and records its showing.
struct Bench {
    // Members are initialized in declaration order, so printer already exists when window is built
    // with the setup callback that assigns it. The ctx and runner references point into window, so
    // they must follow it. A setup that fails to parse is recorded as a test failure and replaced
    // by an empty setup, and the test goes on. The model defaults to the profile's own name.
    Bench(AppFixture& f, const std::string& setup, std::string model = "")
        : window(f, {"p"},
                 [&](AppContext&) {
                     std::string error;
                     auto parsed = sim::PrinterSetup::parse(setup, &error);
                     EXPECT_TRUE(parsed) << setup << ": " << error;
                     if (!parsed) parsed = sim::PrinterSetup{};
                     if (model.empty()) model = parsed->profile.model;
                     printer = f.printers->attach(kPort, std::make_shared<sim::SimulatedPrinter>(parsed->profile));
                     f.env.write("files/PrinterList.txt", model + "|NET|" + kPort + "||\r\n");
                 }),
          ctx(window.ctx),
          runner(window.logic.functions()) {
        // Each form is registered with a handler that only records the form's name, so a test sees
        // which form a click reached and how many times.
        for (F form : AllParameterForms())
            forms.add(form, [this](const ParameterFormChoice& c) { shown.push_back(ParameterFormName(c.form)); });
    }
    // The raw bytes the simulated printer has received so far, across all opens of the port.
    std::string received() { return printer->traffic().received(); }
    // Treats the port as open when a zero-length write on the printer channel returns 0.
    bool portOpen() { return ctx.printerChannel.ChannelWrite(std::string_view("")) == 0; }
    // Reads the current log file whole, so tests can search it for the form-kind line the click
    // writes.
    std::string log() {
        std::ifstream in(ctx.log.currentFile());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::shared_ptr<sim::SimulatedPrinter> printer;
    test::StartedMainWindow window;
    AppContext& ctx;
    FunctionRunner& runner;
    ParameterFormRegistry forms;
    std::vector<std::string> shown;
};

// Creates both markers; with them the click shows its debug boxes and goes on after a port that
// fails to open.
void debugMode(AppFixture& f) {
    f.env.createDeveloperMarker();
    f.env.createDebugConfirmationMarker();
}

// The form a family's printer should get: its own, the "_Seagull" one when
// it keeps quiet on the version query.
std::string ownForm(const std::string& setup) {
    // The family is the setup text up to the first comma, or all of it when there is none. The
    // first letter, and each letter after '_', is then upper-cased: "siskin,version=none" becomes
    // "Siskin" and then "Siskin_Seagull", and "linnet" becomes "Linnet".
    std::string family = setup.substr(0, setup.find(','));
    for (std::size_t i = 0; i < family.size(); ++i)
        if (i == 0 || family[i - 1] == '_') family[i] = static_cast<char>(std::toupper(family[i]));
    if (setup.ends_with(",version=none")) family += "_Seagull";
    return family;
}

}  // namespace

// Each setup runs in its own AppFixture and Bench. The set of shown names must then be as large as
// the list of setups, so no two setups may reach the same form.
TEST(ParameterDispatchRun, EachFamilyProfileGetsItsOwnForm) {
    std::vector<std::string> setups;
    for (std::string_view name : sim::BlockFamilyProfileNames()) setups.emplace_back(name);
    for (const char* quiet : {"siskin,version=none", "dunlin,version=none", "avocet,version=none"})
        setups.emplace_back(quiet);
    setups.emplace_back("linnet");  // the key-number family
    std::set<std::string> forms;
    for (const std::string& setup : setups) {
        SCOPED_TRACE(setup);
        AppFixture f;
        Bench b(f, setup);
        b.runner.btnParameterSettingClick(b.forms);
        ASSERT_EQ(b.shown.size(), 1u);
        EXPECT_EQ(b.shown[0], ownForm(setup));
        // The Linnet family works by key numbers, not block layouts, so only the other families
        // must have a block form layout.
        if (setup != "linnet") {
            EXPECT_NE(FindBlockFormLayout(b.shown[0]), nullptr) << "a block form";
        }
        EXPECT_FALSE(b.portOpen()) << "the port is closed after the form";
        EXPECT_TRUE(f.ui.boxes.empty()) << f.ui.boxes.front().text;
        forms.insert(b.shown[0]);
    }
    EXPECT_EQ(forms.size(), setups.size()) << "no two families share a form";
}

// Follows the click through success, a failed open with and without debug mode, a step run alone
// and a kind with no registered form, checking at the end of each path that the port is closed.
TEST(ParameterDispatchRun, TrafficBoxesLogAndThePortOnEveryPath) {
    // A Siskin printer: fixed language, no flavour query, so the version
    // query is all it hears; the form runs with the port open.
    {
        AppFixture f;
        Bench b(f, "siskin");
        debugMode(f);
        b.runner.btnParameterSettingClick(b.forms);
        // Anything else sent before the form, such as a flavour query, would show up in this
        // received text.
        EXPECT_EQ(b.received(), "ZZZGETVERSION\r\n");
        EXPECT_EQ(b.shown, std::vector<std::string>{"Siskin"});
        EXPECT_FALSE(b.portOpen());
        ASSERT_GE(f.ui.boxes.size(), 2u);
        const auto& boxes = f.ui.boxes;
        // The second-to-last box describes the printer and the last one shows the list that
        // matched, so both must be there: hence the ASSERT_GE above.
        EXPECT_EQ(boxes[boxes.size() - 2].text,
                  "Test - PrtDefName:Zarvo ZL-330S,PrtBasName:Zarvo ZL-330S,ProtocolType:1,Desc:TSPL");
        EXPECT_EQ(boxes.back().text, ",Zarvo ZL-330S,") << "the Siskin list";
        EXPECT_NE(b.log().find("ParameterFormKind:12,T_frmParaSet_Siskin\r\n"), std::string::npos) << b.log();
    }
    // A port that does not open ends the click outside debug mode.
    {
        AppFixture f;
        Bench b(f, "siskin");
        // Makes each open of this port fail with code 3, which the error box then reports.
        f.printers->failOpen(kPort, 3);
        b.runner.btnParameterSettingClick(b.forms);
        EXPECT_EQ(b.received(), "");
        EXPECT_TRUE(b.shown.empty());
        ASSERT_EQ(f.ui.boxes.size(), 1u);
        EXPECT_EQ(f.ui.boxes[0].text, "打开端口失败:3");
        // The fault is cleared first, so that portOpen reading false means the port is closed
        // rather than that opening failed again.
        f.printers->failOpen(kPort, 0);
        EXPECT_FALSE(b.portOpen());
    }
    // In debug mode it goes on: the version query cannot open the port
    // either, so the older form is chosen, and the port is still closed.
    {
        AppFixture f;
        Bench b(f, "siskin");
        debugMode(f);
        f.printers->failOpen(kPort, 3);
        b.runner.btnParameterSettingClick(b.forms);
        EXPECT_EQ(b.received(), "");
        EXPECT_EQ(b.shown, std::vector<std::string>{"Siskin_Seagull"});
        EXPECT_EQ(f.ui.boxes.front().text, "打开端口失败:3");
        EXPECT_TRUE(f.ui.shown("Test - PrtDefName:Zarvo ZL-330S,PrtBasName:Zarvo ZL-330S,ProtocolType:1,Desc:TSPL"));
        EXPECT_NE(b.log().find("ParameterFormKind:12,T_frmParaSet_Siskin_Seagull\r\n"), std::string::npos);
        f.printers->failOpen(kPort, 0);
        EXPECT_FALSE(b.portOpen());
    }
    // Without the version query the port opened for the click stays open
    // while the form runs; the click closes it afterwards.
    {
        AppFixture f;
        Bench b(f, "godwit");
        // ParameterSettingStep alone leaves the port open, since godwit sends no version query;
        // only ClosePort shuts it, as the click does after the form.
        ASSERT_TRUE(b.runner.ParameterSettingStep());
        EXPECT_TRUE(b.portOpen());
        b.runner.ClosePort();
        EXPECT_FALSE(b.portOpen());
    }
    // A form not built yet: the kind is logged, nothing is shown, the port closed.
    {
        AppFixture f;
        // Setting the model name to kZM220 makes dispatch choose the Egret kind while a godwit
        // printer answers behind the port. The empty registry then has no form to show, which adds
        // ",NoForm" to the log line.
        Bench b(f, "godwit", m::kZM220);  // an Egret model
        debugMode(f);
        b.runner.btnParameterSettingClick(ParameterFormRegistry{});
        EXPECT_TRUE(b.shown.empty());
        EXPECT_NE(b.log().find("ParameterFormKind:3,T_frmParaSet_Egret,NoForm\r\n"), std::string::npos) << b.log();
        EXPECT_FALSE(b.portOpen());
    }
}

// The first click finds kModel in no list and gets Curlew. Each later click first adds kModel to
// one more list. The listings stay, and each new list comes earlier in the rule order than the
// previous one, so each click shows the newly listed form, but only if that list was read again
// for this click.
TEST(ParameterDispatchRun, TheMerlinWarblerAndVireoListsAreReadAgainPerClick) {
    AppFixture f;
    Bench b(f, "godwit", kModel);
    b.runner.btnParameterSettingClick(b.forms);
    const std::string catalogue = f.env.read(std::string("files/") + catalogue::kCatalogueFile);
    auto listedUnder = [&](const std::string& key) {
        std::string text = catalogue;
        const std::string line = key + "=,";
        // The catalogue must hold the key with an empty list, "key=,": if find returns npos,
        // replace throws std::out_of_range. The line then reads "key=,Zarvo ZX-1,".
        text.replace(text.find(line), line.size(), line + kModel + ",");
        f.env.write(std::string("files/") + catalogue::kCatalogueFile, text);
        // Drops the cached copy of the catalogue, so the next click reads the edited file from
        // disk.
        b.ctx.iniStore.forget(f.env.files() / catalogue::kCatalogueFile);
        b.runner.btnParameterSettingClick(b.forms);
    };
    listedUnder("Godwit_ParameterSetting");  // read once: not seen
    listedUnder("Vireo_ParameterSetting");
    listedUnder("Warbler_ParameterSetting");
    listedUnder("Merlin_ParameterSetting");
    EXPECT_EQ(b.shown, (std::vector<std::string>{"Curlew", "Curlew", "Vireo", "Warbler", "Merlin"}));
}

// ---- the shipped data ------------------------------------------------------------

// Every form kind and every window is reached by a model of the company list
// (for the two-window kinds, by the printer's answer or its USB identification).
TEST(ParameterDispatchData, EveryFormKindAndWindowIsReached) {
    AppFixture f;
    AppContext& ctx = f.make();
    // The extensions are installed before the lists are read once; every combination below then
    // uses that same snapshot.
    InstallCatalogueExtensions(ctx.settings);
    const ParameterCatalogueLists lists = ParameterCatalogueLists::Read(ctx.settings);
    const std::vector<std::string> company = LoadTextLines(f.env.files() / catalogue::kCompanyListFile);
    std::set<int> kinds;
    std::set<std::string> windows;
    for (const std::string& model : company) {
        // Each company model is tried with both version answers and two USB identifications, so
        // the two-window kinds can reach both of their windows.
        for (bool answers : {false, true}) {
            for (const char* usb : {"", "VID_F5A8&PID_3101"}) {
                ParameterDispatchFacts facts;
                facts.defName = facts.basName = model;
                facts.catalogue = &lists;
                facts.usbIdentification = [usb] { return std::string(usb); };
                facts.answersVersionQuery = [answers](std::string_view) { return answers; };
                const ParameterFormChoice c = ChooseParameterForm(facts);
                kinds.insert(static_cast<int>(c.kind));
                windows.insert(ParameterFormName(c.form));
            }
        }
    }
    // Kinds are compared as integers; every value from 1 to 20 must come up for at least one model
    // and combination.
    for (int k = 1; k <= 20; ++k) EXPECT_TRUE(kinds.count(k)) << "form kind " << k << " not reached";
    for (F form : AllParameterForms())
        EXPECT_TRUE(windows.count(ParameterFormName(form))) << ParameterFormName(form) << " not reached";
    // The count must equal the registered forms, so no window name outside AllParameterForms can
    // be produced.
    EXPECT_EQ(windows.size(), AllParameterForms().size());
    // Uses the shipped lists with no printer answers: ZL100 matches nothing, while ZR80C must be
    // reached through the Curlew list.
    Facts none;
    none.lists = lists;
    EXPECT_EQ(none.choose(m::kZL100, m::kZL100).kind, K::Unlisted);
    EXPECT_EQ(none.choose(m::kZR80C, m::kZR80C).kind, K::Curlew) << "the Curlew list's appended model";
}
