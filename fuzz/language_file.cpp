// The language file with any content, read the ways the program reads it at
// start and when the language changes. The first input byte picks the
// language and whether one edition's language prefixes are in use; the rest
// is the file.
#include <array>
#include <string>

#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "core/Localisation.h"
#include "core/TConstLangV.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 16384;
const std::string kFileName = "UtilityForLabelLanguage.ini";
// Languages of the file, one read through the language library (absent
// here), and "" for the file's own default.
constexpr std::array<const char*, 8> kLanguages{"2052", "1033", "1028", "1041", "1042", "1034", "9999", ""};
constexpr std::array<const char*, 4> kSwitches{"-CN", "-EN", "-KR", "-XX"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::FuzzInput in(data, size);
    const std::uint8_t choice = in.byte();
    const std::string_view file = in.rest();

    const std::filesystem::path dir = fuzz::FuzzFolder::get() / "files";
    fuzz::FuzzFolder::write(dir / kFileName, file);
    IniStore store;
    Settings settings(store);
    settings.setFilesDir(dir);
    LanguageLibrary library;  // not loaded: the texts come from the file
    Localisation localisation(settings, library);
    localisation.install();
    localisation.setUseLanguagePrefixes(choice & 1);

    // Program entry: the switch or the system language, else the file's default.
    TConstLangV constants(settings);
    constants.settleAtEntry({"zarvo-utility", kSwitches[(choice >> 1) & 3]}, 1033, "Label");
    const std::string language = kLanguages[(choice >> 3) & 7];
    localisation.setLanguage(kFileName, language.empty() ? constants.languageId : language);
    if (localisation.languageId() != constants.languageId) constants.setLanguage(localisation.languageId());

    localisation.loadKeyTable();
    const IniFile parsed = IniFile::parse(file);

    const LanguageFont font = localisation.font();
    FUZZ_CHECK(font.size >= 0 && font.size <= 72);
    FUZZ_CHECK(font.charset >= 0 && font.charset <= 255);

    // Texts of the language's own section, without prefixes, are the file's values.
    if (!(choice & 1) && !IsLibraryLanguage(localisation.languageId()))
        for (const auto& [key, value] : parsed.entries(localisation.languageId()))
            FUZZ_CHECK(localisation.text(key) == value);
    for (const char* key : {"_MSG_Title_Error", "_OK", "Lang_All_00210180_12", "FormMain_Label_Caption"}) {
        localisation.tableText(key);
        constants.word(key);
    }
    return 0;
}
