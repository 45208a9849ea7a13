// The per-user program folder of an installed program: found from the
// executable's place, seeded from the shipped data, upgraded without touching
// what the user changed, and never written outside the user's folder.
#include "core/UserProgramFolder.h"

#include <gtest/gtest.h>

#include "core/TextFiles.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using zarvo::FindInstalledLayout;
using zarvo::PrepareUserProgramFolder;
using zarvo::readWholeFile;

namespace {

void put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(zarvo::writeFileAtomic(path, content));
}

// <root>/usr as an installed prefix with a little shipped data.
struct Installed {
    zarvo::test::TestEnv env{false};
    fs::path prefix = env.root() / "usr";
    fs::path home = env.root() / "home" / "zarvo-utility";
    Installed() {
        fs::create_directories(prefix / "bin");
        put(prefix / "share/zarvo-utility/files/Option.ini", "[Option]\r\nLanguage=2052\r\n");
        put(prefix / "share/zarvo-utility/files/PrinterTypeList_Label.ini", "catalogue v1");
        put(prefix / "share/zarvo-utility/icons/icon.ico", "ico");
        put(prefix / "libexec/zarvo-utility/FWUpdate/tool", "tool");
    }
    zarvo::InstalledLayout layout() const { return *FindInstalledLayout(prefix / "bin"); }
};

}  // namespace

TEST(UserProgramFolder, InstalledLayoutIsFoundOnlyBesideAnInstalledPrefix) {
    Installed i;
    auto layout = FindInstalledLayout(i.prefix / "bin");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->dataDir, i.prefix / "share/zarvo-utility");
    EXPECT_EQ(layout->programsDir, i.prefix / "libexec/zarvo-utility");

    // A build tree keeps its files beside the program, even in a folder named bin.
    fs::create_directories(i.prefix / "bin/files");
    EXPECT_FALSE(FindInstalledLayout(i.prefix / "bin"));
    // Not in bin/, or no shipped data: not installed.
    EXPECT_FALSE(FindInstalledLayout(i.prefix / "share"));
    EXPECT_FALSE(FindInstalledLayout(i.env.root() / "bin"));
}

TEST(UserProgramFolder, SeedsOnceKeepsTheUsersFilesAndBringsNewShippedData) {
    Installed i;
    ASSERT_TRUE(PrepareUserProgramFolder(i.layout(), i.home));
    EXPECT_EQ(readWholeFile(i.home / "files/Option.ini"), "[Option]\r\nLanguage=2052\r\n");
    EXPECT_EQ(readWholeFile(i.home / "files/PrinterTypeList_Label.ini"), "catalogue v1");
    EXPECT_EQ(readWholeFile(i.home / "icons/icon.ico"), "ico");
    EXPECT_EQ(readWholeFile(i.home / "FWUpdate/tool"), "tool");

    // The user changes the options and keeps a printer list; an upgrade ships
    // new options and a new catalogue.
    put(i.home / "files/Option.ini", "[Option]\r\nLanguage=1033\r\n");
    put(i.home / "files/PrinterList.txt", "Zarvo ZL-420T|NET|NET,127.0.0.2:9100||0\r\n");
    put(i.prefix / "share/zarvo-utility/files/Option.ini", "[Option]\r\nLanguage=2052\r\nNew=1\r\n");
    put(i.prefix / "share/zarvo-utility/files/PrinterTypeList_Label.ini", "catalogue v2");
    ASSERT_TRUE(PrepareUserProgramFolder(i.layout(), i.home));
    EXPECT_EQ(readWholeFile(i.home / "files/Option.ini"), "[Option]\r\nLanguage=1033\r\n");
    EXPECT_EQ(readWholeFile(i.home / "files/PrinterList.txt"), "Zarvo ZL-420T|NET|NET,127.0.0.2:9100||0\r\n");
    EXPECT_EQ(readWholeFile(i.home / "files/PrinterTypeList_Label.ini"), "catalogue v2");
}

TEST(UserProgramFolder, AFolderThatCannotBeMadeIsAMessage) {
    // A file where the per-user data folder should be stops root as well.
    Installed i;
    put(i.home.parent_path(), "not a folder");
    zarvo::IoResult r = PrepareUserProgramFolder(i.layout(), i.home);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find(i.home.string()), std::string::npos) << r.error;
}
