#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parameters/BlockForm.h"
#include "parameters/BlockLayouts.h"
#include "parameters/ParameterDispatch.h"
#include "protocol/ParameterBlock.h"

namespace zarvo {

class AppContext;

// A printer's settings kept before work that loses them (a factory reset, a
// firmware update), so that they can be compared and written back later.
//
// Two kinds: the named settings of the key/value parameter forms ("Kestrel"
// in either protocol flavour, the reduced "Plover"), kept as the lines of
// the settings file's "params" section; and the 256-byte parameter block of
// the block forms, kept whole with its form's name. Secrets (the Bluetooth
// password) are never kept: a restore leaves the printer's own.
enum class SnapshotKind { KeyValue, Block };

struct SettingsSnapshot {
    std::string model;     // PrtDefName
    std::string port;      // the port setting it was read through
    std::string identity;  // serial number, else the printer's name: names the folder
    std::string date;      // local time "yyyy-mm-dd hh:nn:ss"
    SnapshotKind kind = SnapshotKind::KeyValue;
    std::string form;  // "Kestrel", "Plover" or the block form's name ("Godwit", …)
    int flavour = 1;   // key/value: 1 text commands, 2 key-number frames
    // Key/value: the "params" lines in file order. Block: one line per field
    // of the form (its bytes as a number, text or hex), for comparing.
    std::vector<std::pair<std::string, std::string>> values;
    ParameterBlock block{};  // Block only

    const std::string* value(std::string_view key) const;
};

// ---- the parameter block file ---------------------------------------------------------------
// One line naming the block's form ("ZarvoParameterBlock <form>" LF), then
// the 256 bytes. A block is only written back to a printer of the same form.
std::string BlockFileText(std::string_view form, const ParameterBlock& block);
struct BlockFile {
    std::string form;
    ParameterBlock block{};
    std::string error;  // empty when the content is a whole, undamaged block file
};
// `name` names the file in the error text.
BlockFile ParseBlockFile(std::string_view content, std::string_view name);
// The bytes of every secret field of `layout`: taken from `from`, or zeroed
// when `from` is null; the checksum is stored again.
void CopyBlockSecrets(const BlockFormLayout& layout, const ParameterBlock* from, ParameterBlock& to);
// One line per non-secret field of the layout: size 1 as a decimal number,
// text fields as their characters, other sizes as hexadecimal bytes.
std::vector<std::pair<std::string, std::string>> BlockValues(const BlockFormLayout& layout,
                                                             const ParameterBlock& block);

// ---- files ----------------------------------------------------------------------------------
// Longest folder name made from an identity.
inline constexpr std::size_t kSnapshotFolderNameMax = 64;
// A folder name from a serial number or printer name: letters, digits, '-',
// '_' and '.' kept, anything else (path separators, blanks, control
// characters, non-ASCII) becomes '_'; never "." or "..", never empty, at
// most kSnapshotFolderNameMax characters.
std::string SnapshotFolderName(std::string_view identity);
// <per-user folder>/snapshots.
std::filesystem::path SnapshotsRoot(const std::filesystem::path& userDataRoot);
// The file's text: a head of "key=value" lines, a blank line, then the
// settings ("[params]" lines, or the block file).
std::string SnapshotFileText(const SettingsSnapshot& snapshot);

struct SnapshotStored {
    std::filesystem::path path;  // empty when not stored
    std::string error;
};
// Writes the snapshot atomically to
// <root>/<SnapshotFolderName(identity)>/<yyyymmdd-hhnnss>[-n].<settings|block>,
// creating the folders; an existing file is never replaced.
SnapshotStored StoreSnapshot(const std::filesystem::path& root, const SettingsSnapshot& snapshot,
                             std::chrono::system_clock::time_point when);

struct SnapshotListEntry {
    std::filesystem::path path;
    std::string date;  // from the file's head ("" when the head is unreadable)
    std::string form;
};
// The snapshots of one printer, newest first.
std::vector<SnapshotListEntry> ListSnapshots(const std::filesystem::path& root, std::string_view identity);

// Texts of the messages (language keys; a key stands for itself when null).
using SnapshotText = std::function<std::string(const std::string& key)>;

struct SnapshotLoaded {
    std::optional<SettingsSnapshot> snapshot;
    std::string error;
};
// Reads and checks a whole snapshot file: its head, its settings, the
// block's checksum. A damaged file gives the message and no snapshot.
SnapshotLoaded LoadSnapshot(const std::filesystem::path& file, const SnapshotText& text);
// Why the snapshot must not be written to this printer (another model, or
// another form), or nullopt when it may.
std::optional<std::string> SnapshotRefusal(const SettingsSnapshot& snapshot, std::string_view model,
                                           std::string_view form, const SnapshotText& text);

// One setting that differs between two snapshots.
struct SnapshotChange {
    std::string key;
    std::string before;  // "" when only the later one has it
    std::string after;   // "" when only the earlier one has it
    bool operator==(const SnapshotChange&) const = default;
};
// The settings whose values differ, in the earlier snapshot's order, then
// those only the later one has. Blocks: also every byte outside the fields
// ("byte N", hexadecimal), the checksum excepted.
std::vector<SnapshotChange> CompareSnapshots(const SettingsSnapshot& earlier, const SettingsSnapshot& later);

// ---- with the printer -------------------------------------------------------------------------
// True for the forms whose settings a snapshot keeps: the key/value forms
// and the block forms.
bool FormKeepsSnapshots(ParameterForm form);
// The name that stands for the selected printer when no serial number is
// known: its model and port.
std::string PrinterIdentity(const AppContext& ctx);
// <per-user folder of the context>/snapshots.
std::filesystem::path SnapshotsRootOf(const AppContext& ctx);

struct SnapshotTaken {
    enum class Status { Taken, NotSupported, ReadFailed };
    Status status = Status::ReadFailed;
    SettingsSnapshot snapshot;
    std::string error;  // ReadFailed: why
};
// Reads the selected printer's settings as `form`'s window reads them (the
// reads open and close the connection themselves) into a dated snapshot.
SnapshotTaken TakeSnapshot(AppContext& ctx, ParameterForm form);

struct SnapshotRestored {
    bool ok = false;
    std::vector<FormMessage> messages;  // the boxes to show, in order
};
// Writes a snapshot back through the form's own Set: the printer's current
// settings are read first (as the form does when it opens), the snapshot's
// values put over them, secrets kept as the printer has them. A snapshot of
// another model or form is refused before anything is sent.
SnapshotRestored RestoreSnapshot(AppContext& ctx, ParameterForm form, const SettingsSnapshot& snapshot);

// Before a factory reset or a firmware update of the selected printer: takes
// and stores a snapshot and says where. When the settings cannot be read or
// the snapshot cannot be stored, asks whether to go on without one; a form
// that keeps no snapshot (or none known) is only logged. True: go on.
bool KeepSettingsBefore(AppContext& ctx, std::optional<ParameterForm> form);

// Language keys of the messages.
namespace snapshotkey {
inline constexpr const char* kDamaged = "Snapshot_MsgDamaged";          // {0} file, {1} why
inline constexpr const char* kOtherModel = "Snapshot_MsgOtherModel";    // {0} file's model, {1} printer's
inline constexpr const char* kOtherForm = "Snapshot_MsgOtherForm";      // {0} file's form, {1} printer's
inline constexpr const char* kStored = "Snapshot_MsgStored";            // {0} path
inline constexpr const char* kReadFailed = "Snapshot_AskReadFailed";    // {0} why
inline constexpr const char* kStoreFailed = "Snapshot_AskStoreFailed";  // {0} why
inline constexpr const char* kRestored = "Snapshot_MsgRestored";        // {0} date
inline constexpr const char* kConfirmRestore = "Snapshot_AskRestore";   // {0} date
inline constexpr const char* kNoAnswer = "Snapshot_NoAnswer";           // the printer answered nothing
}  // namespace snapshotkey

}  // namespace zarvo
