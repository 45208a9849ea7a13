#include "parameters/ui/ParameterForms.h"

namespace zarvo {

void RegisterParameterForms(ParameterFormRegistry& forms, AppContext& ctx, QWidget* parent) {
    // One line per built form, for example:
    //   forms.add(ParameterForm::Godwit, ModalParameterForm<T_frmParaSet_Godwit>(ctx, parent));
    (void)forms;
    (void)ctx;
    (void)parent;
}

}  // namespace zarvo
