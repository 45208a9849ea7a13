#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// Serves simulated printers over real transports: TCP listeners on loopback
// addresses and pseudo-terminals standing in for serial ports. One thread
// runs run(); answers are sent when the printer's clock says they are ready,
// so a reply delay is a real delay here.
//
// A TCP client whose text runs past kMaxLineWithoutEnd bytes without a line
// end (SimulatedPrinter::bytesWithoutLineEnd) is disconnected. Each round
// reads at most kReadBudget bytes from one connection, so a client that
// streams without pause does not keep the others waiting.
class SimServer {
public:
    static constexpr std::size_t kMaxLineWithoutEnd = 64 * 1024;
    static constexpr std::size_t kReadBudget = 64 * 1024;

    SimServer() = default;
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Listens on address:port (port 0: the system picks one). Only addresses
    // in 127.0.0.0/8 are accepted. Returns the bound port, or -1 with *error.
    int listenTcp(const std::string& address, int port, std::shared_ptr<SimulatedPrinter> printer, std::string* error);
    // Opens a pseudo-terminal for the printer; returns the path of the
    // terminal side a program opens as its serial device, or "" with *error.
    std::string openPty(std::shared_ptr<SimulatedPrinter> printer, std::string* error);

    // Called with one line for each piece of traffic: "<where> < N bytes: …"
    // for what a host wrote, "<where> > N bytes: …" for what the printer
    // answered (printable bytes as they are, others escaped, long pieces
    // cut), and "<where> connected" / "<where> closed" for TCP connections;
    // <where> is "tcp ADDRESS:PORT" or "serial PATH"; a client dropped for
    // an endless line gets "<where> dropped: no line end in N bytes" before
    // its "closed". Called from run()'s
    // thread; it must not wait for its output. Unset (the default): no log.
    void setLog(std::function<void(std::string)> log) { log_ = std::move(log); }

    // Serves until stop() (from another thread or a signal handler).
    void run();
    void stop() { stop_ = true; }

private:
    struct Endpoint {
        enum class Kind { Listener, Client, Pty } kind;
        int fd = -1;
        int keepOpenFd = -1;  // the pty's terminal side, held so the master never sees a hang-up
        std::shared_ptr<SimulatedPrinter> printer;
        std::string name;               // "tcp ADDRESS:PORT" / "serial PATH", for the log
        bool secretAnswerNext = false;  // the next answer is a secret: the log masks it
        bool paused = false;            // a listener closed while its printer reboots
        std::string address{};          // a listener's address and port, to listen again
        int port = 0;
    };
    // Listeners of rebooting printers stop listening (connections are
    // refused) and listen again once their printer is back.
    void pauseRebootingListeners();
    // A non-blocking listening socket on address:port (0: any free port);
    // -1 and *error when it cannot listen.
    static int openListener(const std::string& address, int port, int* bound, std::string* error);
    // Reads up to `budget` bytes (a listener: accepts a connection).
    void serveInput(Endpoint& e, std::vector<Endpoint>& added, std::size_t budget = kReadBudget);
    bool flushOutput(Endpoint& e);
    void closeEndpoint(Endpoint& e);
    // Secrets (passwords) are masked in the log (sim/SecretMask.h).
    void logTraffic(Endpoint& e, const char* direction, const std::uint8_t* bytes, std::size_t size);

    std::function<void(std::string)> log_;
    std::vector<Endpoint> endpoints_;
    std::atomic<bool> stop_{false};
};

// True for a dotted IPv4 address in 127.0.0.0/8.
bool IsLoopbackAddress(const std::string& address);

}  // namespace zarvo::sim
