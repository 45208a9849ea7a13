/*
 * Runs the zarvo-cli binary as a child process against zarvo-sim printers on loopback and checks
 * its exit status, its standard output and error, and the bytes the printers received. RunCli
 * starts the tool with a controlled environment and collects its output. Journal reads the
 * simulator's --log stream so a test can tell which bytes, connections and printed labels one run
 * produced. Printers bundles one simulator, its journal and a program folder listing its three
 * printers. Most tests loop over a table of rows: each row drains the journal, runs the tool, then
 * checks output and traffic.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "diagnostics/DiagnosticsContext.h"
#include "diagnostics/PrinterInformation.h"
#include "downloads/FileManager.h"
#include "downloads/FontLibraryDownload.h"
#include "protocol/KeyValueProtocol.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"
#include "support/TestEnv.h"
#include "testprint/PrintTextDispatch.h"
#include "testprint/TextPrinting.h"

// The parent's environment, copied into the child's so that only the variables RunCli overrides
// differ from the test's own.
extern char** environ;

using namespace zarvo;

namespace {

// Result of one tool run; exit keeps -1 when the process could not be started, was killed at the
// deadline, or did not end with a normal exit.
struct CliRun {
    int exit = -1;
    std::string out, err;
};

// Runs zarvo-cli on the test's program folder, in English, and collects its
// output (bounded: a run that hangs is killed and reported as exit -1).
CliRun RunCli(const test::TestEnv& env, const std::vector<std::string>& args) {
    // Drops the locale variables and the folder variables before adding fixed values, so the
    // test's own settings never leak into the tool and no variable appears twice.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.starts_with("LANG=") || v.starts_with("LC_") || v.starts_with("ZARVO_PROGRAM_DIR=") ||
            v.starts_with("LOCALAPPDATA=") || v.starts_with("ZARVO_SYSTEM_DRIVE="))
            continue;
        vars.push_back(v);
    }
    // English output is needed because the rows search stdout and stderr for English phrases.
    vars.push_back("LANG=en_US.UTF-8");
    // Every search of the tool stays on loopback, also when run outside ctest.
    vars.push_back("ZARVO_LOOPBACK_ONLY=1");
    // These three values point the tool at the TestEnv's folders, where the printer list and
    // options files were written.
    vars.push_back("ZARVO_PROGRAM_DIR=" + env.env().programDir.string());
    vars.push_back("LOCALAPPDATA=" + env.env().localAppData.string());
    vars.push_back("ZARVO_SYSTEM_DRIVE=" + env.env().systemDrive.string());
    std::vector<char*> envp;
    // The envp and argv pointers point into vars and copy, so both vectors must stay alive and
    // unchanged until posix_spawn has returned.
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = std::string(ZARVO_BIN_DIR) + "/zarvo-cli";
    // The args are copied because argv needs non-const char pointers and args is const.
    std::vector<std::string> copy = args;
    std::vector<char*> argv{program.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    // Both pipes are close-on-exec; dup2 onto descriptors 1 and 2 gives the child copies without
    // that flag, so the child keeps only stdout and stderr and no stray pipe ends.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    // A failed spawn leaves pid at -1, which skips the read loop and the wait, so the run reports
    // exit -1 with empty output.
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // The parent closes its write ends first (just above); otherwise the read ends would never
    // reach end of file and the loop would run until the deadline.
    CliRun run;
    // The 60-second deadline bounds a hanging tool; when it passes, the loop ends with a stream
    // still open, which leads to the kill below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool outOpen = true, errOpen = true;
    // Reads until both streams report end of file, so output written just before exit is never
    // lost.
    while (pid > 0 && (outOpen || errOpen) && std::chrono::steady_clock::now() < deadline) {
        // A closed stream gets descriptor -1, which poll ignores, so only the still-open pipe is
        // watched.
        pollfd p[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        // A 200 ms timeout, or a poll error, just goes round again so the deadline is checked.
        if (::poll(p, 2, 200) <= 0) continue;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is read too: after the child exits, the read returns 0 and marks that stream
            // closed.
            if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
            if (n <= 0) (i == 0 ? outOpen : errOpen) = false;
            else (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    if (pid > 0) {
        // A stream still open means the deadline passed, so the child is killed before waitpid;
        // otherwise waitpid could block forever.
        if (outOpen || errOpen) ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Exit is recorded only when both streams closed by themselves and the child exited
        // normally; a killed or signalled child keeps -1.
        if (!outOpen && !errOpen && WIFEXITED(status)) run.exit = WEXITSTATUS(status);
    }
    return run;
}

// The journal of a zarvo-sim started with --log: every byte its printers
// received, per run of the tool.
class Journal {
public:
    // fd_ is the simulator's unread standard output; the simulator writes one journal line per
    // event, each starting with the endpoint and a space.
    explicit Journal(int fd) : fd_(fd) {}
    // The bytes received on `endpoint` ("tcp 127.0.0.1:PORT") since the last
    // call, once that connection was closed (or after a bounded wait); the
    // printer's other lines (printed labels and their text) go to `notes`.
    std::string receivedUntilClosed(const std::string& endpoint, std::vector<std::string>* notes = nullptr) {
        std::string bytes;
        // If no "closed" line comes within 5 seconds, whatever was gathered so far is returned.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string line;
            // A 200 ms quiet spell only re-checks the deadline; it does not end the wait.
            if (!nextLine(line, 200)) continue;
            // The trailing space keeps port 5000 from matching a line for port 50001.
            if (!line.starts_with(endpoint + " ")) continue;
            const std::string rest = line.substr(endpoint.size() + 1);
            // Ends at the first close, so bytes from a later connection of the same run stay in
            // the stream for the next call.
            if (rest == "closed") return bytes;
            // Lines that are neither received ("< ") nor sent ("> ") data, such as the printed
            // label text, are handed to notes.
            if (notes && !rest.starts_with("< ") && !rest.starts_with("> ")) notes->push_back(rest);
            if (rest.starts_with("< ")) {
                const auto colon = rest.find(": ");
                // Only the part after the first ": " is payload; a "< " line without that
                // separator adds nothing.
                if (colon != std::string::npos) bytes += unescape(rest.substr(colon + 2));
            }
        }
        return bytes;
    }
    // Forgets what was logged so far (once the log has been quiet a while).
    void drain() {
        // Reads and discards lines until 150 ms pass with no new line; run before each tool run so
        // the journal holds only that run's traffic.
        std::string line;
        while (nextLine(line, 150)) {
        }
    }
    // Every byte received on `endpoint` until the log has been quiet a while;
    // the printer's other lines go to `notes`.
    std::string receivedUntilQuiet(const std::string& endpoint, std::vector<std::string>* notes = nullptr) {
        // Unlike receivedUntilClosed, this spans every connection of the run and stops only after
        // 300 ms of silence, so a run that opens several connections is captured whole.
        std::string bytes, line;
        while (nextLine(line, 300)) {
            if (!line.starts_with(endpoint + " ")) continue;
            const std::string rest = line.substr(endpoint.size() + 1);
            if (notes && !rest.starts_with("< ") && !rest.starts_with("> ")) notes->push_back(rest);
            if (!rest.starts_with("< ")) continue;
            const auto colon = rest.find(": ");
            if (colon != std::string::npos) bytes += unescape(rest.substr(colon + 2));
        }
        return bytes;
    }
    // Whether a connection to `endpoint` shows up within a short wait.
    bool connected(const std::string& endpoint) {
        // Gives up after 500 ms; the lines read meanwhile are consumed, whatever endpoint they
        // name.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        std::string line;
        while (std::chrono::steady_clock::now() < deadline)
            if (nextLine(line, 100) && line == endpoint + " connected") return true;
        return false;
    }

private:
    // Returns one line without its newline; a partial line stays in pending_ until its newline
    // arrives. Returns false when waitMs pass with no data or the stream ends.
    bool nextLine(std::string& line, int waitMs) {
        for (;;) {
            // Lines already buffered are returned before poll is called, so a single read holding
            // several lines is served without waiting.
            if (auto nl = pending_.find('\n'); nl != std::string::npos) {
                line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return true;
            }
            pollfd p{fd_, POLLIN, 0};
            // A timeout, or a poll error, returns false with pending_ untouched.
            if (::poll(&p, 1, waitMs) <= 0) return false;
            char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            // End of file or a read error ends the stream: the caller sees false.
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Turns the journal's escaped payload back into bytes: backslash r and backslash n give CR and
    // LF, backslash x reads the next two characters as a hex byte, and any other escaped character
    // stands for itself, so a doubled backslash yields one backslash.
    static std::string unescape(const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // A lone backslash at the very end is kept as it is.
            if (s[i] != '\\' || i + 1 >= s.size()) {
                out += s[i];
                continue;
            }
            const char c = s[++i];
            if (c == 'r') out += '\r';
            else if (c == 'n') out += '\n';
            else if (c == 'x' && i + 2 < s.size() + 1) {
                // Skips the two hex digits it consumed; the loop's own increment then moves past
                // them.
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else out += c;
        }
        return out;
    }
    int fd_;
    // Bytes read from fd_ that do not yet end in a newline.
    std::string pending_;
};

// Three simulated printers on loopback: text commands with the cover open
// (taking font libraries in the 4096-byte packets of its model),
// the key/value form's printer, and one that never answers.
struct Printers {
    Printers()
        : sim({"--printer", "127.0.0.1:0,profile=tspl-flavour1,status=CoverOpen,set.font_packet_size=4096", "--printer",
               "127.0.0.1:0,profile=kestrel", "--printer", "127.0.0.1:0,profile=tspl-flavour1,silent=1", "--log"},
              test::SimProcess::Output::KeepUnread),
          journal(sim.out()) {
        // The list's order makes these printers number 1, 2 and 3 for the tool's --printer option;
        // all three share one model name, which row 13 of the first test relies on.
        env.write("files/PrinterList.txt", "Zarvo ZL-420T|NET|" + port(0) + "|front desk|0\r\n" + "Zarvo ZL-420T|NET|" +
                                               port(1) + "|form printer|0\r\n" + "Zarvo ZL-420T|NET|" + port(2) +
                                               "|silent|0\r\n");
    }
    // The port in the form the printer list and the --port option use.
    std::string port(std::size_t n) const { return "NET,127.0.0.1:" + std::to_string(sim.tcpPort(n)); }
    // The same printer as it is named at the start of the simulator's journal lines.
    std::string endpoint(std::size_t n) const { return "tcp 127.0.0.1:" + std::to_string(sim.tcpPort(n)); }
    test::SimProcess sim;
    Journal journal;
    test::TestEnv env;
};

}  // namespace

// Each row gives the arguments, the expected exit status, text that must or must not appear on
// stdout and text that must appear on stderr; an empty field means that check is skipped. Rows
// with exit 2 must also leave the first printer untouched.
TEST(Cli, CommandsGiveTheirStatusAndOutput) {
    Printers p;
    ASSERT_TRUE(p.sim.ready());
    // A "../" path in the env names a file directly in root(), which is how font becomes a
    // readable path for the tool.
    p.env.write("../SimFont.ttf", std::string(5000, 'F'));
    const std::string font = (p.env.root() / "SimFont.ttf").string();
    struct Row {
        int number;
        std::vector<std::string> args;
        int exit;
        std::string out;  // must appear on standard output ("" = nothing asked)
        std::string notOut = {};
        std::string err = {};  // must appear on standard error
    } rows[] = {
        {1, {"list"}, 0, "1  Zarvo ZL-420T  " + p.port(0) + "  (front desk)"},
        {2, {"--json", "list"}, 0, R"({"number":2,"model":"Zarvo ZL-420T","port_type":"NET","port":")" + p.port(1)},
        {3, {"--printer", "1", "check"}, 0, "protocol flavour: 1"},
        {4, {"--printer", "1", "info", "--json"}, 0, R"("firmware_version":"1.2.7")"},
        {5, {"--printer", "front desk", "status"}, 0, "Cover open"},
        {6,
         {"--printer", "1", "--json", "get", "printer_version", "density"},
         0,
         R"("values":{"printer_version":"1.2.7","density":8})"},
        {7, {"--printer", "1", "get", "bt_pwd"}, 0, "bt_pwd = ****", "0000"},
        {8,
         {"--printer", "1", "send", "--read", "--hex", "5A 5A 5A 47 45 54 56 45 52 53 49 4F 4E 0D 0A"},
         0,
         "hex:  01 02 07"},
        {9, {"--printer", "1", "factory-reset"}, 2, "", "", "run again with --yes"},
        {10, {"--printer", "1", "--yes", "--json", "factory-reset"}, 0, R"("ok":true,"exit":0)"},
        {11, {"--port", p.port(0), "--model", "Zarvo ZL-420T", "--json", "info"}, 0, R"("print_length":)"},
        // bad usage and bad input: exit 2, one line, nothing sent
        {12, {"--printer", "9", "info"}, 2, "", "", "no printer number 9"},
        {13, {"--printer", "Zarvo ZL-420T", "info"}, 2, "", "", "names several printers (1, 2, 3)"},
        {14, {"--printer", "nobody", "info"}, 2, "", "", "no printer \"nobody\""},
        {15, {"--port", "NET,300.1.2.3", "--model", "Zarvo ZL-420T", "info"}, 2, "", "", "bad port setting"},
        {16, {"--port", p.port(0), "--model", "Zarvo ZZ-1", "info"}, 2, "", "", "unknown model"},
        {17, {"--printer", "1", "set", "density=1\"0"}, 2, "", "", "cannot hold a double quote"},
        {18, {"--printer", "1", "set", "density"}, 2, "", "", "is not NAME=VALUE"},
        {19, {"--printer", "1", "send", "--hex", "1G"}, 2, "", "", "Command Error!"},
        {20, {"frobnicate"}, 2, "", "", "unknown command"},
        {21,
         {"--json", "--printer", "9", "info"},
         2,
         R"("ok":false,"exit":2,"result":{},"error":"no printer number 9)"},
        {22, {"--trace", "/nonexistent/folder/trace.txt", "list"}, 2, "", "", "cannot write the trace file"},
        // not reachable, and a printer that stays silent
        {23, {"--port", "NET,127.0.0.1:1", "--model", "Zarvo ZL-420T", "info"}, 3, "", "", "connection refused"},
        {24, {"--printer", "3", "--json", "get", "density"}, 1, R"("values":{"density":null})"},
        {25, {"--printer", "3", "info"}, 1, "", "", "did not answer"},
        // test print: the TSPL printer gets the label window's job
        {26, {"--printer", "1", "--json", "print-test"}, 0, R"("window":"label","text":"Zarvo test print)"},
        {27, {"--printer", "1", "print-test", "--width", "wide"}, 2, "", "", "--width takes a whole number"},
        {28, {"--printer", "1", "print-test", std::string(5000, 'x')}, 2, "", "", "shorter than 5000 characters"},
        {29, {"--port", "NET,127.0.0.1:1", "--model", "Zarvo ZL-420T", "print-test"}, 3, "", "", "connection refused"},
        // font download: the ZL-420T's font button opens the font library window
        {30,
         {"--printer", "1", "--json", "font", "download", "--library", font},
         0,
         R"("way":"font library","file":"SimFont.ttf")"},
        {31, {"--printer", "1", "font", "download", "/nonexistent/font.ttf"}, 2, "", "", "cannot read"},
        {32,
         {"--printer", "1", "font", "download", "--library", "--encoding", "GBK", font},
         2,
         "",
         "",
         "without --encoding"},
        {33, {"--printer", "1", "font", "download", font}, 2, "", "", "choose --library"},
        {34, {"--printer", "3", "font", "download", "--library", font}, 1, "", "", ""},
    };
    for (const Row& r : rows) {
        // Empties the journal so the connection checks below see only this row's run.
        p.journal.drain();
        const CliRun run = RunCli(p.env, r.args);
        EXPECT_EQ(run.exit, r.exit) << "row " << r.number << "\nout: " << run.out << "\nerr: " << run.err;
        if (!r.out.empty()) {
            EXPECT_NE(run.out.find(r.out), std::string::npos) << "row " << r.number << ": " << run.out;
        }
        if (!r.notOut.empty()) {
            EXPECT_EQ(run.out.find(r.notOut), std::string::npos) << "row " << r.number;
        }
        if (!r.err.empty()) {
            EXPECT_NE(run.err.find(r.err), std::string::npos) << "row " << r.number << ": " << run.err;
        }
        // Row 9 exits 2 but does talk to the printer before refusing, so it is checked for the
        // reset command's absence instead of for no connection.
        if (r.number == 9) {
            // The refused question comes after the flavour and language were
            // read; the reset itself is not sent.
            const std::string sent = p.journal.receivedUntilClosed(p.endpoint(0));
            EXPECT_EQ(sent.find("factory"), std::string::npos) << testing::PrintToString(sent);
            EXPECT_EQ(sent.find("\x1B!R"), std::string::npos) << testing::PrintToString(sent);
        } else if (r.exit == 2) {
            // Only the first printer is watched, so this proves nothing reached printer 1, not the
            // other two.
            EXPECT_FALSE(p.journal.connected(p.endpoint(0))) << "row " << r.number << " reached the printer";
        }
        // --json: one document and nothing else on standard output.
        if (std::find(r.args.begin(), r.args.end(), "--json") != r.args.end()) {
            EXPECT_EQ(run.out.front(), '{') << "row " << r.number;
            EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "row " << r.number;
        }
    }
}

// What the tool sends for an action is what the window's operation sends:
// the simulator's journal of the tool's run against the bytes an in-process
// printer receives from the same logic.
TEST(Cli, TheJournalShowsTheBytesTheWindowSends) {
    // For each action the tool runs against the simulator's first printer; then the same action is
    // done through the window logic in process against a SimulatedPrinter on the same port string,
    // and the two byte streams must be equal.
    Printers p;
    ASSERT_TRUE(p.sim.ready());
    using WindowAction = std::function<void(test::StartedMainWindow&)>;
    struct Row {
        int number;
        std::vector<std::string> args;
        WindowAction window;
    } rows[] = {
        {1, {"config-page"}, [](auto& w) { w.logic.functions().RunCommandButton("btnPrintConfigInfo"); }},
        {2, {"head-test"}, [](auto& w) { w.logic.functions().RunCommandButton("btnModelTest"); }},
        {3, {"learn"}, [](auto& w) { w.logic.functions().RunCommandButton("btnStartLearn"); }},
        {4, {"--yes", "factory-reset"}, [](auto& w) { w.logic.functions().RunCommandButton("btnFactorySetting"); }},
        {5,
         {"info"},
         [](auto& w) {
             // reselect is called before actions that read from or print to the selected printer.
             w.logic.reselect();
             PrinterInformation(DiagnosticsContext::Of(w.ctx)).Read();
         }},
        {6,
         {"set", "density=9"},
         [](auto& w) {
             // The form's write of one setting on its open connection.
             w.ctx.printerChannel.ChannelOpen(w.ctx.globals.CurrentPort);
             // Writes density 9, the value the tool's set row sends, on the channel opened just
             // above.
             w.ctx.keyValue.SetVal("density", "9");
             w.ctx.printerChannel.ChannelClose();
         }},
        {7,
         {"print-test", "Hello \"label\""},
         [](auto& w) {
             // The print-text button, then the chosen window's Print with its default size.
             struct Openers : PrintTextOpeners {
                 // Records which text window and paper width the button would open, so this test
                 // can build that window itself instead of showing it.
                 PrintTextWindow window = PrintTextWindow::None;
                 std::string paperWidth;
                 void OpenPrintTextWindow(PrintTextWindow x, const std::string& width) override {
                     window = x;
                     paperWidth = width;
                 }
             } openers;
             w.logic.reselect();
             PrintTextDispatch(w.ctx, w.logic.functions(), openers).btnPrintTextClick();
             TextPrinting window(w.ctx, openers.window, openers.paperWidth);
             // The text matches the tool row's argument, quotes included, so both sides send the
             // same label.
             window.Print({"Hello \"label\"", window.sizes().defaultWidth, window.sizes().defaultHeight});
             w.logic.functions().ClosePort();
         }},
    };
    for (const Row& r : rows) {
        // Every row targets printer 1, the front-desk one whose traffic the journal follows.
        std::vector<std::string> args{"--printer", "1"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        p.journal.drain();
        const CliRun run = RunCli(p.env, args);
        // ASSERT stops the test at a failed run, because an empty journal would make the
        // comparison below meaningless.
        ASSERT_EQ(run.exit, 0) << "row " << r.number << ": " << run.err;
        // Every connection of the run: a factory reset reads the settings for
        // its snapshot first, and a print window opens a connection of its own
        // after the button's.
        std::vector<std::string> printed;
        // The notes collect the simulator's lines about printed labels; only row 7 reads them.
        const std::string journal = p.journal.receivedUntilQuiet(p.endpoint(0), &printed);
        if (r.number == 7) {
            // The simulator printed the label with the text as typed.
            std::string lines;
            for (const std::string& l : printed) lines += l + "\n";
            EXPECT_NE(lines.find("line 1: Hello \"label\""), std::string::npos) << lines;
        }

        // A fresh fixture per row, so the in-process printer's traffic holds only this row's
        // action.
        test::AppFixture f;
        std::shared_ptr<sim::SimulatedPrinter> printer;
        const std::string port = p.port(0);
        // The lambda runs during start-up, before the window reads its printer list, so the list
        // it reads names only the attached printer, as printer 1.
        test::StartedMainWindow w(f, {"p"}, [&](AppContext&) {
            printer = f.printers->attach(port, std::make_shared<sim::SimulatedPrinter>());
            f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|NET|" + port + "||0\r\n");
        });
        r.window(w);
        EXPECT_FALSE(journal.empty()) << "row " << r.number;
        // received() is compared whole, so a byte the window sends and the tool does not, or the
        // reverse, fails the row.
        EXPECT_EQ(journal, printer->traffic().received()) << "row " << r.number;
    }
}

// The --trace file logs each exchange with its direction, port, size and request name, plus text
// and hex dumps; the Bluetooth password read in the same run must appear in neither form.
TEST(Cli, TheTraceFileHoldsTheExchangeWithSecretsMasked) {
    Printers p;
    ASSERT_TRUE(p.sim.ready());
    const auto trace = p.env.root() / "trace.txt";
    const CliRun run = RunCli(p.env, {"--printer", "1", "--trace", trace.string(), "get", "printer_version", "bt_pwd"});
    ASSERT_EQ(run.exit, 0) << run.err;
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    const std::string t = text.str();
    EXPECT_NE(t.find(">  " + p.port(0) + "  33 bytes  GetVal printer_version"), std::string::npos) << t;
    EXPECT_NE(t.find("text: ..& V1 getval \"printer_version\".."), std::string::npos) << t;
    EXPECT_NE(t.find("<  " + p.port(0) + "  6 bytes  GetVal printer_version"), std::string::npos) << t;
    EXPECT_NE(t.find("hex:  31 2E 32 2E 37 00"), std::string::npos) << t;
    EXPECT_NE(t.find("GetVal bt_pwd"), std::string::npos) << t;
    EXPECT_EQ(t.find("0000"), std::string::npos) << "the Bluetooth password is in the trace:\n" << t;
    EXPECT_EQ(t.find("30 30 30 30"), std::string::npos) << t;
}

// The rows run in order against one printer and depend on each other: the image downloaded in row
// 2 is listed, printed and deleted by later rows, and row 7 checks it is gone.
TEST(Cli, DownloadListPrintAndDeleteStoredFiles) {
    Printers p;
    ASSERT_TRUE(p.sim.ready());
    const std::string logo = std::string(ZARVO_SOURCE_DIR) + "/data/samples/ZarvoLogo.bmp";
    struct Row {
        int number;
        std::vector<std::string> args;
        int exit;
        std::string out;
        std::string notOut = {};
    } rows[] = {
        {1, {"download", "/nonexistent/logo.bmp"}, 2, ""},
        {2, {"download", logo}, 0, "downloaded " + logo},
        {3, {"--json", "files", "list"}, 0, R"("images":[{"area":"flash","name":"ZarvoLogo.BMP"}])"},
        {4, {"files", "print", "zarvologo"}, 0, "printed zarvologo"},
        {5, {"files", "delete", "nosuchfile"}, 2, ""},
        {6, {"files", "delete", "ZarvoLogo.BMP"}, 0, "deleted ZarvoLogo.BMP"},
        {7, {"files", "list"}, 0, "free: ", "ZarvoLogo"},
        {8, {"files", "rename"}, 2, ""},
    };
    for (const Row& r : rows) {
        std::vector<std::string> args{"--printer", "1"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        p.journal.drain();
        const CliRun run = RunCli(p.env, args);
        EXPECT_EQ(run.exit, r.exit) << "row " << r.number << "\nout: " << run.out << "\nerr: " << run.err;
        if (!r.out.empty()) {
            EXPECT_NE(run.out.find(r.out), std::string::npos) << "row " << r.number << ": " << run.out;
        }
        if (!r.notOut.empty()) {
            EXPECT_EQ(run.out.find(r.notOut), std::string::npos) << "row " << r.number << ": " << run.out;
        }
        // Only row 1 is checked for no connection: a file that cannot be read must stop the tool
        // before it connects.
        if (r.number == 1) {
            EXPECT_FALSE(p.journal.connected(p.endpoint(0))) << "a missing file sends nothing";
        }
    }
}

// Printer 1 is set up with update method DFU, printer 2 uses the linnet profile, and printer 3 has
// pkgsilentat=1 and no update method; each row expects the way or the exit status that follows
// from that set-up.
TEST(Cli, FirmwareGoesTheWayTheFirmwareButtonChooses) {
    test::SimProcess sim({"--printer", "127.0.0.1:0,model=Zarvo ZL-428K,set.update_method=DFU", "--printer",
                          "127.0.0.1:0,profile=linnet", "--printer", "127.0.0.1:0,model=Zarvo ZL-428K,pkgsilentat=1"});
    ASSERT_TRUE(sim.ready());
    test::TestEnv env;
    auto port = [&](std::size_t n) { return "NET,127.0.0.1:" + std::to_string(sim.tcpPort(n)); };
    env.write("files/PrinterList.txt", "Zarvo ZL-428K|NET|" + port(0) + "||0\r\nZarvo ZM-120L|NET|" + port(1) +
                                           "||0\r\nZarvo ZL-428K|NET|" + port(2) + "||0\r\n");
    const std::string samples = std::string(ZARVO_SOURCE_DIR) + "/data/samples/";
    struct Row {
        int number;
        std::vector<std::string> args;
        int exit;
        std::string out;
    } rows[] = {
        {1, {"--printer", "1", "--json", "firmware", samples + "FirmwareTwoSections.pkg"}, 0, R"("way":"package")"},
        {2, {"--printer", "1", "firmware", samples + "FirmwareTruncated.pkg"}, 2, ""},
        {3, {"--printer", "2", "--json", "firmware", samples + "SampleUpdateImage.bin"}, 0, R"("way":"update mode")"},
        {4, {"--printer", "3", "firmware", samples + "FirmwareTwoSections.pkg"}, 2, ""},  // no method, none given
        {5, {"--printer", "3", "firmware", "--method", "DFU", samples + "FirmwareTwoSections.pkg"}, 1, ""},
        {6, {"--printer", "1", "firmware", samples + "NoSuchPackage.pkg"}, 2, ""},
    };
    for (const Row& r : rows) {
        const CliRun run = RunCli(env, r.args);
        EXPECT_EQ(run.exit, r.exit) << "row " << r.number << "\nout: " << run.out << "\nerr: " << run.err;
        if (!r.out.empty()) {
            EXPECT_NE(run.out.find(r.out), std::string::npos) << "row " << r.number << ": " << run.out;
        }
    }
}

// The first simulated printer (merlin) gets one read and one write of its parameter block; the
// later rows each write a file the tool must refuse with exit 2.
TEST(Cli, BlockSavedWithoutThePasswordAndWrittenBackToItsFormOnly) {
    test::SimProcess sim(
        {"--printer", "127.0.0.1:0,profile=merlin", "--printer", "127.0.0.1:0,profile=godwit", "--log"},
        test::SimProcess::Output::KeepUnread);
    ASSERT_TRUE(sim.ready());
    Journal journal(sim.out());
    test::TestEnv env;
    auto port = [&](std::size_t n) { return "NET,127.0.0.1:" + std::to_string(sim.tcpPort(n)); };
    const std::string merlin = "tcp 127.0.0.1:" + std::to_string(sim.tcpPort(0));
    env.write("files/PrinterList.txt",
              "Zarvo ZM-280|NET|" + port(0) + "||0\r\nZarvo ZL-400G|NET|" + port(1) + "||0\r\n");
    const std::string file = (env.root() / "merlin.blk").string(), trace = (env.root() / "trace.txt").string();

    CliRun run = RunCli(env, {"--printer", "1", "--trace", trace, "block", "read", file});
    ASSERT_EQ(run.exit, 0) << run.err;
    journal.drain();
    const std::string saved = env.read("../merlin.blk");
    // The saved file is the text header and the 256-byte block: "ZarvoParameterBlock Merlin\n" is
    // 27 characters, so the file is 283 bytes.
    ASSERT_EQ(saved.size(), std::string("ZarvoParameterBlock Merlin\n").size() + 256) << saved;
    // The Merlin block keeps its Bluetooth password at bytes 25-28.
    EXPECT_EQ(saved.substr(saved.size() - 256 + 25, 4), std::string(4, '\0'));
    // The trace of the read run must not hold these hex bytes.
    EXPECT_EQ(env.read("../trace.txt").find("35 36 37 38"), std::string::npos) << "the read block is masked whole";

    journal.drain();
    run = RunCli(env, {"--printer", "1", "--trace", trace, "block", "write", file});
    ASSERT_EQ(run.exit, 0) << run.err;
    // The write run uses the same saved file, whose password bytes are zero, yet the bytes sent
    // must hold the printer's own password.
    const std::string written = journal.receivedUntilQuiet(merlin);
    // The password the printer had (bytes 25-28, after the name and its
    // padding) went back with the block, and stays out of the trace.
    EXPECT_NE(written.find("SIM-MERLIN" + std::string(6, '\0') + "5678"), std::string::npos)
        << testing::PrintToString(written);
    const std::string traced = env.read("../trace.txt");
    EXPECT_NE(traced.find("WriteParameterBlock Merlin"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("35 36 37 38"), std::string::npos) << traced;

    struct Row {
        int number;
        std::string printer;
        std::string content;  // written to the file first ("" keeps the saved block)
        std::string err;
    } rows[] = {
        {1, "2", "", "holds a Merlin block"},
        {2, "1", "ZarvoParameterBlock Merlin\n" + std::string(256, '\x01'), "checksum does not match"},
        {3, "1", "not a block", "no parameter block"},
    };
    for (const Row& r : rows) {
        const std::string path = (env.root() / ("case" + std::to_string(r.number) + ".blk")).string();
        // An empty content writes the block saved above, so row 1 sends a valid Merlin block to
        // the second printer, which is of another model.
        env.write("../case" + std::to_string(r.number) + ".blk", r.content.empty() ? saved : r.content);
        run = RunCli(env, {"--printer", r.printer, "block", "write", path});
        EXPECT_EQ(run.exit, 2) << "row " << r.number << ": " << run.err;
        EXPECT_NE(run.err.find(r.err), std::string::npos) << "row " << r.number << ": " << run.err;
    }
}

// The settings round trip on one simulated printer: saving to a path without an extension yields a
// file with ".ini" added, that file loads back, and a bad value or a file name with a space gives
// exit 2.
TEST(Cli, SettingsFileSavedAndLoadedThroughTheForm) {
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=kestrel-dpl"});
    ASSERT_TRUE(sim.ready());
    test::TestEnv env;
    env.write("files/PrinterList.txt", "Zarvo ZL-440D|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(0)) + "||0\r\n");
    const std::string file = (env.root() / "saved").string();
    CliRun run = RunCli(env, {"--printer", "1", "settings", "save", file});
    ASSERT_EQ(run.exit, 0) << run.err;
    const std::string saved = env.read("../saved.ini");
    EXPECT_NE(saved.find("[params]"), std::string::npos) << saved;
    run = RunCli(env, {"--printer", "1", "settings", "load", file + ".ini"});
    EXPECT_EQ(run.exit, 0) << run.err;
    // A file the form refuses sets nothing: exit 2.
    env.write("../bad.ini", "[params]\r\ntxtPrintWidth=abc\r\n");
    run = RunCli(env, {"--printer", "1", "settings", "load", (env.root() / "bad.ini").string()});
    EXPECT_EQ(run.exit, 2) << run.out << run.err;
    run = RunCli(env, {"--printer", "1", "settings", "save", (env.root() / "two words").string()});
    EXPECT_EQ(run.exit, 2) << run.err;
}

// The font buttons of the model choose the window: the ZL-430Z's announces a
// user font with its encoding, the ZL-425K's stores the font under its name.
TEST(Cli, FontDownloadTakesTheWindowOfTheModel) {
    // The first printer (ZL-430Z) and the second (ZL-425K) take fonts in different ways; each row
    // names the printer by index, and for rows with exit 2 that printer must see no connection.
    test::SimProcess sim(
        {"--printer", "127.0.0.1:0,profile=two-language", "--printer", "127.0.0.1:0,profile=flavour2", "--log"},
        test::SimProcess::Output::KeepUnread);
    ASSERT_TRUE(sim.ready());
    Journal journal(sim.out());
    test::TestEnv env;
    auto port = [&](std::size_t n) { return "NET,127.0.0.1:" + std::to_string(sim.tcpPort(n)); };
    auto endpoint = [&](std::size_t n) { return "tcp 127.0.0.1:" + std::to_string(sim.tcpPort(n)); };
    env.write("files/PrinterList.txt",
              "Zarvo ZL-430Z|NET|" + port(0) + "||0\r\nZarvo ZL-425K|NET|" + port(1) + "||0\r\n");
    env.write("../SimFont.ttf", std::string(5000, 'F'));
    // A one-byte font whose file name holds a space, for row 4.
    env.write("../Sim Font.ttf", "F");
    const std::string font = (env.root() / "SimFont.ttf").string();
    struct Row {
        int number;
        std::size_t printer;  // 0 or 1
        std::vector<std::string> args;
        int exit;
        std::string out;   // on standard output
        std::string sent;  // in what the printer received ("" = nothing may reach it)
    } rows[] = {
        {1,
         0,
         {"--json", "font", "download", "--library", "--encoding", "big5", font},
         0,
         R"("way":"user font","file":"SimFont.ttf","encoding":"BIG5")",
         "userfont_download"},
        {2, 0, {"font", "download", "--library", "--encoding", "UTF8", font}, 2, "", ""},
        {3,
         1,
         {"--json", "font", "download", "--ram", font},
         0,
         R"("way":"stored","file":"SimFont.ttf","area":"ram")",
         "type:fonts;name:SimFont.ttf;"},
        {4, 1, {"font", "download", (env.root() / "Sim Font.ttf").string()}, 2, "", ""},
        {5, 1, {"font", "download", "--library", font}, 2, "", ""},
    };
    for (const Row& r : rows) {
        // Rows count printers from 0 while the tool counts from 1.
        std::vector<std::string> args{"--printer", std::to_string(r.printer + 1)};
        args.insert(args.end(), r.args.begin(), r.args.end());
        journal.drain();
        const CliRun run = RunCli(env, args);
        EXPECT_EQ(run.exit, r.exit) << "row " << r.number << "\nout: " << run.out << "\nerr: " << run.err;
        // An empty out is found at position 0, so rows 2, 4 and 5 pass this check whatever was
        // printed.
        EXPECT_NE(run.out.find(r.out), std::string::npos) << "row " << r.number << ": " << run.out;
        if (r.sent.empty()) {
            EXPECT_FALSE(journal.connected(endpoint(r.printer))) << "row " << r.number << " reached the printer";
        } else {
            const std::string sent = journal.receivedUntilQuiet(endpoint(r.printer));
            EXPECT_NE(sent.find(r.sent), std::string::npos) << "row " << r.number;
            // The font file is 5000 bytes of 'F', so a run of 64 of them shows the font data
            // itself was sent, not just the command.
            EXPECT_NE(sent.find(std::string(64, 'F')), std::string::npos) << "row " << r.number << ": no font bytes";
        }
    }
}

// The batch update: the printers that answer the search on the configured
// target and batch port each get the package; one line per printer and the
// exit status tell how it went.
TEST(Cli, FirmwareBatchUpdatesEveryPrinterThatAnswers) {
    // A folder named by the process id, emptied before and after, where the good simulator stores
    // each printer's received package.
    const std::string received =
        (std::filesystem::temp_directory_path() / ("zarvo-cli-batch-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(received);
    // Three printers that take the package, searched on 127.0.0.94; one that
    // refuses section 2, searched on 127.0.0.97.
    test::SimProcess good(
        {"--files", received, "--printers", "3,first=127.0.0.94,port=0,model=Zarvo ZL-420T,pkgflash=0,pkgquiet=300",
         "--discovery", "127.0.0.94", "--discovery-port", "0", "--log"},
        test::SimProcess::Output::KeepUnread);
    ASSERT_TRUE(good.ready());
    Journal journal(good.out());
    test::SimProcess refusing(
        {"--printer", "127.0.0.97:0,model=Zarvo ZL-420T,pkgflash=0,pkgquiet=300,pkgstatus=3,pkgat=2,name=Refuser",
         "--discovery", "127.0.0.97", "--discovery-port", "0"});
    ASSERT_TRUE(refusing.ready());
    auto udpPort = [](test::SimProcess& sim, const std::string& address) {
        for (const auto& line : sim.lines())
            if (line.starts_with("udp " + address + ":")) return std::atoi(line.c_str() + 5 + address.size());
        return -1;
    };
    const int goodPort = udpPort(good, "127.0.0.94"), refusingPort = udpPort(refusing, "127.0.0.97");
    ASSERT_GT(goodPort, 0);
    ASSERT_GT(refusingPort, 0);

    test::TestEnv env;
    // The printer list's two entries both point at the first good printer's TCP address, so a
    // connection to it shows that a row reached a printer.
    const std::string chosen = "127.0.0.94:" + std::to_string(good.tcpPort(0));
    env.write("files/PrinterList.txt",
              "Zarvo ZL-420T|NET|NET," + chosen + "|line 1|0\r\nZarvo ZL-428K|NET|NET," + chosen + "||0\r\n");
    const std::string option = env.read("files/Option.ini");
    // Each row rewrites Option.ini as the original text plus a NetSearch section, so one row's
    // target and port never carry into the next.
    auto searchOn = [&](const std::string& target, int port) {
        env.write("files/Option.ini",
                  option + "\r\n[NetSearch]\r\nTarget=" + target + "\r\nBatchPort=" + std::to_string(port) + "\r\n");
    };
    const std::string samples = std::string(ZARVO_SOURCE_DIR) + "/data/samples/";
    const std::string package = samples + "FirmwareTwoSections.pkg";
    struct Row {
        int number;
        std::string target;
        int port;
        std::vector<std::string> args;
        int exit;
        std::vector<std::string> out;
    } rows[] = {
        {1,
         "127.0.0.94",
         goodPort,
         {"firmware", "--batch", package},
         0,
         {"ok      ", "127.0.0.94:", "127.0.0.95:", "127.0.0.96:"}},
        {2,
         "127.0.0.97",
         refusingPort,
         {"--json", "firmware", "--batch", package},
         1,
         {R"("printers":[{"name":"Refuser","ip":"127.0.0.97:)", R"(","ok":false,)"}},
        // nobody answers on .95: no printer found
        {3, "127.0.0.95", goodPort, {"firmware", "--batch", package}, 3, {}},
        // not a package, or bad usage: nothing sent, not even the search
        {4, "127.0.0.94", goodPort, {"firmware", "--batch", samples + "FirmwareTruncated.pkg"}, 2, {}},
        {5, "127.0.0.94", goodPort, {"firmware", "--batch", "--method", "DFU", package}, 2, {}},
        // a model without the batch update
        {6, "127.0.0.94", goodPort, {"--printer", "2", "firmware", "--batch", package}, 2, {}},
    };
    for (const Row& r : rows) {
        searchOn(r.target, r.port);
        std::vector<std::string> args{"--printer", "1"};
        // A row that names its own printer replaces the default "--printer 1".
        if (r.args.front() == "--printer") args.clear();
        args.insert(args.end(), r.args.begin(), r.args.end());
        journal.drain();
        const CliRun run = RunCli(env, args);
        EXPECT_EQ(run.exit, r.exit) << "row " << r.number << "\nout: " << run.out << "\nerr: " << run.err;
        for (const std::string& o : r.out)
            EXPECT_NE(run.out.find(o), std::string::npos) << "row " << r.number << ": " << run.out;
        if (r.exit == 2) {
            // Exit 2 runs must stop before any connection, including the search that would reach
            // the printers.
            EXPECT_FALSE(journal.connected("tcp " + chosen)) << "row " << r.number << " reached a printer";
        }
        if (r.number == 1) {
            // Every printer holds exactly the package.
            std::ifstream in(package, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            for (std::size_t n = 0; n < 3; ++n) {
                // Each printer's package lands in "<address>_<tcp port>/firmware-package.bin";
                // printer n is at 127.0.0.(94 + n), so n = 2 reads the folder of .96.
                std::ifstream got(received + "/127.0.0." + std::to_string(94 + n) + "_" +
                                      std::to_string(good.tcpPort(n)) + "/firmware-package.bin",
                                  std::ios::binary);
                std::stringstream gotBytes;
                gotBytes << got.rdbuf();
                // The comparison is byte for byte, so a truncated or repeated section fails.
                EXPECT_TRUE(gotBytes.str() == bytes.str()) << "printer " << n;
            }
        }
    }
    // Removed again so a later run with the same process id starts empty.
    std::filesystem::remove_all(received);
}
