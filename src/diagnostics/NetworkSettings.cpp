/*
 * Plans, reads and writes a printer's Ethernet settings as key/value text. Read opens the port,
 * asks for DHCP and each flagged address row, and fills the window's fields. Set first builds a
 * whole plan with PlanNetworkSet, so a bad field stops everything before the port is touched, then
 * writes the planned settings in order. Both paths close and release the channel whether or not
 * the open succeeded. Captions and messages come from the language texts, with built-in fallbacks
 * when a key is missing.
 */
#include "diagnostics/NetworkSettings.h"

#include "catalogue/ModelLists.h"
#include "core/TextFiles.h"
#include "parameters/BlockCodec.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueNames.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

namespace {

constexpr const char* kRefusalKey = "FormNet_OctetRefused";
// RefusalText fills {0} with the row caption without its colon, {1} with the 1-based part number
// and {2} with the trimmed field text.
constexpr const char* kRefusalDefault = "{0}第{1}段（“{2}”）不是0到255之间的数字。";
constexpr const char* kSetFailedKey = "_Err_ParaSet";
constexpr const char* kSetFailedDefault = "参数设置失败";

// A caption without the colon it ends with (half or full width).
std::string WithoutColon(std::string caption) {
    caption = trim(caption);
    // At most one colon is removed and the rest trimmed again; a caption with no colon comes back
    // only trimmed.
    for (std::string_view colon : {std::string_view("："), std::string_view(":")})
        if (caption.ends_with(colon)) return trim(caption.substr(0, caption.size() - colon.size()));
    return caption;
}

}  // namespace

const std::array<AddressRowInfo, kAddressRows>& AddressRowInfos() {
    static const std::array<AddressRowInfo, kAddressRows> rows = {{
        {kv::value::EthIp, "FormParaSet_Sanderling_lblIPAddress", "IP地址："},
        {kv::value::EthMask, "FormParaSet_Sanderling_lblSubnet", "子网掩码："},
        {kv::value::EthGateway, "FormParaSet_Sanderling_lblDefautGateway", "默认网关："},
    }};
    return rows;
}

// All four flags follow one membership test, so a listed base model reads and writes DHCP and
// every address row, and an unlisted one none of them.
NetworkFlags NetworkFlags::For(const std::string& baseModel) {
    const bool listed = InNameList(baseModel, lists::kEthernetList);
    NetworkFlags flags;
    flags.dhcp = listed;
    flags.rows.fill(listed);
    return flags;
}

std::optional<AddressFields> AddressParts(std::string_view answer) {
    if (answer.size() <= 6) return std::nullopt;
    const std::vector<std::string> parts = SplitText(std::string(answer), '.');
    if (parts.size() < kAddressParts) return std::nullopt;
    AddressFields fields;
    for (std::size_t i = 0; i < kAddressParts; ++i) fields[i] = trim(parts[i]);
    return fields;
}

NetworkSetPlan PlanNetworkSet(const NetworkFields& fields, const NetworkFlags& flags) {
    NetworkSetPlan plan;
    // DHCP is sent only when the model has it and an item is selected: item 0 sends "ON", item 1
    // "OFF".
    if (flags.dhcp && fields.dhcpItem != kDhcpNone)
        plan.commands.emplace_back(kv::value::EthDhcp, fields.dhcpItem == kDhcpOn ? "ON" : "OFF");
    for (std::size_t row = 0; row < kAddressRows; ++row) {
        if (!flags.rows[row]) continue;
        // The IP address is the printer's own only while DHCP is off.
        if (row == 0 && fields.dhcpItem != kDhcpOff) continue;
        const AddressFields& parts = fields.rows[row];
        bool complete = true;
        for (const std::string& part : parts) complete = complete && !trimView(part).empty();
        // A row with any blank field is left out silently rather than refused, so a half-filled
        // row sends nothing.
        if (!complete) continue;
        std::string value;
        for (std::size_t part = 0; part < kAddressParts; ++part) {
            const auto octet = OctetValue(parts[part]);
            if (!octet) {
                // The first field OctetValue rejects discards every command planned so far, so the
                // plan holds either all commands or none.
                plan.commands.clear();
                plan.refused = std::pair{row, part};
                return plan;
            }
            // Each octet is written back from its number followed by a dot, so octets 10, 0, 0 and
            // 1 give "10.0.0.1." with a trailing dot.
            value += std::to_string(*octet) + ".";
        }
        plan.commands.emplace_back(AddressRowInfos()[row].setting, value);
    }
    return plan;
}

NetworkSettings::NetworkSettings(DiagnosticsContext ctx)
    : ctx_(ctx),
      listed_(InNameList(ctx.globals.PrtBasName, lists::kEthernetList)),
      flags_(NetworkFlags::For(ctx.globals.PrtBasName)) {}

std::string NetworkSettings::Text(const char* key, const char* fallback) const {
    const std::string text = ctx_.channel.messages().Text(key);
    // An empty text from the message store counts as missing, so the fallback is used.
    return text.empty() ? std::string(fallback) : text;
}

std::string NetworkSettings::RefusalText(const NetworkFields& fields, std::size_t row, std::size_t part) const {
    const AddressRowInfo& info = AddressRowInfos()[row];
    std::string text = Text(kRefusalKey, kRefusalDefault);
    text = replaceAll(text, "{0}", WithoutColon(Text(info.captionKey, info.defaultCaption)));
    text = replaceAll(text, "{1}", std::to_string(part + 1));
    return replaceAll(text, "{2}", trim(fields.rows[row][part]));
}

bool NetworkSettings::Read(NetworkFields& fields) {
    ChannelTransport transport(ctx_.channel);
    KeyValueProtocol kv(ctx_.protocolSettings, transport);
    // The exchange runs only if the open succeeds, but CloseAndRelease below runs either way.
    const bool opened = ctx_.channel.OpenWithMessage();
    if (opened) {
        if (flags_.dhcp) {
            const std::string answer = trim(kv.GetVal(kv::value::EthDhcp));
            // The trimmed answer is compared exactly, so "ON" or any other text leaves dhcpItem
            // unchanged.
            if (answer == "on") fields.dhcpItem = kDhcpOn;
            else if (answer == "off") fields.dhcpItem = kDhcpOff;
        }
        for (std::size_t row = 0; row < kAddressRows; ++row) {
            if (!flags_.rows[row]) continue;
            if (auto parts = AddressParts(kv.GetVal(AddressRowInfos()[row].setting))) fields.rows[row] = *parts;
        }
    }
    ctx_.channel.CloseAndRelease();
    return opened;
}

NetworkSetResult NetworkSettings::Set(const NetworkFields& fields) {
    // Models outside the Ethernet list return before planning, so no refusal box appears for them.
    if (!listed_) return NetworkSetResult::NotListed;
    const NetworkSetPlan plan = PlanNetworkSet(fields, flags_);
    if (plan.refused) {
        ctx_.channel.messages().MsgError(RefusalText(fields, plan.refused->first, plan.refused->second));
        return NetworkSetResult::Refused;
    }
    ChannelTransport transport(ctx_.channel);
    KeyValueProtocol kv(ctx_.protocolSettings, transport);
    NetworkSetResult result = NetworkSetResult::Done;
    if (!ctx_.channel.OpenWithMessage()) {
        result = NetworkSetResult::NotOpened;
    } else {
        for (const auto& [setting, value] : plan.commands) {
            // A result of 0 counts as success. Any other result shows the set-failed message once
            // and stops: later settings stay unsent, while earlier ones remain written.
            if (kv.SetValLower(setting, value) == 0) continue;
            ctx_.channel.messages().MsgError(Text(kSetFailedKey, kSetFailedDefault));
            result = NetworkSetResult::Failed;
            break;
        }
    }
    ctx_.channel.CloseAndRelease();
    return result;
}

}  // namespace zarvo
