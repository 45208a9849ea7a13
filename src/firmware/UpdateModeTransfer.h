#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "firmware/SteppedTransfer.h"

namespace zarvo {

class PrinterChannel;

// How a printer is brought into its update mode before the packets go out.
enum class UpdateEntry {
    WifiOta,         // do "wifi_enter_ota" (the Wi-Fi module's image)
    QuickOta,        // do "enter_ota", the printer answers "OK" and stays connected
    EnterOtaReopen,  // do "enter_ota", the printer reboots: reopen every second, 15 s at most
    RawBytes,        // 1D 75 55 AA, the printer reboots: one reopen after a fixed pause
    AlreadyInMode,   // nothing to send
};

// What decides the way into update mode, gathered by the caller.
struct UpdateEntryFacts {
    int wifiMode = 0;
    bool inWifiList = false;          // Wi-Fi model list
    bool inQuickOtaList = false;      // quick-OTA model list
    bool headBinType1 = false;        // feature FTNNo_Dfu_Head_BinType1
    bool inSecondGeneration = false;  // second-generation model list
    bool inLongPauseList = false;     // two-member list with the 10 s pause
    int flavour = 1;                  // ProtocolFlavour
};

struct UpdateEntryChoice {
    UpdateEntry entry = UpdateEntry::AlreadyInMode;
    int rebootPauseMs = 0;  // RawBytes only: 5000 or 10000
};

// The way in, in the order the rules are tried. nullopt: Wi-Fi mode for a
// model outside the Wi-Fi model list, which must not be flashed with a module
// image as if it were printer firmware.
std::optional<UpdateEntryChoice> ChooseUpdateEntry(const UpdateEntryFacts& facts);

// Refusal of Wi-Fi mode for a model outside the Wi-Fi model list.
inline constexpr const char* kWifiModelRefusedKey = "FormDFU_Linnet_WifiNotSupported";

// ---- the update packet --------------------------------------------------------------
// The key/value head with do "ota" CR LF (17 bytes), offset (4, LE), n (4, LE),
// CRC of the data (the chunk CRC, 4, LE), then the n data bytes.
inline constexpr std::size_t kUpdatePacketHeadSize = 29;
inline constexpr std::size_t kUpdateAckSize = 8;

// The packet carrying data[offset, offset + packetSize). Empty when the offset
// is past the data, the packet size is 0, or the data does not fit the 32-bit
// fields.
std::vector<std::uint8_t> UpdatePacket(std::span<const std::uint8_t> data, std::size_t offset, std::size_t packetSize);

// An empty firmware file (refused before any mode is entered).
inline constexpr const char* kEmptyFirmwareFileKey = "FormFirmware_Err_Empty";

// ---- the transfer -------------------------------------------------------------------
// Puts a firmware file into the selected printer through its update mode, one
// write or read per step: open the port, enter update mode, ask for the
// packet size (exactly 4 bytes, not 0), open again, then each packet followed
// by its acknowledgement rounds, "^END" for flavour 2 printers, close.
// Every ending closes the port; only the last acknowledgement leads to
// Finished ("_DownloadSuccess"). Failures carry "FormDownloadFont_ErrIO",
// a port that does not open at the start its open failure text.
class UpdateModeTransfer final : public SteppedTransfer {
public:
    struct Setup {
        std::vector<std::uint8_t> file;
        UpdateEntryChoice entry;
        int flavour = 1;
        std::string port;  // the selected printer's port setting
    };
    UpdateModeTransfer(PrinterChannel& channel, Setup setup);
    ~UpdateModeTransfer() override;

    StepOutcome step() override;
    void stop() override;

    // Progress, valid once the packet size is known (packetCount() > 0).
    std::size_t packetSize() const { return packetSize_; }
    std::size_t packetCount() const { return packetCount_; }
    std::size_t packetIndex() const { return packetIndex_; }
    std::size_t kbTotal() const { return kbTotal_; }
    std::size_t kbSent() const { return kbSent_; }
    // True once the printer was told to enter update mode: an ending other
    // than success may leave it there.
    bool updateModeEntered() const { return entered_; }

    // Waits of the exchange.
    static constexpr int kQuickOtaPauseMs = 1000;
    static constexpr int kQuickOtaReads = 20;  // 10 attempts of 2 reads
    static constexpr int kReopenEveryMs = 1000;
    static constexpr int kReopenWithinMs = 15000;
    static constexpr int kPackLengthWaitMs = 50;
    static constexpr int kAfterPacketMs = 10;
    static constexpr int kReadGapMs = 150;
    static constexpr int kReadsPerRound = 5;
    static constexpr int kRoundPauseMs = 50;  // before each round after a packet
    static constexpr int kRounds = 6;
    static constexpr int kLastRoundGapMs = 500;  // between the rounds after the last packet
    static constexpr int kLastRounds = 30;

private:
    enum class Phase {
        Open,
        Enter,
        QuickReply,
        Reopening,
        RebootReopen,
        AskPackLength,
        ReadPackLength,
        OpenForSending,
        SendPacket,
        ReadAck,
        End,
        Ended
    };
    StepOutcome fail(std::string key = "FormDownloadFont_ErrIO", std::string detail = {});
    StepOutcome finish();
    StepOutcome checkAck();
    bool write(std::span<const std::uint8_t> bytes);
    bool write(std::string_view bytes);
    bool opened(int result) const { return result == 0 || result == 5; }

    PrinterChannel& channel_;
    Setup setup_;
    Phase phase_ = Phase::Open;
    std::optional<StepOutcome> ending_;
    bool entered_ = false;
    int reads_ = 0;     // reads of the current wait
    int rounds_ = 0;    // acknowledgement rounds done
    int waitedMs_ = 0;  // reopen: time since the command
    std::vector<std::uint8_t> answer_;
    std::size_t packetSize_ = 0, packetCount_ = 0, packetIndex_ = 0, offset_ = 0;
    std::size_t kbTotal_ = 0, kbSent_ = 0;
};

}  // namespace zarvo
