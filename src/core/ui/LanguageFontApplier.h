#pragma once
#include <QWidget>

#include "core/Localisation.h"

namespace zarvo {

// Applies the language file's font to a window and to every control in it;
// labels become auto-sized. A font without a name or size keeps the default.
void ApplyLanguageFont(QWidget* window, const LanguageFont& font);

}  // namespace zarvo
