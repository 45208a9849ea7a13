#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/ModelCatalogue.h"
#include "catalogue/TFTNVar.h"
#include "connection/TDevNewPrt.h"
#include "core/Settings.h"
#include "editions/TOemClass.h"
#include "parameters/ItemListBuilders.h"
#include "parameters/ParameterDispatch.h"

namespace zarvo {

class AppContext;

// Maker-wide variables: option and system-parameter file access, the edition
// object, the connection holder, the catalogue feature lists and the
// parameter item lists. Subsystems add their objects here as members.
class TZarvVar {
public:
    explicit TZarvVar(AppContext& ctx);
    ~TZarvVar();

    std::filesystem::path optionFile;
    std::string toolType;            // mirrors AppGlobals::ToolType as the option file gave it
    std::string oemCo;               // mirrors AppGlobals::OemCo
    bool factoryAnswer = false;      // mirrors AppGlobals::FactoryAnswer at creation
    std::uint8_t keyAccessMode = 1;  // mirrors AppGlobals::KeyAccessMode at creation

    std::string sysPmSection = kSysPmSection;  // mirror the Settings.h names
    std::string sysPmKey = kToolLanguageKey;
    std::filesystem::path userDataFolder;  // folder of PrtConfig_SysPm.ini

    // --- model catalogue and edition ------------------------------------------
    // The edition object (CreateEdition in editions/Editions.h); null until
    // the main window's first showing creates it, then fixed for the run.
    std::unique_ptr<TOemClass> oem;
    TFTNVar ftnVar;                 // feature lists, built at start-up
    ProtocolLists protocolLists;    // command-language lists, built at start-up
    FeatureNumbers featureNumbers;  // FTNNo_ lists, read at start-up
    // Print speed lists of the parameter forms, read on creation.
    PrintSpeedLists printSpeedLists;
    // The parameter button's catalogue lists, read with the other catalogue lists.
    ParameterCatalogueLists parameterLists;
    // The connection holder of the selected printer (on the context's PrinterChannel).
    TDevNewPrt devNewPrt;

    // Settles the per-user folder and system-parameter file (the edition's
    // folder when it names one, else <LOCALAPPDATA>/ZarvUtility), makes sure the
    // ToolLang key exists and returns the saved tool language.
    std::string settleSystemParameters(const std::string& editionFolder);

private:
    AppContext& ctx_;
};

}  // namespace zarvo
