#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics/DiagnosticsContext.h"

namespace zarvo {

// The items of cmbDHCP, and no item selected (nothing was read).
inline constexpr int kDhcpOn = 0;
inline constexpr int kDhcpOff = 1;
inline constexpr int kDhcpNone = -1;

// The three address rows of the network settings window, top to bottom: IP
// address, subnet mask, default gateway.
inline constexpr std::size_t kAddressRows = 3;
inline constexpr std::size_t kAddressParts = 4;
using AddressFields = std::array<std::string, kAddressParts>;

// One address row: the setting it reads and writes and its caption (language
// key and the text shown when the key is missing).
struct AddressRowInfo {
    std::string_view setting;
    const char* captionKey;
    const char* defaultCaption;
};
const std::array<AddressRowInfo, kAddressRows>& AddressRowInfos();
inline constexpr const char* kDhcpCaptionKey = "FormParaSet_Sanderling_lblDHCP";
inline constexpr const char* kDhcpDefaultCaption = "自动获取IP：";

// What the window shows: the DHCP item and the four fields of each row.
struct NetworkFields {
    int dhcpItem = kDhcpNone;
    std::array<AddressFields, kAddressRows> rows{};
};

// Which settings the window reads and writes (DHCP, IP, mask, gateway): each
// is on for a base model of the Ethernet list.
struct NetworkFlags {
    bool dhcp = false;
    std::array<bool, kAddressRows> rows{};
    static NetworkFlags For(const std::string& baseModel);
};

// The twelve address fields are enabled only while "OFF" is selected.
constexpr bool AddressFieldsEnabled(int dhcpItem) { return dhcpItem == kDhcpOff; }

// The four fields an address answer fills: an answer longer than six
// characters split at "." (its first four parts, trimmed). nullopt leaves the
// fields as they are: a short answer, or one with fewer than four parts.
std::optional<AddressFields> AddressParts(std::string_view answer);

// What Set sends, decided before anything is sent: the settings with their
// values in order, or the first field that is not an octet (row, part) among
// the rows that would be sent. A row with an empty field is skipped; the IP
// row is sent only while "OFF" is selected; DHCP only when an item is selected.
struct NetworkSetPlan {
    std::vector<std::pair<std::string_view, std::string>> commands;
    std::optional<std::pair<std::size_t, std::size_t>> refused;
};
NetworkSetPlan PlanNetworkSet(const NetworkFields& fields, const NetworkFlags& flags);

enum class NetworkSetResult {
    Done,       // every setting written
    NotListed,  // the model has no Ethernet settings: nothing sent
    Refused,    // a field is not an octet: nothing sent, its message shown
    NotOpened,  // the port did not open (its message was shown)
    Failed,     // a write failed: "_Err_ParaSet" shown, the rest not sent
};

// The Ethernet settings of the selected printer (DHCP, IP address, subnet
// mask, default gateway), read and written as text key/value settings through
// the library that ChannelLanguage picks. Each exchange opens the port and
// closes it and releases the handle on every path. Messages go through the
// connection's message boxes, so both may run off the window's thread.
class NetworkSettings {
public:
    explicit NetworkSettings(DiagnosticsContext ctx);

    const NetworkFlags& flags() const { return flags_; }

    // Opening: reads the flagged settings into `fields` ("on"/"off" selects
    // the item; an address answer fills its row as AddressParts says; other
    // answers change nothing). False when the port did not open.
    bool Read(NetworkFields& fields);
    // btnSet: for a model of the Ethernet list, checks the fields, opens the
    // port and writes each planned setting lower-cased. The first failed
    // write stops the writing. Success shows nothing.
    NetworkSetResult Set(const NetworkFields& fields);

    // The message of a refused field: its row's caption, the part and the text.
    std::string RefusalText(const NetworkFields& fields, std::size_t row, std::size_t part) const;
    // A language text, or `fallback` when the language file lacks the key.
    std::string Text(const char* key, const char* fallback) const;

private:
    DiagnosticsContext ctx_;
    bool listed_ = false;
    NetworkFlags flags_;
};

}  // namespace zarvo
