/*
 * Reads and writes a block form's 256-byte parameter block through the exchange's transport, and
 * keeps secret fields out of the log and the traffic trace. BlockFormState holds one form. At
 * construction it keeps the fields present under the flags, with their resolved items. Accept
 * stores a block that was read; SplitSetting decodes it into control values and remembers them.
 * ReplacePrintSetting then builds the block to write from a copy of that block, encoding only the
 * controls that differ from what was shown. Calls must come in that order, or ReplacePrintSetting
 * refuses.
 */
#include "parameters/BlockForm.h"

#include <algorithm>

namespace zarvo {

namespace {

// Without a text function the key itself is the text.
std::string textOf(const BlockExchange& exchange, const std::string& key) {
    return exchange.text ? exchange.text(key) : key;
}

void log(const BlockExchange& exchange, const std::string& line) {
    if (exchange.debugLog) exchange.debugLog(line);
}

bool hasSecret(const BlockFormLayout& layout) {
    return std::any_of(layout.fields.begin(), layout.fields.end(), [](const BlockField& f) { return f.secret; });
}

int languageFor(const BlockExchange& exchange, const BlockFormLayout& layout) {
    // A layout may ask for the language to be detected again; without a detector the channel's
    // language is used.
    if (layout.redetectLanguage && exchange.detectLanguage) return exchange.detectLanguage();
    return exchange.channelLanguage;
}

}  // namespace

BlockReadOutcome ReadFormBlock(const BlockExchange& exchange, const BlockFormLayout& layout) {
    BlockReadOutcome outcome;
    outcome.language = languageFor(exchange, layout);
    // A block that holds a password is kept out of the traffic trace whole.
    TraceOperation op(exchange.transport.trace(), "ReadParameterBlock", layout.form);
    // Answers are masked whenever any field of the layout is secret, whatever bytes they carry.
    if (hasSecret(layout)) op.maskAnswers();
    ParameterBlockTransfer transfer(exchange.transport, exchange.clock, ProtocolMessages{exchange.text, {}});
    const BlockReadStatus status = transfer.Read(outcome.block, outcome.language);
    outcome.ok = status == BlockReadStatus::Ok;
    if (outcome.ok) {
        log(exchange,
            std::string("ParameterBlock read (") + layout.form + "): " + MaskedBlockDump(outcome.block, layout));
    } else {
        // The user gets the language text of the status key; the debug log gets the key itself.
        outcome.errorText = textOf(exchange, BlockReadStatusKey(status));
        log(exchange, std::string("ParameterBlock read (") + layout.form + ") failed: " + BlockReadStatusKey(status));
    }
    return outcome;
}

BlockWriteOutcome WriteFormBlock(const BlockExchange& exchange, const ParameterBlock& block,
                                 const BlockFormLayout& layout) {
    BlockWriteOutcome outcome;
    // The transfer reports a port that does not open itself: keep that box
    // for the window instead of showing it from this thread.
    ProtocolMessages messages{exchange.text, [&](const std::string& message) {
                                  outcome.messages.push_back({FormMessage::Kind::Error, message});
                              }};
    ParameterBlockTransfer transfer(exchange.transport, exchange.clock, messages);
    // The password's bytes never reach the traffic trace.
    TraceOperation op(exchange.transport.trace(), "WriteParameterBlock", layout.form);
    for (const BlockField& f : layout.fields) {
        // Fields starting past the block are skipped. The secret's bytes are cut at the block's
        // end and stripped of trailing zeros, so the value masked in the trace is the text as
        // typed.
        if (!f.secret || f.offset >= block.size()) continue;
        std::string value(reinterpret_cast<const char*>(block.data()) + f.offset,
                          std::min<std::size_t>(f.size, block.size() - f.offset));
        while (!value.empty() && value.back() == '\0') value.pop_back();
        op.maskValue(value);
    }
    log(exchange, std::string("ParameterBlock write (") + layout.form + "): " + MaskedBlockDump(block, layout));
    // Writing always uses the channel language, even for layouts that detect the language again
    // when reading.
    outcome.written = transfer.WriteParameterBlock(block, exchange.channelLanguage);
    if (outcome.written) outcome.messages.push_back({FormMessage::Kind::Info, textOf(exchange, "_ParaSet_OK")});
    else outcome.messages.push_back({FormMessage::Kind::Error, textOf(exchange, "_Err_ParaSet")});
    return outcome;
}

std::string MaskedBlockDump(const ParameterBlock& block, const BlockFormLayout& layout) {
    std::array<bool, kParameterBlockSize> hidden{};
    for (const BlockField& f : layout.fields)
        if (f.secret)
            for (std::size_t i = f.offset; i < f.offset + f.size && i < hidden.size(); ++i) hidden[i] = true;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string dump;
    dump.reserve(block.size() * 3);
    for (std::size_t i = 0; i < block.size(); ++i) {
        // Each byte becomes two upper-case hex digits, separated by spaces, with "**" in place of
        // a secret byte.
        if (i > 0) dump += ' ';
        if (hidden[i]) {
            dump += "**";
        } else {
            dump += kHex[block[i] >> 4];
            dump += kHex[block[i] & 0x0F];
        }
    }
    return dump;
}

BlockFormState::BlockFormState(const BlockFormLayout& layout, BlockFormFlags flags, const ItemResolver& resolver)
    : layout_(layout), flags_(flags) {
    for (const BlockField& f : layout.fields) {
        // Absent fields get no slot: fields_ and items_ stay parallel, and their index is the
        // index of the control values.
        if (!f.presentFor(flags)) continue;
        fields_.push_back(&f);
        items_.push_back(ResolveItems(f, layout.family, resolver));
    }
}

std::optional<std::size_t> BlockFormState::indexOf(std::string_view component) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (component == fields_[i]->component) return i;
    return std::nullopt;
}

void BlockFormState::Accept(const ParameterBlock& block) {
    block_ = block;
    // Clearing shown_ makes ReplacePrintSetting refuse until the new block has been split.
    shown_.clear();
}

std::vector<ControlValue> BlockFormState::SplitSetting() {
    shown_.clear();
    // Without an accepted block nothing is decoded and the result is empty.
    if (!block_) return shown_;
    for (std::size_t i = 0; i < fields_.size(); ++i) shown_.push_back(DecodeField(*fields_[i], items_[i], *block_));
    return shown_;
}

BlockFormState::Prepared BlockFormState::ReplacePrintSetting(
    const std::vector<ControlValue>& controls, const std::function<std::string(const std::string&)>& text) const {
    Prepared prepared;
    auto lookup = [&](const std::string& key) { return text ? text(key) : key; };
    // A block that was never read is never written.
    if (!block_ || shown_.size() != fields_.size()) {
        prepared.refusal = lookup("_Err_ParaSet");
        return prepared;
    }
    const ParameterBlock& original = *block_;
    ParameterBlock out = original;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const BlockField& f = *fields_[i];
        const bool edit = f.control == BlockControl::Edit;
        // Controls past the end of the vector count as unchanged. Edits are compared by text,
        // other controls by item.
        const bool changed =
            i < controls.size() && (edit ? controls[i].text != shown_[i].text : controls[i].item != shown_[i].item);
        if (changed) {
            // The first refusal ends the preparation, and no block is returned.
            if (auto refusal = EncodeField(f, items_[i], controls[i], out)) {
                prepared.refusal = RefusalMessage(*refusal, layout_.family, text);
                return prepared;
            }
        } else {
            // Unchanged: the printer's own bytes, also where an earlier field
            // that was written overlaps them.
            std::copy_n(original.begin() + f.offset, f.size, out.begin() + f.offset);
        }
    }
    // The block is set only when every changed field was encoded.
    prepared.block = out;
    return prepared;
}

}  // namespace zarvo
