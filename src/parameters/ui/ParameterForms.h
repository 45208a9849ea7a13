#pragma once
#include <QWidget>

#include "parameters/ParameterDispatch.h"

namespace zarvo {

class AppContext;

// The parameter button's windows: each parameter form adds itself to
// RegisterParameterForms with ModalParameterForm<T_frmParaSet_…>(), so the
// dispatcher can show it. A form that is not registered is logged and not
// shown.
void RegisterParameterForms(ParameterFormRegistry& forms, AppContext& ctx, QWidget* parent);

// Shows a window of type W (constructed from the context and the parent)
// brought to the top, modally; it is freed when it closes.
template <typename W>
ParameterFormRegistry::Show ModalParameterForm(AppContext& ctx, QWidget* parent) {
    return [&ctx, parent](const ParameterFormChoice&) {
        W window(ctx, parent);
        window.raise();
        window.activateWindow();
        window.exec();
    };
}

}  // namespace zarvo
