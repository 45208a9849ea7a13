#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "parameters/BlockLayouts.h"
#include "protocol/KeyValueTransport.h"
#include "protocol/ParameterBlock.h"

namespace zarvo {

// A block form whose read failed closes this long after its error box
// (Timer1), unless its layout keeps it open with btnSet disabled.
inline constexpr int kCloseAfterFailedReadMs = 100;

// A message box a block form shows when its exchange has ended.
struct FormMessage {
    enum class Kind { Info, Error };
    Kind kind = Kind::Error;
    std::string text;
    bool operator==(const FormMessage&) const = default;
};

// What one block exchange needs; plain pieces, so that it runs as a job on
// a worker thread. Nothing here shows a box: the outcomes carry the
// messages, and the window shows them on its own thread.
struct BlockExchange {
    KeyValueTransport& transport;
    Clock& clock;
    // Language-file texts (a key stands for itself when null).
    std::function<std::string(const std::string& key)> text;
    // The printer's command language (ChannelLanguage).
    int channelLanguage = 1;
    // Forms that determine the language again before reading call this
    // (null: the language above stays).
    std::function<int()> detectLanguage;
    // The developer log (null: nothing logged). Passwords never reach it.
    std::function<void(const std::string& line)> debugLog;
};

struct BlockReadOutcome {
    bool ok = false;
    // The command language the block was read in (write in the same one).
    int language = 1;
    ParameterBlock block{};
    // The error box's text when the read failed.
    std::string errorText;
};

struct BlockWriteOutcome {
    bool written = false;
    // In order: the open failure ("<n>:<_Err_OpenPort>") when the port did
    // not open, then "_ParaSet_OK" or "_Err_ParaSet".
    std::vector<FormMessage> messages;
};

// Reads the block once (one request, one 256-byte reply). The port is
// closed on every path.
BlockReadOutcome ReadFormBlock(const BlockExchange& exchange, const BlockFormLayout& layout);
// Writes the block (one header, the 256 bytes with their sum) and gives
// the boxes to show.
BlockWriteOutcome WriteFormBlock(const BlockExchange& exchange, const ParameterBlock& block,
                                 const BlockFormLayout& layout);

// The block as hexadecimal bytes for the developer log, with the bytes of
// every password of the layout shown as "**".
std::string MaskedBlockDump(const ParameterBlock& block, const BlockFormLayout& layout);

// One block form's state for as long as it is open: the block it read, the
// fields it shows with their items, and what each control showed after the
// read. Setting is read-modify-write: only the fields whose control the user
// changed are encoded; every other byte goes back as the printer sent it.
class BlockFormState {
public:
    // The fields present for `flags`, in layout order, with their items.
    BlockFormState(const BlockFormLayout& layout, BlockFormFlags flags, const ItemResolver& resolver);

    const BlockFormLayout& layout() const { return layout_; }
    BlockFormFlags flags() const { return flags_; }
    const std::vector<const BlockField*>& fields() const { return fields_; }
    const ResolvedItems& items(std::size_t field) const { return items_[field]; }
    // Index of a present field by its component name.
    std::optional<std::size_t> indexOf(std::string_view component) const;

    // Keeps a block that was read whole; nothing can be set before.
    void Accept(const ParameterBlock& block);
    bool hasBlock() const { return block_.has_value(); }
    const std::optional<ParameterBlock>& block() const { return block_; }

    // Block → controls: one value per present field. Remembered as what the
    // controls showed.
    std::vector<ControlValue> SplitSetting();

    struct Prepared {
        std::optional<ParameterBlock> block;  // what to write
        std::string refusal;                  // the message when nothing may be written
    };
    // Controls → block. Refuses (nothing to write) when no block was read or
    // a changed field cannot be written; the refusal names the field.
    Prepared ReplacePrintSetting(const std::vector<ControlValue>& controls,
                                 const std::function<std::string(const std::string&)>& text) const;

private:
    const BlockFormLayout& layout_;
    BlockFormFlags flags_;
    std::vector<const BlockField*> fields_;
    std::vector<ResolvedItems> items_;
    std::optional<ParameterBlock> block_;
    std::vector<ControlValue> shown_;
};

}  // namespace zarvo
