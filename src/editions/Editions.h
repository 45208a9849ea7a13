#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editions/EditionTable.h"
#include "editions/TOemClass.h"

namespace zarvo {

// An edition of the table: sets its fields from its row.
class TOemTableEdition : public TOemClass {
public:
    explicit TOemTableEdition(const EditionRow& row);
    void ApplyIdentity(const std::filesystem::path& localAppData) override;
    std::string TitleSuffix() const override { return suffix_; }
    const std::string& className() const { return className_; }

private:
    std::string identifier_, folderCode_, suffix_, className_;
};

struct EditionOptions {
    std::filesystem::path localAppData;  // where an edition's user data folder goes
    bool switchProgrammer = false;       // -SwitchProgrammer: extra models of one edition
};

// The edition object for the pair (tool type, "OemCo"): the first table row
// whose tool type and code are equal (exact, case-sensitive), else the plain
// TOemClass. Tool type and code are stored, then ApplyIdentity runs.
std::unique_ptr<TOemClass> CreateEdition(const std::string& toolType, const std::string& oemCo,
                                         const EditionOptions& options);

// Whether the edition of the pair reads its language texts through the
// language prefixes (known from the option file, before the edition object
// exists, so the language list is read with them from the start).
bool EditionUsesLanguagePrefixes(const std::string& toolType, const std::string& oemCo);

// The models offered when adding a printer: the company file's lines unless
// the mode is 1, then the edition's models when the mode is 1 or 2.
// Duplicates stay.
std::vector<std::string> BuildModelList(const TOemClass& edition, const std::filesystem::path& companyListFile);
// "Test_PrtList____x:" and the names, each preceded by a comma (debug mode).
std::string ModelListDebugText(const std::vector<std::string>& modelList);

// A command-language model list after the edition's override: mode 2 the
// edition's list, mode 3 the file's list, "," and the edition's, else the
// file's list.
std::string ApplyListMode(int mode, const std::string& fileList, const std::string& editionList);

}  // namespace zarvo
