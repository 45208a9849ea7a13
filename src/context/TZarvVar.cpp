/*
 * Copies option values and globals at creation and settles the per-user system-parameter file.
 * settleSystemParameters creates the folder and file, points Settings at the file and returns the
 * saved tool language.
 */
#include "context/TZarvVar.h"

#include "context/AppContext.h"
#include "core/TextFiles.h"

namespace zarvo {

TZarvVar::TZarvVar(AppContext& ctx) : devNewPrt(ctx.printerChannel), ctx_(ctx) {
    optionFile = ctx.env.filesDir() / "Option.ini";
    toolType = ctx.settings.ReadOption("ToolType");
    oemCo = ctx.settings.ReadOption("OemCo");
    // Copied once; later changes to AppGlobals are not seen here.
    factoryAnswer = ctx.globals.FactoryAnswer;
    keyAccessMode = ctx.globals.KeyAccessMode;
    printSpeedLists.Build(ctx.settings);
}

TZarvVar::~TZarvVar() = default;

std::string TZarvVar::settleSystemParameters(const std::string& editionFolder) {
    std::error_code ec;
    // A folder name of only blanks counts as none; a named one is used trimmed.
    if (!trim(editionFolder).empty()) {
        userDataFolder = trim(editionFolder);
    } else {
        userDataFolder = ctx_.env.localAppData / "ZarvUtility";
    }
    std::filesystem::create_directories(userDataFolder, ec);
    std::filesystem::path file = userDataFolder / "PrtConfig_SysPm.ini";
    createEmptyFileIfMissing(file);
    ctx_.settings.setSysPmFile(file);
    auto ini = ctx_.iniStore.file(file);
    // Writes "" only when the key is absent, so an existing tool language survives; a fresh file
    // then reads back "".
    if (!ini || !ini->value(sysPmSection, sysPmKey)) ctx_.settings.WriteSysPm(sysPmSection, sysPmKey, "");
    return ctx_.settings.ReadSysPm(sysPmSection, sysPmKey);
}

}  // namespace zarvo
