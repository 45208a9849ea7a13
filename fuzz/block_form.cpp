// A block form over whatever block a printer sends and whatever the user puts
// into one control. Input: a byte choosing the form, a byte of model
// conditions, the 256 block bytes, then a byte choosing the control, its item
// and the text typed into it.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "parameters/BlockForm.h"

using namespace zarvo;

namespace {

ResolvedItems items(BlockItemList list) {
    ResolvedItems r;
    switch (list) {
    case BlockItemList::DefaultCodepages:
        r.texts = {"Default", "PC437", "PC850", "ABICOMP"};
        r.values = {0, 0, 2, 67};
        r.captionOfValue = [](int v) -> std::string {
            return v == 0 ? "Default" : v == 2 ? "PC850" : v == 67 ? "CP790" : "0";
        };
        break;
    case BlockItemList::PrintSpeeds: r.texts = {"2", "3", "4", "5"}; break;
    case BlockItemList::InternationalCharsets:
        for (int i = 0; i < 16; ++i) r.texts.push_back(std::to_string(i)), r.values.push_back(i);
        break;
    case BlockItemList::MerlinProtocolTypes:
        r.texts = {"A", "B"};
        r.values = {0, 1};
        break;
    default: break;
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1024) return 0;
    fuzz::FuzzInput in(data, size);
    const auto& layouts = BlockFormLayouts();
    const BlockFormLayout& layout = layouts[in.byte() % layouts.size()];
    const BlockFormFlags flags = in.byte();
    ParameterBlock read{};
    const std::string_view bytes = in.take(read.size());
    std::copy(bytes.begin(), bytes.end(), read.begin());

    BlockFormState state(layout, flags, items);
    state.Accept(read);
    auto controls = state.SplitSetting();
    FUZZ_CHECK(controls.size() == state.fields().size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const BlockField& f = *state.fields()[i];
        if (f.control == BlockControl::Edit) {
            FUZZ_CHECK(CheckValue(f, controls[i].text).size() <= 8 || f.encoding == BlockEncoding::Text);
            if (f.encoding == BlockEncoding::Text)
                FUZZ_CHECK(static_cast<int>(controls[i].text.size()) <= f.textChars() &&
                           std::none_of(controls[i].text.begin(), controls[i].text.end(),
                                        [](char c) { return c < 33 || c > 126; }));
        } else {
            FUZZ_CHECK(controls[i].item >= 0 && static_cast<std::size_t>(controls[i].item) <
                                                    std::max<std::size_t>(state.items(i).texts.size(), 1));
        }
    }

    // Nothing the user left alone is rewritten.
    const auto same = state.ReplacePrintSetting(controls, {});
    FUZZ_CHECK(same.block && *same.block == read);

    // One control changed: only its bytes and its derived byte may differ.
    if (controls.empty()) return 0;
    const std::size_t which = in.byte() % controls.size();
    const BlockField& f = *state.fields()[which];
    controls[which].item = in.byte();
    controls[which].text = std::string(in.take(24));
    const auto changed = state.ReplacePrintSetting(controls, {});
    FUZZ_CHECK(changed.block.has_value() != !changed.refusal.empty());
    if (!changed.block) return 0;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const bool mine = (i >= f.offset && i < static_cast<std::size_t>(f.offset + f.size)) ||
                          (f.derivedOffset != 0 && i == f.derivedOffset);
        FUZZ_CHECK(mine || (*changed.block)[i] == read[i]);
    }
    return 0;
}
