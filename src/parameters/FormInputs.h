#pragma once
#include "parameters/BlockForm.h"
#include "parameters/KestrelSettings.h"
#include "protocol/PrinterLanguage.h"

namespace zarvo {

class AppContext;

// What the parameter forms take from the application context, read the one
// way the windows, the command-line tool and the settings snapshots share.

// The key/value form's catalogue lists and speed items for the selected model.
KestrelInputs KestrelInputsOf(AppContext& ctx);
// The catalogue lists the printer's command language is detected with.
LanguageDetectionLists LanguageDetectionListsOf(AppContext& ctx);
// A block exchange on the context's connection; the language detection (used
// by the forms that ask for the language again) is taken now, so the
// exchange may run on a worker thread.
BlockExchange BlockExchangeOf(AppContext& ctx);

}  // namespace zarvo
