// The real transports: TCP to a zarvo-sim process on loopback, serial over
// pseudo-terminals, USB with no printer attached.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "connection/PortDiscovery.h"
#include "connection/PrinterChannel.h"
#include "connection/SystemPrinterLibrary.h"
#include "connection/TDevNewPrt.h"
#include "sim/SimulatedPrinterLibrary.h"
#include "support/DeviceTimings.h"
#include "support/RecordingUiPort.h"
#include "support/SimProcess.h"

namespace zarvo {
namespace {

using test::SimProcess;

// Channel wired to the real SystemPrinterLibrary with the system clock, short device timings and
// port aliases that tests fill per case. The translation lambda returns keys unchanged, so box
// texts show the message keys themselves.
struct SystemFixture {
    std::shared_ptr<FixedPortAliases> aliases = std::make_shared<FixedPortAliases>();
    SystemPrinterLibrary library{aliases, test::ShortDeviceTimings()};
    SystemClock clock;
    test::RecordingUiPort ui;
    UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
    PrinterChannel channel{clock, messages};
    SystemFixture() {
        channel.setLibrary(&library);
        // Language 1 makes the channel's language handle the TSPL one.
        channel.setLanguage(1);
    }
};

std::string net(int port, const char* host = "127.0.0.1") {
    return "NET," + std::string(host) + ":" + std::to_string(port);
}

// Reads a reply up to its line end with the channel (bounded number of reads).
std::string readLine(PrinterChannel& channel) {
    std::string out;
    for (int i = 0; i < 50 && out.find('\n') == std::string::npos; ++i) {
        std::uint8_t b[256];
        std::size_t n = 0;
        // A failing read ends the loop and returns what was gathered so far.
        if (channel.ChannelRead(b, sizeof b, &n) != prt::kOk) break;
        out.append(reinterpret_cast<char*>(b), n);
    }
    return out;
}

TEST(TcpTransport, RoundTripsWithSimulatedPrintersOnSeveralLoopbackAddresses) {
    // Two simulated printers on distinct loopback addresses, each started with port 0; tcpPort(i)
    // gives the port the i-th one got.
    SimProcess sim({"--printer", "127.0.0.1:0,sn=FIRST", "--printer", "127.0.0.2:0,profile=cpcl,sn=SECOND"});
    ASSERT_TRUE(sim.ready());
    SystemFixture f;
    ASSERT_EQ(f.channel.ChannelCreate("Kittiwake"), 0);
    ASSERT_EQ(f.channel.ChannelOpen(net(sim.tcpPort(0))), 0);
    char sn[32];
    EXPECT_EQ(f.library.TSPL_GetSN(f.channel.tsplHandle(), sn, sizeof sn), 0);
    EXPECT_STREQ(sn, "FIRST");
    EXPECT_EQ(f.channel.ChannelWrite("ZZZGETSN\r\n"), 0);
    EXPECT_EQ(readLine(f.channel), "FIRST\r\n");
    f.channel.ChannelClose();

    // A worker's own handle to the second printer, at the same time as the channel's.
    PrinterHandle worker = kNullHandle;
    ASSERT_EQ(f.channel.HandleCreate(&worker, "Kittiwake"), 0);
    ASSERT_EQ(f.channel.HandleOpen(worker, net(sim.tcpPort(1), "127.0.0.2")), 0);
    // The channel reconnects to the first printer while the worker's handle stays on the second.
    // The worker's reply must be SECOND, so the two connections do not mix.
    ASSERT_EQ(f.channel.ChannelOpen(net(sim.tcpPort(0))), 0);
    std::string q = "ZZZGETSN\r\n";
    EXPECT_EQ(f.channel.HandleWrite(worker, reinterpret_cast<const std::uint8_t*>(q.data()), q.size()), 0);
    std::uint8_t b[64];
    std::size_t n = 0;
    std::string reply;
    // TCP may split the reply, so reads repeat until a line end arrives, at most 50 times.
    for (int i = 0; i < 50 && reply.find('\n') == std::string::npos; ++i) {
        ASSERT_EQ(f.channel.HandleRead(worker, b, sizeof b, &n), 0);
        reply.append(reinterpret_cast<char*>(b), n);
    }
    EXPECT_EQ(reply, "SECOND\r\n");
    EXPECT_EQ(f.channel.HandleClose(worker), 0);
    EXPECT_EQ(f.channel.HandleDestroy(worker), 0);
}

// A port on 127.0.0.1 that was just free: bind, learn the number, close.
int freeLoopbackPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(s);
    // Binding to port 0 lets the system pick a free port, and getsockname reports it. After the
    // close nothing listens there, so connecting is refused.
    return ntohs(sa.sin_port);
}

// A listener that never accepts, with its queue filled: further connection
// requests get no answer at all, as from a printer that is switched off.
struct SilentListener {
    int listener = -1;
    std::vector<int> queued;
    int port = 0;
    SilentListener() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(listener, 0);
        socklen_t len = sizeof sa;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        // Nonblocking connects fill the backlog. Each one that becomes writable within 200 ms was
        // completed, and the first that does not shows the queue is full. At most 16 are tried.
        for (int i = 0; i < 16; ++i) {
            int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            queued.push_back(c);
            ::connect(c, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
            pollfd p{c, POLLOUT, 0};
            if (::poll(&p, 1, 200) == 0) break;  // this one was not answered: the queue is full
        }
    }
    // Closes the queued client sockets as well as the listener.
    ~SilentListener() {
        for (int c : queued) ::close(c);
        ::close(listener);
    }
};

// Each case fails through OpenWithMessage and through a TDevNewPrt object, and both must give the
// same text: the _Err_OpenPort key with the result number, a newline, then the port and a reason
// key.
TEST(TcpTransport, OpenFailuresSayThePortAndTheReason) {
    SilentListener silent;
    const std::string noAccess = ::testing::TempDir() + "zarvo-no-access-port";
    {
        // A file with mode 0, aliased as COM9 below, so opening it is refused for lack of
        // permission.
        int fd = ::open(noAccess.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ::close(fd);
        ::chmod(noAccess.c_str(), 0);
    }
    struct Case {
        int n;
        std::string port;
        int result;
        std::string reasonKey;
    };
    // A refused connection gives kOpenFailed and the full listener's silence gives kTimeout. A
    // nonexistent alias path gives kNoDevice, and the mode-0 file gives kOpenFailed with the
    // serial permission reason.
    const Case cases[] = {
        {0, net(freeLoopbackPort()), prt::kOpenFailed, "_Err_OpenReason_Refused"},
        {1, net(silent.port), prt::kTimeout, "_Err_OpenReason_NoAnswer"},
        {2, "COM8,BAUDRATE_9600", prt::kNoDevice, "_Err_OpenReason_NoDevice"},
        {3, "COM9,BAUDRATE_9600", prt::kOpenFailed, "_Err_OpenReason_PermissionSerial"},
    };
    for (const Case& c : cases) {
        if (c.n == 3 && ::geteuid() == 0) continue;  // permissions do not stop root
        SCOPED_TRACE(c.n);
        SystemFixture f;
        f.aliases->serial["COM8"] = "/nonexistent/ttyS8";
        f.aliases->serial["COM9"] = noAccess;
        f.channel.ChannelCreate("Kittiwake");
        const std::string expected = "_Err_OpenPort:" + std::to_string(c.result) + "\n" + c.port + ": " + c.reasonKey;

        f.channel.portSetting = c.port;
        EXPECT_FALSE(f.channel.OpenWithMessage());
        EXPECT_EQ(f.channel.lastResult, c.result);
        ASSERT_EQ(f.ui.boxes.size(), 1u);
        EXPECT_EQ(f.ui.boxes[0].text, expected) << "the function's own open";

        // The connection object opens its own handle and says the same.
        TDevNewPrt holder(f.channel);
        // The object reuses the channel's TSPL handle rather than creating one.
        holder.connection().SetHandle(f.channel.tsplHandle());
        holder.portSetting = c.port;
        std::string message;
        EXPECT_FALSE(holder.OpenConnection(false, &message));
        EXPECT_EQ(message, expected) << "the connection object's open";
    }
    ::unlink(noAccess.c_str());
}

// A library whose every open is refused by the system for lack of permission,
// as for a user outside the port's group or without the udev rule; root is not
// stopped by file permissions, so the refusal is made here.
class PermissionDeniedLibrary : public sim::SimulatedPrinterLibrary {
public:
    // Every open fails and the errno reported is EACCES, so the channel picks a permission reason
    // whatever the port.
    int PortOpen(IoLibrary, PrinterHandle, const std::string&) override { return prt::kOpenFailed; }
    int LastOpenErrno(IoLibrary, PrinterHandle) override { return EACCES; }
};

TEST(OpenFailure, PermissionDeniedNamesTheRemedyForThePortKind) {
    struct Case {
        int n;
        std::string port;
        std::string reasonKey;
    };
    // USB, serial and parallel each name their own permission key, and NET gets the general one.
    const Case cases[] = {
        {0, "USB", "_Err_OpenReason_PermissionUsb"},
        {1, "COM3,BAUDRATE_9600", "_Err_OpenReason_PermissionSerial"},
        {2, "LPT1", "_Err_OpenReason_PermissionParallel"},
        {3, "NET,127.0.0.1:9100", "_Err_OpenReason_Permission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        PermissionDeniedLibrary library;
        SystemClock clock;
        test::RecordingUiPort ui;
        UiChannelMessages messages{ui, [](const std::string& k) { return k; }};
        PrinterChannel channel{clock, messages};
        channel.setLibrary(&library);
        channel.setLanguage(1);
        channel.ChannelCreate("Kittiwake");
        channel.portSetting = c.port;
        EXPECT_FALSE(channel.OpenWithMessage());
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text,
                  "_Err_OpenPort:" + std::to_string(prt::kOpenFailed) + "\n" + c.port + ": " + c.reasonKey);
    }
}

TEST(TcpTransport, PrinterClosingMidWriteIsAnError) {
    // drop=1000 makes the simulated printer hang up after a thousand bytes.
    SimProcess sim({"--printer", "127.0.0.1:0,drop=1000"});
    ASSERT_TRUE(sim.ready());
    SystemFixture f;
    f.channel.ChannelCreate("Kittiwake");
    ASSERT_EQ(f.channel.ChannelOpen(net(sim.tcpPort())), 0);
    // Far more than socket buffers hold, so the write is still going when
    // the printer hangs up.
    std::vector<std::uint8_t> big(16 * 1024 * 1024, 'x');
    int r = f.channel.ChannelWrite(big.data(), big.size());
    EXPECT_TRUE(r == prt::kDisconnected || r == prt::kWriteFailed) << r;
    std::uint8_t b[8];
    std::size_t n = 0;
    // Once the printer has hung up, reads fail too and report no bytes.
    EXPECT_NE(f.channel.ChannelRead(b, sizeof b, &n), prt::kOk);
    EXPECT_EQ(n, 0u);
}

TEST(TcpTransport, PrinterClosingMidReadIsAnError) {
    SimProcess sim({"--printer", "127.0.0.1:0,sn=ABCDEF,drop=12"});
    ASSERT_TRUE(sim.ready());
    SystemFixture f;
    f.channel.ChannelCreate("Kittiwake");
    ASSERT_EQ(f.channel.ChannelOpen(net(sim.tcpPort())), 0);
    // The query is answered, then the 12th byte makes the printer hang up
    // while the host waits for more.
    EXPECT_EQ(f.channel.ChannelWrite("ZZZGETSN\r\nXY"), 0);
    std::uint8_t b[64];
    std::size_t n = 0;
    int r = prt::kOk;
    std::string got;
    // Reads repeat while they succeed, up to 50 times, until the hang-up shows as a failure.
    for (int i = 0; i < 50 && r == prt::kOk; ++i) {
        r = f.channel.ChannelReadEOF(b, 0, sizeof b, 0, 0, &n);
        got.append(reinterpret_cast<char*>(b), n);
    }
    EXPECT_EQ(r, prt::kDisconnected);
    EXPECT_EQ(got, "");  // a printer that drops discards its pending answer
    // After the hang-up, writes also report kDisconnected.
    EXPECT_EQ(f.channel.ChannelWrite("more"), prt::kDisconnected);
}

TEST(TcpTransport, SilentPrinterGivesNoSerialNumberInBoundedTime) {
    SimProcess sim({"--printer", "127.0.0.1:0,silent=1"});
    ASSERT_TRUE(sim.ready());
    SystemFixture f;
    f.channel.ChannelCreate("Kittiwake");
    ASSERT_EQ(f.channel.ChannelOpen(net(sim.tcpPort())), 0);
    char sn[32];
    // The short device timings bound how long TSPL_GetSN waits before giving kReadFailed.
    EXPECT_EQ(f.library.TSPL_GetSN(f.channel.tsplHandle(), sn, sizeof sn), prt::kReadFailed);
}

TEST(TcpTransport, SimulatorRefusesAddressesOutsideLoopback) {
    SimProcess sim({"--printer", "0.0.0.0:0"});
    EXPECT_FALSE(sim.ready());
}

// ---- serial -------------------------------------------------------------------------

struct Pty {
    // The channel opens the slave path through a COM alias while the test reads and writes the
    // master side.
    int master = -1;
    std::string path;
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master);
        ::unlockpt(master);
        char name[128];
        ::ptsname_r(master, name, sizeof name);
        path = name;
    }
    ~Pty() { closeMaster(); }
    void closeMaster() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    // Polls the master in 100 ms steps, at most 50 of them, until want bytes have arrived. It may
    // return fewer.
    std::string readAvailable(std::size_t want) {
        std::string out;
        for (int i = 0; i < 50 && out.size() < want; ++i) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char b[256];
            ssize_t n = ::read(master, b, sizeof b);
            if (n > 0) out.append(b, static_cast<std::size_t>(n));
        }
        return out;
    }
};

TEST(SerialTransport, PseudoTerminalCarriesBytesBothWays) {
    Pty pty;
    SystemFixture f;
    f.aliases->serial["COM7"] = pty.path;
    f.channel.ChannelCreate("Kittiwake");
    f.channel.portSetting = "COM7,BAUDRATE_115200";
    ASSERT_EQ(f.channel.ChannelOpen(f.channel.portSetting), 0);
    EXPECT_TRUE(f.channel.comOpen());
    // Control bytes and a zero byte must pass through unchanged, all six of them.
    EXPECT_EQ(f.channel.ChannelWrite(std::string_view("\x1B\x1B\x08\0\r\n", 6)), 0);
    EXPECT_EQ(pty.readAvailable(6), std::string("\x1B\x1B\x08\0\r\n", 6));  // raw: no translation
    ASSERT_EQ(::write(pty.master, "OK\r\n", 4), 4);
    EXPECT_EQ(readLine(f.channel), "OK\r\n");

    // A second handle cannot take the same serial device.
    PrinterHandle other = kNullHandle;
    f.channel.HandleCreate(&other, "Kittiwake");
    // The channel's own handle still holds COM7, so the second handle's open fails with
    // kOpenFailed.
    EXPECT_EQ(f.channel.HandleOpen(other, "COM7,BAUDRATE_9600"), prt::kOpenFailed);
    // Unknown alias and unknown baud rate.
    EXPECT_EQ(f.channel.HandleOpen(other, "COM8,BAUDRATE_9600"), prt::kNoDevice);
    f.channel.ChannelClose();
    // After ChannelClose the device is free, so the only problem left is baud rate 12345, which
    // gives kBadPortSetting.
    EXPECT_EQ(f.channel.HandleOpen(other, "COM7,BAUDRATE_12345"), prt::kBadPortSetting);
}

TEST(SerialTransport, DeviceDisappearingWhileOpenIsAnError) {
    Pty pty;
    SystemFixture f;
    f.aliases->serial["COM7"] = pty.path;
    f.channel.ChannelCreate("Kittiwake");
    ASSERT_EQ(f.channel.ChannelOpen("COM7,BAUDRATE_9600"), 0);
    // Closing the master takes the device away. Reads and writes then report kDisconnected, yet
    // ChannelClose still returns 0.
    pty.closeMaster();
    std::uint8_t b[8];
    std::size_t n = 0;
    EXPECT_EQ(f.channel.ChannelRead(b, sizeof b, &n), prt::kDisconnected);
    EXPECT_EQ(f.channel.ChannelWrite("data"), prt::kDisconnected);
    EXPECT_EQ(f.channel.ChannelClose(), 0);
}

TEST(SerialTransport, SimulatorPseudoTerminalAnswersTheSerialNumber) {
    SimProcess sim({"--serial", "sn=SERIAL-9"});
    ASSERT_TRUE(sim.ready());
    SystemFixture f;
    // The simulator provides a pseudo-terminal at serialPath(), reached here through alias COM4.
    f.aliases->serial["COM4"] = sim.serialPath();
    f.channel.ChannelCreate("Kittiwake");
    ASSERT_EQ(f.channel.ChannelOpen("COM4,BAUDRATE_9600"), 0);
    char sn[32];
    EXPECT_EQ(f.library.TSPL_GetSN(f.channel.tsplHandle(), sn, sizeof sn), 0);
    EXPECT_STREQ(sn, "SERIAL-9");
}

// ---- USB and LPT without hardware ----------------------------------------------------

TEST(UsbTransport, NoPrinterAttached) {
    SystemFixture f;
    f.channel.ChannelCreate("Kittiwake");
    // With no USB printer, the open, the id lookup and both VidPid queries report kNoDevice or an
    // empty id.
    EXPECT_EQ(f.channel.ChannelOpen("USB"), prt::kNoDevice);
    EXPECT_EQ(UsbIdOfSelectedPrinter(f.library), "");
    char id[kVidPidBufferSize];
    EXPECT_EQ(f.library.GetVidPid(id, sizeof id), prt::kNoDevice);
    std::uint8_t ident[255];
    std::size_t len = 0;
    EXPECT_EQ(f.library.DevInfo_UsbDevInfo_VidPid(f.library.DevInfo_UsbDevCount(), nullptr, &len, ident, sizeof ident),
              prt::kNoDevice);
}

TEST(ParallelTransport, MissingDevice) {
    SystemFixture f;
    // LPT9 points to a path that does not exist, and LPT0 has no alias; both give kNoDevice.
    f.aliases->parallel["LPT9"] = "/nonexistent/lp8";
    f.channel.ChannelCreate("Kittiwake");
    EXPECT_EQ(f.channel.ChannelOpen("LPT9"), prt::kNoDevice);
    EXPECT_EQ(f.channel.ChannelOpen("LPT0"), prt::kNoDevice);
}

}  // namespace
}  // namespace zarvo
