#include "core/ui/LanguageFontApplier.h"

#include <QLabel>

namespace zarvo {

void ApplyLanguageFont(QWidget* window, const LanguageFont& lf) {
    QFont font = window->font();
    if (!lf.name.empty()) font.setFamily(QString::fromStdString(lf.name));
    if (lf.size > 0) font.setPointSize(lf.size);
    window->setFont(font);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Dialogs owned by the window get their own font when they are shown.
        if (w->window() != window) continue;
        w->setFont(font);
        if (auto* label = qobject_cast<QLabel*>(w)) label->adjustSize();
    }
}

}  // namespace zarvo
