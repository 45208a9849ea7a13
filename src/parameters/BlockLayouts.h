#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "parameters/BlockCodec.h"

namespace zarvo {

// What a block form does when its block cannot be read.
enum class BlockReadFailure : std::uint8_t {
    CloseForm,   // the error box, then the form closes 100 ms later
    DisableSet,  // the error box, then btnSet is disabled and the form stays
};

// What a form does for a model of the catalogue list "OnlyChinese".
enum class OnlyChineseRule : std::uint8_t {
    None,
    HideLanguageMoveButtonsUp,  // gpbLanguage hidden, btnSet up by its own height, btnClose beside it
    HideLanguageMoveSetUp10,    // gpbLanguage hidden, btnSet up 10 pixels
    HideLanguage,               // gpbLanguage hidden
};

// One block form: its name (T_frmParaSet_<form>), the family whose language
// keys it uses, and every setting it shows, in the order they are written.
// Reading, writing, validation, the windows' controls and the tests all walk
// this one description.
struct BlockFormLayout {
    const char* form = "";
    const char* family = "";
    std::vector<BlockField> fields;
    BlockReadFailure readFailure = BlockReadFailure::CloseForm;
    // The printer's command language is determined again before the read.
    bool redetectLanguage = false;
    OnlyChineseRule onlyChinese = OnlyChineseRule::None;

    const BlockField* field(std::string_view component) const;
};

// The eighteen block forms.
const std::vector<BlockFormLayout>& BlockFormLayouts();
// The layout of T_frmParaSet_<form> ("Godwit", "Dunlin_Seagull", …); null when none.
const BlockFormLayout* FindBlockFormLayout(std::string_view form);

// Ibis's two reprint groups may be changed only while the detect mode is not
// item 0, and never for a model of the catalogue list "ReprintDisenable".
constexpr bool IbisReprintEnabled(int detectModeItem, bool reprintDisabledModel) {
    return detectModeItem != 0 && !reprintDisabledModel;
}

// Caption keys of the address rows, shared by every form with an address.
inline constexpr const char* kIpAddressCaptionKey = "FormParaSet_IPAddress";
inline constexpr const char* kSubnetMaskCaptionKey = "FormParaSet_SubnetMask";
inline constexpr const char* kGatewayCaptionKey = "FormParaSet_Gateway";

}  // namespace zarvo
