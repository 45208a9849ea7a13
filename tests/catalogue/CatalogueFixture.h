#pragma once
#include <gtest/gtest.h>

#include "catalogue/ModelCatalogue.h"
#include "core/CommandLibrary.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "support/TestEnv.h"

namespace zarvo::test {

// The pieces of the program the catalogue reads through: the INI files, the
// settings with the catalogue's list extensions and the optional command
// library (absent here).
struct CatalogueParts {
    IniStore iniStore;
    Settings settings{iniStore};
    CommandLibrary commandLibrary;
    CatalogueParts() { InstallCatalogueExtensions(settings); }
    std::string ReadIni(const std::string& file, const std::string& section, const std::string& key) const {
        return settings.ReadIni(file, section, key);
    }
};

// Those pieces over a temporary program folder; `shipped` copies data/ in.
struct CatalogueContext {
    explicit CatalogueContext(bool shipped = true) : env(shipped) { ctx.settings.setFilesDir(env.files()); }
    TestEnv env;
    CatalogueParts ctx;
};

}  // namespace zarvo::test
