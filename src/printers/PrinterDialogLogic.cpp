/*
 * Keeps the state of the add/modify printer dialog and turns it into a PrinterEntry. prepareAdd or
 * prepareModify sets the mode and the entry to start from. show() then fills State from the global
 * model list, the entry's port parameter and the tool-version list of the model's feature object.
 * The user actions update State, and ok() checks it and hands the entry to MainWindowLogic's
 * addPrinter or modifyPrinter. Port names come from the PortLister and the connection test goes
 * through the ConnectionTester, and either of them may be empty.
 */
#include "printers/PrinterDialogLogic.h"

#include <algorithm>

#include "catalogue/ModelLists.h"
#include "catalogue/TFtnAFamily.h"
#include "connection/PortSetting.h"
#include "context/AppContext.h"
#include "printers/MainWindowLogic.h"

namespace zarvo {

namespace {
// Gives the position of the first item equal to the text ignoring case, or -1 when there is none,
// so callers can test for < 0.
int indexOfIgnoringCase(const std::vector<std::string>& items, const std::string& text) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (equalsIgnoreCase(items[i], text)) return static_cast<int>(i);
    return -1;
}
// Strips every trailing colon, so the system's "COM3:" becomes "COM3" as a port parameter stores
// it.
std::string withoutColon(std::string s) {
    while (!s.empty() && s.back() == ':') s.pop_back();
    return s;
}
}  // namespace

PrinterDialogLogic::PrinterDialogLogic(AppContext& ctx, MainWindowLogic& main, PortLister ports,
                                       ConnectionTester tester)
    : ctx_(ctx), main_(main), ports_(std::move(ports)), tester_(std::move(tester)) {}

std::string PrinterDialogLogic::text(const std::string& key) const { return ctx_.Text(key); }

LanguageFont PrinterDialogLogic::font() const { return ctx_.localisation.font(); }

void PrinterDialogLogic::prepareAdd() {
    state.mode = Mode::Add;
    editing_ = {};
}

void PrinterDialogLogic::prepareModify(const PrinterEntry& entry) {
    state.mode = Mode::Modify;
    shown_ = entry;
    editing_ = entry;
    if (editing_.portParameter.starts_with("NET,")) editing_.portParameter.erase(0, 4);
}

void PrinterDialogLogic::show() {
    changed_ = false;
    // The connection test button is hidden only when the edition's connectTestButton is 2.
    state.connectTestVisible = main_.edition().connectTestButton != 2;
    state.models = ctx_.globals.ModelList;
    std::sort(state.models.begin(), state.models.end());
    state.serialPorts.clear();
    state.parallelPorts.clear();
    state.serialIndex = state.parallelIndex = -1;
    state.ipAddress.clear();
    state.notes.clear();
    if (state.mode == Mode::Add) {
        state.modelText = state.models.empty() ? std::string() : state.models.front();
        buildVersions(state.modelText);
        portTypeChanged("USB");
        return;
    }
    // Modify: the entry's model (exact), else the first model.
    auto it = std::find(state.models.begin(), state.models.end(), editing_.name);
    state.modelText = it != state.models.end() ? *it : (state.models.empty() ? std::string() : state.models.front());
    buildVersions(state.modelText);
    // A stored port type that is not in portTypes falls back to the first one, USB.
    int type = indexOfIgnoringCase(state.portTypes, editing_.portType);
    state.portType = state.portTypes[type < 0 ? 0 : static_cast<std::size_t>(type)];
    if (state.portType == "COM") {
        state.serialPorts = ports_ ? ports_("COM") : std::vector<std::string>{};
        auto parts = SplitText(editing_.portParameter, ',');
        // A stored "COM1,BAUDRATE_9600" is matched as "COM1:" because the system lists names with
        // a colon. serialIndex stays -1 when the port is not listed.
        state.serialIndex = indexOfIgnoringCase(state.serialPorts, parts[0] + ":");
        std::string rate = parts.size() > 1 ? parts[1] : std::string();
        auto underscore = rate.find('_');
        rate = underscore == std::string::npos ? std::string() : rate.substr(underscore + 1);
        // The text after the underscore, "9600", picks the baud rate. A missing or unknown rate
        // selects index 0, which is 4800.
        int baud = indexOfIgnoringCase(state.baudRates, rate);
        state.baudIndex = baud < 0 ? 0 : baud;
    } else if (state.portType == "LPT") {
        state.parallelPorts = ports_ ? ports_("LPT") : std::vector<std::string>{};
        state.parallelIndex = indexOfIgnoringCase(state.parallelPorts, editing_.portParameter + ":");
        if (state.parallelIndex < 0 && !state.parallelPorts.empty()) state.parallelIndex = 0;
    } else if (state.portType == "NET") {
        state.ipAddress = editing_.portParameter;
    }
    state.notes = editing_.notes;
    // The stored version is selected only when the rebuilt list knows its key. Otherwise the first
    // version chosen by buildVersions stays selected.
    if (auto name = versionKeys_.NameOf(editing_.toolVersionKey)) {
        auto names = versionKeys_.Names();
        auto pos = std::find(names.begin(), names.end(), *name);
        state.versionIndex = static_cast<int>(pos - names.begin());
        versionChanged(*name);
    }
    // Runs after both the model and the port type are set, since the IP button depends on both.
    updateIpButton();
}

void PrinterDialogLogic::buildVersions(const std::string& model) {
    // The feature object chosen for the model fills versionKeys_ and versionRecords_. The
    // selection resets to the first version, or to -1 for an empty list, which ok() rejects.
    auto feature = ChooseFeatureObject(model, *ctx_.featureSetter, ctx_.IsRealTestMode());
    feature->BuildToolVersionList(versionKeys_, versionRecords_, [this](const std::string& k) { return ctx_.Text(k); });
    state.versionNames = versionKeys_.Names();
    state.versionIndex = state.versionNames.empty() ? -1 : 0;
    state.versionDescription =
        state.versionIndex < 0 ? std::string() : TFtnABase::VersionDescription(state.versionNames[0], versionRecords_);
}

void PrinterDialogLogic::versionChanged(const std::string& name) {
    state.versionDescription = TFtnABase::VersionDescription(name, versionRecords_);
}

void PrinterDialogLogic::fillSerialPorts() {
    state.serialPorts = ports_ ? ports_("COM") : std::vector<std::string>{};
    state.serialIndex = -1;
    if (!state.serialPorts.empty()) {
        state.serialIndex = 0;
        // When the system reports ports, the baud rate starts at the last entry, 115200.
        state.baudIndex = static_cast<int>(state.baudRates.size()) - 1;
    }
    // Names the user can pick even when the system does not report them.
    for (int n = 0; n <= 100; ++n) {
        std::string name = "COM" + std::to_string(n);
        if (std::find(state.serialPorts.begin(), state.serialPorts.end(), name) == state.serialPorts.end())
            state.serialPorts.push_back(name);
    }
    state.serialPorts.push_back("COM255");
}

void PrinterDialogLogic::fillParallelPorts() {
    state.parallelPorts = ports_ ? ports_("LPT") : std::vector<std::string>{};
    state.parallelIndex = state.parallelPorts.empty() ? -1 : 0;
}

void PrinterDialogLogic::portTypeChanged(const std::string& type) {
    // Every type change hides the IP button. Only show() and modelChanged() evaluate it again.
    state.ipButtonVisible = false;
    state.portType = type;
    // Only COM and LPT refill their lists. NET replaces any typed address with a default, and USB
    // needs nothing.
    if (type == "COM") fillSerialPorts();
    else if (type == "LPT") fillParallelPorts();
    else if (type == "NET") state.ipAddress = "192.168.0.33";
}

void PrinterDialogLogic::updateIpButton() {
    // The button is shown only for a NET port and a model in the read-IP list.
    state.ipButtonVisible = InNameList(state.modelText, lists::kReadIpList) && state.portType == "NET";
}

void PrinterDialogLogic::modelChanged(const std::string& typed) {
    state.modelText = typed;
    updateIpButton();
    buildVersions(typed);
}

std::vector<std::string> PrinterDialogLogic::filteredModels(const std::string& typed) const {
    // An empty text returns the global list in its own order, while filtered results are sorted.
    if (typed.empty()) return ctx_.globals.ModelList;
    std::vector<std::string> out;
    for (const std::string& m : ctx_.globals.ModelList)
        if (containsIgnoreCase(m, typed)) out.push_back(m);
    std::sort(out.begin(), out.end());
    return out;
}

std::string PrinterDialogLogic::portParameter() const {
    const std::string& t = state.portType;
    // An index out of range yields "", so COM with no port chosen gives ",BAUDRATE_4800".
    // portProblem reports that case before ok() saves.
    auto at = [](const std::vector<std::string>& v, int i) {
        return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : std::string();
    };
    if (t == "COM")
        return withoutColon(at(state.serialPorts, state.serialIndex)) + ",BAUDRATE_" +
               at(state.baudRates, state.baudIndex);
    if (t == "LPT") return withoutColon(at(state.parallelPorts, state.parallelIndex));
    if (t == "USB") return "USB";
    if (t == "NET") return "NET," + state.ipAddress;
    return "Invalid";
}

std::optional<std::string> PrinterDialogLogic::portProblem() const {
    const std::string& t = state.portType;
    auto chosen = [](const std::vector<std::string>& items, int i) {
        return i >= 0 && static_cast<std::size_t>(i) < items.size() &&
               !trim(items[static_cast<std::size_t>(i)]).empty();
    };
    if (t == "COM" && !chosen(state.serialPorts, state.serialIndex))
        return ctx_.Text("FormPrinterManage_MSGNoSerialPort");
    if (t == "LPT" && !chosen(state.parallelPorts, state.parallelIndex))
        return ctx_.Text("FormPrinterManage_MSGNoParallelPort");
    if (t == "NET") {
        if (trim(state.ipAddress).empty()) return ctx_.Text("FormPrinterManage_MSGAddressEmpty");
        // The connection reads "NET,<a.b.c.d>[:<tcp port>]"; anything else
        // could never be opened.
        if (!ParsePortSetting("NET," + state.ipAddress))
            return replaceAll(ctx_.Text("FormPrinterManage_MSGAddressInvalid"), "{0}", state.ipAddress);
    }
    return std::nullopt;
}

bool PrinterDialogLogic::ok() {
    // The text must match a listed model ignoring case, but the entry keeps the text exactly as
    // typed.
    if (indexOfIgnoringCase(state.models, state.modelText) < 0) {
        ctx_.MsgPlain("", ctx_.Text("lblPrinterTip"));
        return false;
    }
    if (state.versionIndex < 0) {
        ctx_.MsgInfo(replaceAll(ctx_.Text("Lang_All_00010014_11"), "{0}", ctx_.Text("Lang_All_00210372_11")));
        return false;
    }
    if (auto problem = portProblem()) {
        ctx_.MsgInfo(*problem);
        return false;
    }
    PrinterEntry e;
    e.name = state.modelText;
    e.portType = state.portType;
    e.portParameter = portParameter();
    e.notes = state.notes;
    // A version name with no key falls back to the default key.
    e.toolVersionKey = versionKeys_.KeyOf(state.versionNames[static_cast<std::size_t>(state.versionIndex)])
                           .value_or(TFtnABase::DefaultVersionKey());
    // If saving fails the dialog stays open and changed_ stays false.
    bool saved = state.mode == Mode::Add ? main_.addPrinter(e) : main_.modifyPrinter(shown_, e);
    if (!saved) return false;
    changed_ = true;
    return true;
}

void PrinterDialogLogic::connectionTest() {
    std::string port = portParameter();
    // Only an unknown port type stops the test here. portProblem is not consulted, so an empty
    // port selection still reaches the tester.
    if (port == "Invalid") {
        ctx_.MsgInfo("(ERRNO:20201225_130501)");
        return;
    }
    if (tester_) tester_(port);
}

}  // namespace zarvo
