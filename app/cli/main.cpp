// zarvo-cli: the utility's printer functions from the command line, on the
// same logic as the windows, without Qt.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "CliSession.h"
#include "Commands.h"

using namespace zarvo::cli;

namespace {

// printUsage appends the command list after this text.
constexpr const char* kUsage =
    "usage: zarvo-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
    "       zarvo-cli help [COMMAND]\n"
    "\n"
    "The label printer utility's functions from the command line. The printer\n"
    "list, the model catalogue, the option and language files come from the\n"
    "utility's program folder (ZARVO_PROGRAM_DIR when set, else the folder of\n"
    "the program).\n"
    "\n"
    "Options:\n"
    "  --printer NAME|NUMBER   a printer of the list, by its number (see 'list'),\n"
    "                          its model name or its notes\n"
    "  --port SETTING          a printer not in the list: USB, COMn[,BAUDRATE_n],\n"
    "  --model MODEL           LPTn or NET,a.b.c.d[:port], with its model (see 'models')\n"
    "  --json                  one JSON document on standard output\n"
    "  --yes                   answer yes to the questions the work asks\n"
    "  --trace FILE            write every byte sent and received to FILE\n"
    "  --quiet                 no progress lines\n"
    "  --help                  this text; COMMAND --help: the command's\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  printer or protocol failure (no answer, a refused or failed exchange)\n"
    "  2  bad usage or bad input (unknown printer, bad port setting, unreadable\n"
    "     file, a value that cannot be sent); nothing was sent\n"
    "  3  printer not reachable (the port did not open)\n"
    "\n"
    "Messages of the work go to standard error, one line each; long work shows\n"
    "progress there when it is a terminal.\n"
    "\n"
    "Commands:\n";

void printUsage(std::FILE* to) {
    std::fputs(kUsage, to);
    for (const Command& c : Commands()) std::fprintf(to, "  %s\n", c.synopsis);
}

void printCommandHelp(const Command& c) {
    // The printer option appears in the usage line only for commands that need a printer.
    std::printf("usage: zarvo-cli %s%s\n\n%s\n", c.needsPrinter ? "--printer NAME|NUMBER " : "", c.synopsis, c.help);
    if (c.needsPrinter) std::printf("\nThe printer: --printer NAME|NUMBER, or --port SETTING --model MODEL.\n");
    std::printf("\nExit status: 0 success, 1 printer failure, 2 bad usage or input, 3 not reachable.\n");
}

// In JSON mode, one document on standard output holds everything, including every box shown, as
// one line each.
int finish(const GlobalOptions& o, const std::string& command, const Report& report, const Session* session,
           const TerminalUiPort& ui) {
    if (o.json) {
        Json doc = Json::object();
        doc.set("command", command);
        doc.set("ok", report.exit == kExitOk);
        doc.set("exit", report.exit);
        // The printer is left out for usage failures and whenever no session is passed.
        if (session && report.exit != kExitUsage) doc.set("printer", session->printerJson());
        doc.set("result", report.result);
        if (!report.error.empty()) doc.set("error", report.error);
        Json messages = Json::array();
        for (const auto& b : ui.boxes()) messages.push(OneLine(b.caption.empty() ? b.text : b.caption + ": " + b.text));
        doc.set("messages", messages);
        std::printf("%s\n", doc.dump().c_str());
    } else {
        // In text mode the result lines go to standard output and the error goes to standard
        // error.
        for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
        if (!report.error.empty()) std::fprintf(stderr, "zarvo-cli: %s\n", report.error.c_str());
    }
    std::fflush(stdout);
    return report.exit;
}

// Errors found before a session exists use a fresh UI port, so their message list is empty.
int usageError(const GlobalOptions& o, const std::string& command, const std::string& why) {
    TerminalUiPort ui;
    Report r;
    r.fail(kExitUsage, why);
    return finish(o, command, r, nullptr, ui);
}

}  // namespace

int main(int argc, char** argv) {
    GlobalOptions o;
    std::string command;
    Args args;
    bool help = false;
    // Options may come anywhere; once the command is known, an unknown word starting with '-'
    // becomes a command argument, which lets send read its own flags.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value; at the end of the list it returns false
        // and leaves the target unchanged.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") help = true;
        else if (a == "--json") o.json = true;
        else if (a == "--yes" || a == "-y") o.yes = true;
        else if (a == "--quiet" || a == "-q") o.quiet = true;
        else if (a == "--printer" || a == "--port" || a == "--model" || a == "--trace") {
            std::string& into = a == "--printer" ? o.printer
                                : a == "--port"  ? o.port
                                : a == "--model" ? o.model
                                                 : o.tracePath;
            if (!value(into)) return usageError(o, command, a + " needs a value");
        } else if (command.empty() && a.starts_with("-")) {
            return usageError(o, command, "unknown option " + a + " (see zarvo-cli --help)");
        } else if (command.empty()) command = a;
        else args.push_back(a);
    }
    // "help COMMAND" is turned into "COMMAND --help"; a bare help prints the usage.
    if (command == "help") {
        if (args.empty()) {
            printUsage(stdout);
            return kExitOk;
        }
        command = args.front();
        args.clear();
        help = true;
    }
    // With no command, the usage goes to standard output with exit 0 when help was asked for, and
    // to standard error with exit 2 otherwise.
    if (command.empty()) {
        if (help) {
            printUsage(stdout);
            return kExitOk;
        }
        printUsage(stderr);
        return kExitUsage;
    }
    const Command* c = FindCommand(command);
    if (!c) return usageError(o, command, "unknown command \"" + command + "\" (see zarvo-cli --help)");
    if (help) {
        printCommandHelp(*c);
        return kExitOk;
    }
    // The trace file is opened before the session, so an unwritable path fails with exit 2 before
    // any port opens.
    if (!o.tracePath.empty()) {
        o.traceFile = std::fopen(o.tracePath.c_str(), "w");
        if (!o.traceFile)
            return usageError(o, command, "cannot write the trace file " + o.tracePath + ": " + std::strerror(errno));
    }
    int status = kExitOk;
    {
        // The UI port and session live inside this block, so they are gone before the trace file
        // closes.
        TerminalUiPort ui;
        ui.assumeYes = o.yes;
        Session session(o, ui);
        Report report;
        // When no printer could be chosen, the command never runs and the printer is left out of
        // the JSON.
        if (c->needsPrinter && !session.choosePrinter(report)) {
            status = finish(o, command, report, nullptr, ui);
        } else {
            report = c->run(session, args);
            status = finish(o, command, report, c->needsPrinter ? &session : nullptr, ui);
        }
    }
    if (o.traceFile) std::fclose(o.traceFile);
    return status;
}
