/*
 * Builds a throwaway directory tree that stands in for the platform's folders. A unique temporary
 * root holds the program folder (with files/), the per-user data folder and the drive folder.
 * Their paths go into the PlatformEnv handed to the code under test. write(), read(),
 * installPlugin() and the marker helpers work relative to those folders. The destructor deletes
 * the whole tree.
 */
#include "support/TestEnv.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace zarvo::test {

TestEnv::TestEnv(bool withShippedData) {
    // mkdtemp replaces the trailing XXXXXX in place. It therefore needs a writable, NUL-terminated
    // buffer rather than the string's own data.
    std::string tmpl = (std::filesystem::temp_directory_path() / "zarvo-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    // root_ is set only after mkdtemp succeeds. A failure throws before any folder is made.
    root_ = buf.data();
    env_.programDir = root_ / "program";
    env_.localAppData = root_ / "localappdata";
    env_.systemDrive = root_ / "drive";
    env_.systemLanguageId = 2052;
    std::filesystem::create_directories(env_.programDir / "files");
    std::filesystem::create_directories(env_.localAppData);
    std::filesystem::create_directories(env_.systemDrive);
    // Copies the contents of the source tree's data folder into the program folder recursively.
    // Files with the same name are replaced.
    if (withShippedData) {
        std::filesystem::copy(
            std::filesystem::path(ZARVO_SOURCE_DIR) / "data", env_.programDir,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
}

TestEnv::~TestEnv() {
    // Every filesystem call here reports through ec instead of throwing. A throwing destructor
    // would end the test run, so a tree that cannot be fully removed is left behind quietly.
    std::error_code ec;
    // Read-only folders made by a test must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    std::filesystem::remove_all(root_, ec);
}

void TestEnv::write(const std::filesystem::path& relative, const std::string& content) const {
    auto path = env_.programDir / relative;
    std::filesystem::create_directories(path.parent_path());
    // trunc replaces any earlier content of the file. binary keeps line endings such as the \r\n
    // of printer lists byte for byte.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TestEnv::read(const std::filesystem::path& relative) const {
    std::ifstream in(env_.programDir / relative, std::ios::binary);
    // A missing file opens no stream, and the result is then an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void TestEnv::installPlugin(const std::string& builtName, const std::string& name) const {
    auto dir = env_.programDir / "PrtDll";
    std::filesystem::create_directories(dir);
    // overwrite_existing lets a test install a plug-in under a name already used without an error.
    std::filesystem::copy_file(std::filesystem::path(ZARVO_PLUGIN_DIR) / builtName, dir / name,
                               std::filesystem::copy_options::overwrite_existing);
}

namespace {
void touch(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    // Creates an empty file, or truncates an existing one to empty. Only the file's presence
    // matters to the marker helpers.
    std::ofstream(p) << "";
}
}  // namespace

void TestEnv::createDeveloperMarker() const {
    touch(env_.systemDrive / "xx20190807083000" / "dfile20190807083000.txt");
}
void TestEnv::createRealTestMarker() const {
    touch(env_.systemDrive / "xx20190807083000" / "dfile20190807083000-Real.txt");
}
void TestEnv::createDebugConfirmationMarker() const { touch(env_.programDir / "x20191107083000.txt"); }

}  // namespace zarvo::test
