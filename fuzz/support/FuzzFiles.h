#pragma once
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace zarvo::fuzz {

// A program folder of this process (in memory when /dev/shm is there), made
// once and removed when the process ends normally. Targets that read files
// write each input into it.
class FuzzFolder {
public:
    static const std::filesystem::path& get() {
        static FuzzFolder folder;
        return folder.path_;
    }

    // Writes the bytes as they are (no atomic replace: nothing else reads them).
    static void write(const std::filesystem::path& file, std::string_view bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    FuzzFolder() {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "zarvo-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        std::filesystem::create_directories(path_ / "files");
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path path_;
};

}  // namespace zarvo::fuzz
