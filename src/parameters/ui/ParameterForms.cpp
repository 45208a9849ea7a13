#include "parameters/ui/ParameterForms.h"

#include "parameters/ui/T_frmParaSet_Linnet.h"

namespace zarvo {

void RegisterParameterForms(ParameterFormRegistry& forms, AppContext& ctx, QWidget* parent) {
    // One line per built form, for example:
    //   forms.add(ParameterForm::Godwit, ModalParameterForm<T_frmParaSet_Godwit>(ctx, parent));
    forms.add(ParameterForm::Linnet, ModalParameterForm<T_frmParaSet_Linnet>(ctx, parent));
}

}  // namespace zarvo
