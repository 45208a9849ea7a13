/*
 * Builds the application context and sends its message boxes through the UiPort. The constructor
 * ties the log to the developer modes and the tool type's log folder. It also installs
 * localisation and the catalogue extensions, and gives the key/value protocol the code page of the
 * system language and the globals' key access mode. The destructor hands shutdown to
 * ShutdownGlobals. Each message helper fills one request for ui.showMessage, with a caption chosen
 * by key.
 */
#include "context/AppContext.h"

#include "catalogue/ModelCatalogue.h"
#include "context/ProgramEntry.h"
#include "core/CodePage.h"

namespace zarvo {

// The log's lambdas capture this and read dev and globals each time they run, so they see the
// debug mode and tool type of the moment a line is logged.
AppContext::AppContext(PlatformEnv e, UiPort& u, Clock& c)
    : env(std::move(e)),
      ui(u),
      clock(c),
      log(
          c, [this] { return dev.IsDebugMode(); },
          [this] { return dev.logFolder(LogBaseFolderFor(globals.ToolType), true); }) {
    localisation.install();
    InstallCatalogueExtensions(settings);
    keyValue.setTextEncoder(CodePageEncoder(CodePageOfLanguage(env.systemLanguageId)));
    keyValue.bindKeyAccessMode(&globals.KeyAccessMode);
}

AppContext::~AppContext() { ShutdownGlobals(*this); }

void AppContext::FreeGlobalObjects() {
    zarvVar.reset();
    globalVar.reset();
    constLang.reset();
    constVar.reset();
    languageLibrary.unload();
    commandLibrary.unload();
}

// Prefers the TConstLangV word while program entry's object exists (until FreeGlobalObjects resets
// it); otherwise the localisation text.
std::string AppContext::title(const char* key) const {
    if (constLang) return constLang->word(key);
    return localisation.text(key);
}

void AppContext::MsgInfo(const std::string& text) {
    ui.showMessage({title("_MSG_Title_Message"), text, MsgIcon::Information, MsgButtons::Ok, 0, false});
}

bool AppContext::MsgConfirm(const std::string& text) {
    return ui.showMessage({title("_MSG_Title_Warn"), text, MsgIcon::Question, MsgButtons::OkCancel, 1, true}) ==
           MsgAnswer::Ok;
}

void AppContext::MsgError(const std::string& text) {
    ui.showMessage({title("_MSG_Title_Error"), text, MsgIcon::Error, MsgButtons::Ok, 0, false});
}

void AppContext::MsgNotice(MsgIcon icon, const std::string& text, const char* captionKey) {
    // Without a caption key, Information gets the message caption, Warning the warning caption,
    // and every other icon, Question and None included, the error caption.
    if (!captionKey)
        captionKey = icon == MsgIcon::Information ? "_MSG_Title_Message"
                     : icon == MsgIcon::Warning   ? "_MSG_Title_Warn"
                                                  : "_MSG_Title_Error";
    // Unlike the other boxes, the caption comes from Text (the language table, "" when missing),
    // not from title.
    ui.showMessage({Text(captionKey), text, icon, MsgButtons::Ok, 0, false});
}

void AppContext::MsgPlain(const std::string& caption, const std::string& text) {
    ui.showMessage({caption, text, MsgIcon::None, MsgButtons::Ok, 0, false});
}

}  // namespace zarvo
