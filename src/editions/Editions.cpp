/*
 * Turns a row of the edition table into a TOemTableEdition and picks the row for a tool type and
 * "OemCo" pair. CreateEdition scans EditionTable in order and copies the first matching row. It
 * may append that row's programmer models, then stores the pair and calls ApplyIdentity, which for
 * table editions settles the user data folder. The remaining helpers apply an edition's list modes
 * to model and command-language lists that are read elsewhere.
 */
#include "editions/Editions.h"

#include "core/TextFiles.h"

namespace zarvo {

TOemTableEdition::TOemTableEdition(const EditionRow& r)
    : identifier_(r.identifier), folderCode_(r.folderCode), className_(r.className) {
    tsplListMode = r.tsplListMode;
    tsplList = r.tsplList;
    escListMode = r.escListMode;
    escList = r.escList;
    cpclListMode = r.cpclListMode;
    cpclList = r.cpclList;
    zplListMode = r.zplListMode;
    zplList = r.zplList;
    versionMode = r.versionMode;
    versionText = r.versionText;
    titleMode = r.titleMode;
    titleWord = r.titleWord;
    ownCaption = r.ownCaption;
    suffix_ = r.titleSuffix;
    // suffix_ must be set first, because the virtual call made in this constructor resolves to
    // this class's TitleSuffix, which returns suffix_.
    titleSuffix = TitleSuffix();
    modelListMode = r.modelListMode;
    modelList = r.models;
    aliasMode = r.aliasMode;
    aliasList = r.aliases;
    showLanguageRow = r.showLanguageRow;
    showLanguageIdRow = r.showLanguageIdRow;
    connectTestButton = r.connectTestButton;
    enabledLanguages = r.languages;
    useLanguagePrefixes = r.useLanguagePrefixes;
}

void TOemTableEdition::ApplyIdentity(const std::filesystem::path& localAppData) {
    editionIdentifier = identifier_;
    editionFolderCode = folderCode_;
    SettleUserDataFolder(localAppData);
}

std::unique_ptr<TOemClass> CreateEdition(const std::string& toolType, const std::string& oemCo,
                                         const EditionOptions& options) {
    std::unique_ptr<TOemClass> edition;
    for (const auto& row : EditionTable()) {
        if (toolType == row.toolType && oemCo == row.code) {
            auto e = std::make_unique<TOemTableEdition>(row);
            // Programmer models follow the row's own models: models {A,B} and programmer models
            // {P} give A, B, P.
            if (options.switchProgrammer)
                e->modelList.insert(e->modelList.end(), row.programmerModels.begin(), row.programmerModels.end());
            edition = std::move(e);
            break;
        }
    }
    // When no row matched, the base object changes nothing, and its ApplyIdentity leaves the user
    // data folder empty.
    if (!edition) edition = std::make_unique<TOemClass>();
    edition->toolType = toolType;
    edition->editionCode = oemCo;
    edition->ApplyIdentity(options.localAppData);
    return edition;
}

bool EditionUsesLanguagePrefixes(const std::string& toolType, const std::string& oemCo) {
    for (const auto& row : EditionTable())
        if (toolType == row.toolType && oemCo == row.code) return row.useLanguagePrefixes;
    return false;
}

std::vector<std::string> BuildModelList(const TOemClass& edition, const std::filesystem::path& companyListFile) {
    std::vector<std::string> out;
    // Mode 0 or 3 gives the file's lines only, mode 1 the edition's models only, and mode 2 the
    // file's lines followed by the edition's.
    if (edition.modelListMode != 1) out = LoadTextLines(companyListFile);
    if (edition.modelListMode == 1 || edition.modelListMode == 2)
        out.insert(out.end(), edition.modelList.begin(), edition.modelList.end());
    return out;
}

std::string ModelListDebugText(const std::vector<std::string>& modelList) {
    std::string t = "Test_PrtList____x:";
    for (const auto& m : modelList) t += "," + m;
    return t;
}

std::string ApplyListMode(int mode, const std::string& fileList, const std::string& editionList) {
    if (mode == 2) return editionList;
    if (mode == 3) return fileList + "," + editionList;
    return fileList;
}

}  // namespace zarvo
