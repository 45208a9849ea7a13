#include "parameters/ui/T_frmParaSet_Oriole.h"

#include <QGroupBox>

#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelNames.h"
#include "context/AppContext.h"

namespace zarvo {

namespace {
// The Oriole model whose language group cannot be changed.
const std::string kOrioleFixedLanguageModels = std::string(",") + models::kZL208C + ",";
}  // namespace

T_frmParaSet_Oriole::T_frmParaSet_Oriole(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Oriole", kBlockAlways, parent) {
    // That model prints in one language only: its language settings stay as they are.
    if (InListNameComma(ctx.globals.PrtBasName, kOrioleFixedLanguageModels))
        if (auto* group = findChild<QGroupBox*>("gpbLanguage")) group->setEnabled(false);
}

}  // namespace zarvo
