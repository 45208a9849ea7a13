// The stand-in DFU tool run from the command line with a fake dfu-util on
// PATH (never the real one): the arguments it passes, the output and exit
// status it shows, and its messages without dfu-util or without a device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(ZARVO_BIN_DIR) + "/FWUpdate/Dfu Update Tool";

struct Result {
    std::string output;
    int status = -1;
};

// Runs the tool in English with PATH set to `path` only.
Result run(const std::string& path, const std::string& args) {
    const std::string command = "LC_ALL=C LANG=C PATH='" + path + "' '" + kTool + "' " + args + " 2>&1";
    Result r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) r.output.append(buffer, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(DfuTool, RunsDfuUtilFromPathAndShowsItsEnding) {
    const fs::path dir = fs::path(::testing::TempDir()) / "dfutool";
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "empty");
    {
        std::ofstream fake(dir / "bin" / "dfu-util");
        fake << "#!/bin/sh\necho \"fake dfu-util $*\"\necho 'Download done.' >&2\nexit 3\n";
    }
    ::chmod((dir / "bin" / "dfu-util").c_str(), 0755);
    const std::string image = (dir / "image.bin").string();
    std::ofstream(image) << "invented";

    const Result ok = run((dir / "bin").string(), "--run 0483:df11,1-2.4 '" + image + "'");
    EXPECT_NE(ok.output.find("fake dfu-util -d 0483:df11 -p 1-2.4 -a 0 -D " + image), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("Download done."), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("dfu-util exit status 3"), std::string::npos) << ok.output;
    EXPECT_EQ(ok.status, 3);

    // Without dfu-util: which package to install.
    const Result missing = run((dir / "empty").string(), "--run 0483:df11 '" + image + "'");
    EXPECT_NE(missing.output.find("Debian package \"dfu-util\""), std::string::npos) << missing.output;
    EXPECT_NE(missing.status, 0);

    // A device text that is none.
    const Result bad = run((dir / "bin").string(), "--run nodevice '" + image + "'");
    EXPECT_NE(bad.output.find("Not a device"), std::string::npos) << bad.output;
    EXPECT_EQ(bad.output.find("fake dfu-util"), std::string::npos);

    // The list says so when no device is in DFU mode (none is on a build machine).
    const Result list = run((dir / "empty").string(), "--list");
    if (list.status != 0) {
        EXPECT_NE(list.output.find("No USB device in DFU mode"), std::string::npos) << list.output;
    }
    fs::remove_all(dir);
}
