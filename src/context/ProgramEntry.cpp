/*
 * Reads the command line and option file into AppGlobals, and creates and frees the global objects
 * that live around the main window. StartGlobals needs ctx.args filled. It settles tool type and
 * edition, asks the developer questions in marker mode and applies the role switches. It then
 * creates the feature objects and TConstVar, TConstLangV, TGlobalVar and TZarvVar in that order;
 * TZarvVar's constructor copies the globals settled before it. ShutdownGlobals frees them again.
 */
#include "context/ProgramEntry.h"

#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "editions/Editions.h"

namespace zarvo {

void ApplyFactorySwitch(const std::vector<std::string>& args, AppGlobals& g) {
    // Only the program path, or nothing: FactoryMode and KeyAccessMode keep their values.
    if (args.size() <= 1) return;
    // Example: {"app", "x", "-Factory"} turns factory on with key access mode 0; {"app", "x"}
    // turns it off with mode 1.
    bool factory = args[1] == "-Factory" || (args.size() > 2 && args[2] == "-Factory");
    g.FactoryMode = factory;
    g.KeyAccessMode = factory ? 0 : 1;
}

void ApplyRoleSwitches(const std::vector<std::string>& args, AppGlobals& g) {
    for (const std::string& a : args) {
        if (a == "-SwitchProgrammer") g.SwitchProgrammer = true;
        else if (a == "-SwitchDealer") g.SwitchDealer = g.SwitchDealerSecond = true;
        else if (a == "-SwitchTechnical") g.SwitchTechnical = true;
        else if (a == "-SwitchCustomerServicePeople") g.SwitchCustomerServicePeople = true;
    }
}

void StartGlobals(AppContext& ctx) {
    AppGlobals& g = ctx.globals;
    g.DefaultToolType = kToolTypeLabel;
    ctx.settings.setFilesDir(ctx.env.filesDir());

    g.ToolType = ctx.ReadOption("ToolType");
    // DefaultToolType was just set to kToolTypeLabel, so an empty option gives "Label".
    if (g.ToolType.empty()) g.ToolType = g.DefaultToolType == kToolTypeMobile ? "Mobile" : "Label";
    g.OemCo = ctx.ReadOption("OemCo");
    ctx.localisation.setUseLanguagePrefixes(EditionUsesLanguagePrefixes(g.ToolType, g.OemCo));

    // The factory answer sets KeyAccessMode (OK gives 0) and is kept in FactoryAnswer, which
    // TZarvVar copies when it is created below.
    if (ctx.dev.IsMarkerMode()) {
        ctx.dev.setDebugAnswer(ctx.MsgConfirm("Ener DMode?"));
        bool factory = ctx.MsgConfirm("Ener Factory Mode?");
        g.KeyAccessMode = factory ? 0 : 1;
        g.FactoryAnswer = factory;
    }
    ApplyRoleSwitches(ctx.args, g);

    std::error_code ec;
    // Failures land in ec and are not checked, so entry goes on without the folder.
    std::filesystem::create_directories(ctx.env.programDir / "PgmOrCdr", ec);
    ctx.currentFeature = std::make_unique<TFtnABase>();
    ctx.featureSetter = std::make_unique<TASetFtnA>();

    ctx.constVar = std::make_unique<TConstVar>();
    ctx.constLang = std::make_unique<TConstLangV>(ctx.settings);
    ctx.constLang->programDir = ctx.env.programDir;
    ctx.constLang->filesDir = ctx.env.filesDir();
    ctx.constLang->settleAtEntry(ctx.args, ctx.env.systemLanguageId, g.ToolType);
    ctx.globalVar = std::make_unique<TGlobalVar>(ctx.env.programDir, ctx.dev, ctx.clock);
    ctx.zarvVar = std::make_unique<TZarvVar>(ctx);
}

void ShutdownGlobals(AppContext& ctx) {
    ctx.FreeGlobalObjects();
    ctx.currentFeature.reset();
    ctx.featureSetter.reset();
}

}  // namespace zarvo
