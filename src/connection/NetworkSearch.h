#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

class IniStore;

// The query every network printer answers: 24 bytes, no prefix, no line end.
inline constexpr std::string_view kSearchQuery = "getval \"printer_message\"";
// Name lines: the picker shows line 2 of an answer, the batch update line 8.
inline constexpr int kPickerNameLine = 2;
inline constexpr int kBatchNameLine = 8;
// Longest name shown; longer names are cut.
inline constexpr std::size_t kMaxShownNameChars = 64;
// Largest datagram read; anything beyond is cut off by the socket.
inline constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
// Environment variable that keeps every datagram inside 127.0.0.0/8.
inline constexpr const char* kLoopbackOnlyVariable = "ZARVO_LOOPBACK_ONLY";

// Section NetSearch of files/Option.ini.
struct SearchSettings {
    std::string target = "255.255.255.255";
    std::uint16_t pickerPort = 3289;
    std::uint16_t batchPort = 8089;
    std::string bindAddress;  // empty: chosen from the target (see ScanNetworkPrinters)

    // Missing or unusable values keep their defaults.
    static SearchSettings read(IniStore& store, const std::filesystem::path& optionFile);
};

// One answering printer: the name from the caller's name line and the
// address from line 1 ("a.b.c.d" or "a.b.c.d:port").
struct FoundPrinter {
    std::string name;
    std::string address;
    bool operator==(const FoundPrinter&) const = default;
};

// Takes an answer apart. Line 1 must be a dotted IPv4 address, optionally
// followed by ":port", and nothing else; any other answer is dropped
// (nullopt), since the address ends up in the printer list and in the port
// the batch update connects to. An answer with fewer lines than nameLine gets
// an empty name.
std::optional<FoundPrinter> ParseSearchAnswer(std::string_view datagram, int nameLine);
// A name from the network as it may be shown: invalid UTF-8 becomes U+FFFD,
// control characters are removed, at most kMaxShownNameChars characters.
std::string ShownPrinterName(std::string_view raw);
// True for a dotted IPv4 address in 127.0.0.0/8.
bool IsLoopbackIpv4(const std::string& address);
// True when ZARVO_LOOPBACK_ONLY is set (to anything).
bool LoopbackOnlyRequested();

struct ScanOptions {
    std::string target = "255.255.255.255";
    std::string bindAddress;
    // How long one receive waits; the scan ends after `emptyReceives`
    // receives in a row that got nothing.
    int receiveTimeoutMs = 1000;
    int emptyReceives = 3;
    // Set from another thread to end the scan at once (checked every few ms).
    const std::atomic<bool>* stop = nullptr;
    // Overrides the loopback-only check of the environment (tests of the guard).
    std::optional<bool> loopbackOnly;
};

// How a scan ended. messageKey is a language key (empty on success);
// detail says what the system reported.
struct NetworkScanResult {
    bool ok = true;
    std::string messageKey;
    std::string detail;
    int rows = 0;
    bool stopped = false;
};

inline constexpr const char* kSearchMsgLoopbackOnly = "FormNetSearch_MSGLoopbackOnly";
inline constexpr const char* kSearchMsgBadTarget = "FormNetSearch_MSGBadTarget";
inline constexpr const char* kSearchMsgSocket = "FormNetSearch_MSGSocket";
inline constexpr const char* kSearchMsgSend = "FormNetSearch_MSGSend";

// Sends the query once to target:port from a socket with broadcast enabled
// and hands `sink` one row per valid answer, in arrival order, on the calling
// thread. Local address: 127.0.0.1 for a loopback target, else bindAddress
// when set, else the address of the interface that carries the default
// route. Answers are handled as they come, without a pause. The socket is
// closed on every path.
NetworkScanResult ScanNetworkPrinters(std::uint16_t port, int nameLine,
                                      const std::function<void(const FoundPrinter&)>& sink,
                                      const ScanOptions& options = {});

}  // namespace zarvo
