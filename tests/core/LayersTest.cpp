#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers from the bottom up. A file may include headers of its own layer
// and of the layers below it, never above: the build links each layer only to
// those below, and this keeps the includes honest too. Editions share a
// library with the catalogue but sit above it: an edition names models, the
// model data knows nothing of editions.
int layerOf(const std::string& folder, bool window) {
    if (window) return 6;  // every */ui/ folder: Qt windows
    static const std::map<std::string, int> ranks = {
        {"core", 0},     {"catalogue", 1}, {"editions", 2},    {"connection", 3}, {"protocol", 4},
        {"context", 5},  {"printers", 5},  {"diagnostics", 5}, {"parameters", 5}, {"downloads", 5},
        {"firmware", 5}, {"testprint", 5}, {"sim", 4},
    };
    auto it = ranks.find(folder);
    return it == ranks.end() ? -1 : it->second;
}

struct Include {
    fs::path file;
    int line;
    std::string header;
};

// Every project include ("folder/…") of the files under src/ and sim/.
std::vector<Include> projectIncludes(std::vector<Include>* qtIncludes) {
    std::vector<Include> out;
    const std::regex quoted(R"(^\s*#\s*include\s*"([a-z]+/[^"]+)\")");
    const std::regex qt(R"(^\s*#\s*include\s*<(Q[A-Za-z]+|Qt[A-Za-z]*/[^>]+)>)");
    for (const char* top : {"src", "sim"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZARVO_SOURCE_DIR) / top)) {
            const auto ext = entry.path().extension();
            if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
            std::ifstream in(entry.path());
            std::string text;
            int n = 0;
            while (std::getline(in, text)) {
                ++n;
                std::smatch m;
                if (std::regex_search(text, m, quoted)) out.push_back({entry.path(), n, m[1]});
                else if (qtIncludes && std::regex_search(text, m, qt)) qtIncludes->push_back({entry.path(), n, m[1]});
            }
        }
    }
    return out;
}

// The folder of a file ("printers" for src/printers/ui/X.cpp, "sim" for
// sim/X.cpp) and whether it is a window folder.
std::pair<std::string, bool> folderOf(const fs::path& file) {
    fs::path rel = fs::relative(file, ZARVO_SOURCE_DIR);
    std::vector<std::string> parts(rel.begin(), rel.end());
    if (parts.front() == "sim") return {"sim", false};
    bool window = parts.size() > 3 && parts[2] == "ui";
    return {parts[1], window};
}

std::pair<std::string, bool> folderOfHeader(const std::string& header) {
    auto slash = header.find('/');
    std::string folder = header.substr(0, slash);
    bool window = header.compare(slash + 1, 3, "ui/") == 0;
    return {folder, window};
}

TEST(Layers, NoFileIncludesAHeaderOfAHigherLayer) {
    std::vector<Include> qt;
    const auto includes = projectIncludes(&qt);
    ASSERT_GT(includes.size(), 100u) << "the source tree was not found under " << ZARVO_SOURCE_DIR;
    for (const Include& inc : includes) {
        auto [folder, window] = folderOf(inc.file);
        auto [toFolder, toWindow] = folderOfHeader(inc.header);
        const int from = layerOf(folder, window);
        const int to = layerOf(toFolder, toWindow);
        ASSERT_GE(from, 0) << inc.file << ": folder '" << folder << "' has no layer; add it to the table";
        EXPECT_GE(to, 0) << inc.file << ":" << inc.line << " includes " << inc.header << " of an unknown folder";
        EXPECT_LE(to, from) << inc.file << ":" << inc.line << " (layer " << from << ") includes " << inc.header
                            << " (layer " << to << ")";
        if (toFolder == "sim") {
            EXPECT_EQ(folder, "sim") << inc.file << ":" << inc.line << " reaches the simulator";
        }
    }
    for (const Include& inc : qt) {
        auto [folder, window] = folderOf(inc.file);
        EXPECT_TRUE(window) << inc.file << ":" << inc.line << " uses Qt (" << inc.header << ") outside a window folder";
    }
}

// The check itself: a few directions it must accept and refuse.
TEST(Layers, TableOrdersTheLayers) {
    struct Row {
        const char* from;
        bool fromWindow;
        const char* to;
        bool toWindow;
        bool allowed;
    };
    const Row rows[] = {
        {"printers", false, "core", false, true},          // 0
        {"core", false, "catalogue", false, false},        // 1
        {"editions", false, "catalogue", false, true},     // 2
        {"catalogue", false, "editions", false, false},    // 3: model data knows no editions
        {"catalogue", false, "connection", false, false},  // 4
        {"protocol", false, "connection", false, true},    // 5
        {"printers", false, "printers", true, false},      // 6: logic never includes a window
        {"core", true, "printers", false, true},           // 7: windows see all logic
        {"sim", false, "context", false, false},           // 8
    };
    int i = 0;
    for (const Row& r : rows) {
        bool allowed = layerOf(r.to, r.toWindow) <= layerOf(r.from, r.fromWindow);
        EXPECT_EQ(allowed, r.allowed) << "row " << i << ": " << r.from << " -> " << r.to;
        ++i;
    }
}

}  // namespace
