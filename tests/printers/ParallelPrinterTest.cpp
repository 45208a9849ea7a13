// The parallel transport end to end: a pseudo-terminal stands in for the
// printer's character device, reached through an LPT alias. A parallel
// printer only takes data: nothing is ever read back. One numbered row per
// case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <filesystem>
#include <functional>

#include "catalogue/ModelNames.h"
#include "connection/PortAliases.h"
#include "connection/PortDiscovery.h"
#include "connection/SystemPrinterLibrary.h"
#include "printers/MainWindowLogic.h"
#include "printers/PrinterDialogLogic.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;

namespace {

// The device side of a pseudo-terminal, raw, so that bytes pass unchanged.
struct Pty {
    // Holds -1 until posix_openpt succeeds. closeMaster resets it, so the descriptor is closed at
    // most once even after an explicit close.
    int master = -1;
    std::string path;
    Pty() {
        // grantpt and unlockpt must run before the slave path that ptsname_r returns can be opened
        // by the program.
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master);
        ::unlockpt(master);
        char name[128];
        ::ptsname_r(master, name, sizeof name);
        path = name;
        // Raw mode turns off line editing and newline translation, so "\r\n" arrives exactly as
        // written.
        termios t{};
        ::tcgetattr(master, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(master, TCSANOW, &t);
    }
    ~Pty() { closeMaster(); }
    void closeMaster() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    // What the program wrote, read until `tail` came or a bounded time passed.
    std::string received(const std::string& tail) {
        std::string out;
        // Polls at most 50 times, 100 ms each (about five seconds), and stops once the data ends
        // with tail. On timeout it returns what arrived, so callers compare the result with the
        // tail.
        for (int i = 0; i < 50 && !out.ends_with(tail); ++i) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char b[512];
            ssize_t n = ::read(master, b, sizeof b);
            if (n > 0) out.append(b, static_cast<std::size_t>(n));
        }
        return out;
    }
};

// A program folder whose port aliases map LPT1 to the pseudo-terminal, and
// whose parallel devices are looked for under a folder of the test's own.
struct Bench {
    test::AppFixture f;
    Pty pty;
    std::filesystem::path dev;
    std::shared_ptr<PortAliasFile> aliases;
    std::unique_ptr<test::StartedMainWindow> window;

    // dev/usb is created first so a device node can be linked into it later. The alias file gets
    // no serial devices and looks for parallel ones under dev whenever it is asked.
    Bench(const std::string& entries, const std::string& aliasFile) {
        dev = f.env.root() / "dev";
        std::filesystem::create_directories(dev / "usb");
        f.env.write("files/PrinterList.txt", entries);
        f.env.write("files/PortAliases.ini", aliasFile);
        aliases = std::make_shared<PortAliasFile>(
            f.env.files() / "PortAliases.ini", [] { return std::vector<std::string>{}; },
            [this] { return PortAliasFile::DetectParallelDevicesIn(dev); });
        // The callback installs the system printer library and port enumerator on this alias file,
        // so opening LPT1 reaches the pseudo-terminal's path.
        window = std::make_unique<test::StartedMainWindow>(f, std::vector<std::string>{"p"}, [this](AppContext& ctx) {
            ctx.setPrinterLibrary(std::make_unique<SystemPrinterLibrary>(aliases, test::ShortDeviceTimings()));
            ctx.portEnumerator = std::make_unique<SystemPortEnumerator>(*aliases);
        });
    }
    AppContext& ctx() { return window->ctx; }
    PrinterChannel& channel() { return ctx().printerChannel; }
    // Returns the read result code, a colon and the bytes read, e.g. "0:" for a successful read of
    // nothing.
    std::string readOnce() {
        std::uint8_t b[64];
        std::size_t n = 0;
        int r = channel().ChannelRead(b, sizeof b, &n);
        return std::to_string(r) + ":" + std::string(reinterpret_cast<char*>(b), n);
    }
};

// Alias file text that maps LPT1 to the pseudo-terminal's slave path.
std::string lpt1(const Pty& pty) { return "[LPT]\r\nLPT1=" + pty.path + "\r\n"; }
const std::string kEntry = std::string(models::kZL100) + "|LPT|LPT1||\r\n";

struct ParallelCase {
    int number;
    const char* name;
    std::function<void()> run;
};

// Lets gtest print a parameter as its row number and name.
void PrintTo(const ParallelCase& c, std::ostream* os) { *os << "row " << c.number << " " << c.name; }

const std::vector<ParallelCase>& ParallelCases() {
    static const std::vector<ParallelCase> cases = {
        {1, "ConfigurationPageThroughTheLptAlias",
         [] {
             Pty pty;
             Bench b(kEntry, lpt1(pty));
             b.window->logic.functions().RunCommandButton("btnPrintConfigInfo");
             EXPECT_TRUE(pty.received("SELFTEST\r\n").ends_with("SELFTEST\r\n"));
             // A write after the button must not return kOk, which shows the button closed the
             // port.
             EXPECT_NE(b.channel().ChannelWrite(std::string_view("x")), prt::kOk) << "the port was closed";
         }},
        {2, "NothingIsReadBack",
         [] {
             Pty pty;
             Bench b(kEntry, lpt1(pty));
             ASSERT_EQ(b.channel().ChannelOpen("LPT1"), 0);
             EXPECT_EQ(b.channel().ChannelWrite("SELFTEST\r\n"), 0);
             EXPECT_EQ(pty.received("SELFTEST\r\n"), "SELFTEST\r\n");
             // A read on the parallel port succeeds with zero bytes.
             EXPECT_EQ(b.readOnce(), "0:");
             char sn[32];
             // Asking for the serial number must fail with kReadFailed, since no reply can be
             // read.
             EXPECT_EQ(b.ctx().printerLibrary->TSPL_GetSN(b.channel().tsplHandle(), sn, sizeof sn), prt::kReadFailed);
             EXPECT_EQ(pty.received("ZZZGETSN\r\n"), "ZZZGETSN\r\n") << "the question went out all the same";
             EXPECT_EQ(b.channel().ChannelClose(), 0);
         }},
        {3, "DeviceGoneWhileOpen",
         [] {
             Pty pty;
             Bench b(kEntry, lpt1(pty));
             ASSERT_EQ(b.channel().ChannelOpen("LPT1"), 0);
             // Closing the master makes the device fail under the open channel. Write and read
             // must both report kDisconnected, yet closing the channel still returns 0.
             pty.closeMaster();
             EXPECT_EQ(b.channel().ChannelWrite("SELFTEST\r\n"), prt::kDisconnected);
             EXPECT_EQ(b.readOnce(), std::to_string(prt::kDisconnected) + ":");
             EXPECT_EQ(b.channel().ChannelClose(), 0);
         }},
        {4, "UsbPrinterNodeIsListedWhenTheDialogIsShownAgain",
         [] {
             Pty pty;
             Bench b("", "");
             PrinterDialogLogic dialog(
                 b.ctx(), b.window->logic, [&](const std::string& kind) { return b.window->logic.listPorts(kind); },
                 [](const std::string&) {});
             // First listing, made before any node exists under dev/usb, so no parallel port is
             // offered.
             dialog.prepareAdd();
             dialog.show();
             dialog.portTypeChanged("LPT");
             EXPECT_TRUE(dialog.state.parallelPorts.empty());
             // The printer is plugged in while the dialog is open: the
             // kernel's printer driver gives it usb/lp0.
             std::filesystem::create_symlink(pty.path, b.dev / "usb" / "lp0");
             // Showing the dialog again relists the ports, and the relisting finds the new usb/lp0
             // link.
             dialog.prepareAdd();
             dialog.show();
             dialog.portTypeChanged("LPT");
             ASSERT_EQ(dialog.state.parallelPorts, std::vector<std::string>{"LPT1:"});
             EXPECT_EQ(dialog.portParameter(), "LPT1");
             // The name stays with the device and opens it.
             ASSERT_EQ(b.channel().ChannelOpen("LPT1"), 0);
             EXPECT_EQ(b.channel().ChannelWrite("SELFTEST\r\n"), 0);
             EXPECT_EQ(pty.received("SELFTEST\r\n"), "SELFTEST\r\n");
             b.channel().ChannelClose();
         }},
    };
    return cases;
}

class ParallelPrinter : public ::testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelPrinter, Case) {
    SCOPED_TRACE("row " + std::to_string(GetParam().number) + ": " + GetParam().name);
    GetParam().run();
}

// Names are the zero-padded number followed by the name, e.g.
// "01_ConfigurationPageThroughTheLptAlias", so the tests list in row order.
INSTANTIATE_TEST_SUITE_P(Rows, ParallelPrinter, ::testing::ValuesIn(ParallelCases()),
                         [](const ::testing::TestParamInfo<ParallelCase>& info) {
                             char number[8];
                             std::snprintf(number, sizeof number, "%02d_", info.param.number);
                             return number + std::string(info.param.name);
                         });

}  // namespace
