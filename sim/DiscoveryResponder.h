#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zarvo::sim {

// How one simulated printer answers the network search.
struct DiscoveryAnswer {
    std::string address;       // its loopback address
    int tcpPort = 9100;        // line 1 carries ":port" when not 9100
    std::string model;         // line 2
    std::string name;          // line 8
    std::string serialNumber;  // line 6
    bool silent = false;       // answer=none
    bool twice = false;        // answer=twice
    bool badAddress = false;   // answer=badip: line 1 is not an address
    int lines = 8;             // answerlines=N: only the first N lines
    int delayMs = 0;           // answerdelay=MS

    // The datagram: lines joined by CR LF (line 1 address, 2 model, 3 MAC,
    // 4 firmware version, 5 subnet mask, 6 serial number, 7 gateway, 8 name).
    std::string datagram() const;
};

// Takes the search keys (answer=, answerlines=, answerdelay=, name=) out of
// a printer's setup text; the rest is returned for PrinterSetup::parse.
// nullopt and *error on a bad value.
std::optional<std::string> TakeDiscoveryKeys(std::string_view setup, DiscoveryAnswer& answer, std::string* error);

// A UDP socket on a loopback address that answers the search query with one
// datagram per simulated printer, sent from that socket to the asker. Only
// the exact 24-byte query is answered; anything else is ignored. Answers are
// sent from a thread of its own, at their delay plus an even share of
// `spreadMs` (the first at 0, the last at spreadMs), as real printers do.
class DiscoveryResponder {
public:
    DiscoveryResponder() = default;
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    // Binds address:port (port 0: the system picks one). Only addresses in
    // 127.0.0.0/8 are accepted, never the wildcard. Returns the bound port,
    // or -1 with *error.
    int bind(const std::string& address, int port, std::string* error);
    void add(DiscoveryAnswer answer);
    void setSpreadMs(int ms) { spreadMs_ = ms; }
    // Serves on a thread of its own until stop() or destruction.
    void start();
    void stop();
    // Queries answered so far.
    int queries() const { return queries_.load(); }

private:
    void run();

    std::vector<int> fds_;
    std::mutex mutex_;
    std::vector<DiscoveryAnswer> answers_;
    int spreadMs_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::thread thread_;
};

}  // namespace zarvo::sim
