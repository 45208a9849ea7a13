#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The stand-in firmware tool of the program folder (FWUpdate/Dfu Update
// Tool): lists USB devices in DFU mode and flashes a firmware file into the
// chosen one with dfu-util. This part has no Qt; the window and the command
// line in main.cpp use it.
namespace zarvo::dfutool {

// One USB device with a DFU interface (class FE, subclass 01).
struct DfuDevice {
    std::uint16_t vid = 0, pid = 0;
    int bus = 0;
    std::string path;          // "bus-port.port…", as dfu-util's --path takes it
    std::string text() const;  // "VID:PID at bus-path"
};

// The DFU devices attached now; empty when there are none or USB cannot be read.
std::vector<DfuDevice> ListDfuDevices();

// dfu-util on PATH, or nullopt.
std::optional<std::string> FindDfuUtil();

// The arguments that download `file` into `device` (alternate setting 0).
std::vector<std::string> DfuUtilArguments(const DfuDevice& device, const std::string& file);

// Runs dfu-util with `args`, handing each piece of its output (standard
// output and error together) to `output`. Its exit status, or -1 when it
// could not be started (*error says why).
int RunDfuUtil(const std::string& program, const std::vector<std::string>& args,
               const std::function<void(const std::string&)>& output, std::string* error);

// Parses "VID:PID" (hexadecimal) with an optional ",PATH".
std::optional<DfuDevice> ParseDevice(const std::string& text);

// The text under `key` in the utility's language file beside the program
// folder (files/UtilityForLabelLanguage.ini), in the language of the
// locale (LC_ALL, LC_MESSAGES, LANG: Chinese 2052, Taiwan and Hong Kong
// 1028, else English 1033); `fallback` when the file or key is missing.
// "{0}" is replaced by `argument`.
std::string Text(const char* key, const char* fallback, const std::string& argument = {});

inline constexpr const char* kNoDfuUtil =
    "dfu-util was not found. Install the Debian package \"dfu-util\" (apt install dfu-util).";
inline constexpr const char* kNoDevice =
    "No USB device in DFU mode was found. Switch the printer to DFU mode and connect it by USB.";

}  // namespace zarvo::dfutool
