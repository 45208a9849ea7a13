// The commands that need no printer: the printer list, the ports, the
// network search and the models.
#include <atomic>

#include "Commands.h"
#include "connection/NetworkSearch.h"
#include "connection/PortDiscovery.h"

namespace zarvo::cli {

namespace {

// Numbers from 1 in the order of entries, the numbers --printer takes. The notes appear in
// parentheses only when they are not empty.
Report list(Session& s, const Args& args) {
    Report out;
    if (!args.empty()) return out.fail(kExitUsage, "list takes no arguments");
    Json printers = Json::array();
    std::size_t n = 0;
    for (const PrinterEntry& e : s.main().entries()) {
        ++n;
        printers.push(Json::object()
                          .set("number", n)
                          .set("model", e.name)
                          .set("port_type", e.portType)
                          .set("port", e.portParameter)
                          .set("notes", e.notes));
        out.lines.push_back(std::to_string(n) + "  " + e.name + "  " + e.portParameter +
                            (e.notes.empty() ? "" : "  (" + e.notes + ")"));
    }
    out.result.set("printers", printers);
    return out;
}

// Lists COM, then LPT, then the USB id. kind is a const char*, so it is compared through
// std::string by content. out.result is replaced wholesale by found. The "none found" line appears
// only when all three lists are empty.
Report ports(Session& s, const Args& args) {
    Report out;
    if (!args.empty()) return out.fail(kExitUsage, "ports takes no arguments");
    Json found = Json::object();
    // Serial and parallel ports as the printer dialog lists them.
    for (const char* kind : {"COM", "LPT"}) {
        Json names = Json::array();
        for (const std::string& name : s.main().listPorts(kind)) {
            names.push(name);
            out.lines.push_back(std::string(kind == std::string("COM") ? "serial    " : "parallel  ") + name);
        }
        found.set(kind == std::string("COM") ? "serial" : "parallel", names);
    }
    const std::string usb = UsbIdOfSelectedPrinter(*s.ctx().printerChannel.library());
    // An empty USB id is written as JSON null rather than "".
    found.set("usb", usb.empty() ? Json() : Json(usb));
    if (!usb.empty()) out.lines.push_back("usb       " + usb);
    if (out.lines.empty()) out.lines.push_back("no printer ports found");
    out.result = found;
    return out;
}

// Each printer found is added to the JSON and to the text lines as it answers. On failure, target
// and the printers found so far stay in the result. The failure text is the translated messageKey,
// or the key itself when there is no translation, followed by ": detail" when a detail exists.
Report search(Session& s, const Args& args) {
    Report out;
    if (!args.empty()) return out.fail(kExitUsage, "search takes no arguments");
    // The same target and port as the network search window (Option.ini, [NetSearch]).
    const SearchSettings settings = SearchSettings::read(s.ctx().iniStore, s.ctx().settings.filePath("Option.ini"));
    ScanOptions options;
    options.target = settings.target;
    options.bindAddress = settings.bindAddress;
    s.progress("searching " + settings.target + ":" + std::to_string(settings.pickerPort) + " ...");
    Json printers = Json::array();
    const NetworkScanResult r = ScanNetworkPrinters(
        settings.pickerPort, kPickerNameLine,
        [&](const FoundPrinter& p) {
            const std::string name = ShownPrinterName(p.name);
            printers.push(Json::object().set("name", name).set("address", p.address));
            out.lines.push_back(p.address + "  " + name);
        },
        options);
    out.result.set("target", settings.target);
    out.result.set("printers", printers);
    if (!r.ok) {
        const std::string text = s.ctx().Text(r.messageKey);
        out.fail(kExitPrinter, (text.empty() ? r.messageKey : text) + (r.detail.empty() ? "" : ": " + r.detail));
    } else if (out.lines.empty()) {
        out.lines.push_back("no printer answered");
    }
    return out;
}

// Lists the models in the order of globals.ModelList.
Report models(Session& s, const Args& args) {
    Report out;
    if (!args.empty()) return out.fail(kExitUsage, "models takes no arguments");
    Json names = Json::array();
    for (const std::string& m : s.ctx().globals.ModelList) {
        names.push(m);
        out.lines.push_back(m);
    }
    out.result.set("models", names);
    return out;
}

}  // namespace

// Each entry passes false for the flag FontCommands sets to true.
std::vector<Command> ListCommands() {
    return {
        {"list", "list", "The printer list of the utility, numbered as --printer takes them.", false, list},
        {"models", "models", "The models --model takes.", false, models},
        {"ports", "ports", "The serial and parallel ports and the attached USB printer.", false, ports},
        {"search", "search",
         "Searches the network for printers, with the target and port of the utility's network search "
         "(Option.ini, section NetSearch).",
         false, search},
    };
}

}  // namespace zarvo::cli
