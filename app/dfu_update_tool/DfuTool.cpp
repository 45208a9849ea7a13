/*
 * Finds attached USB devices that expose a DFU interface, builds dfu-util arguments for one of
 * them, runs dfu-util while streaming its combined output to a callback, and looks up interface
 * texts by locale. ListDfuDevices yields DfuDevice values whose vid, pid and path feed
 * DfuUtilArguments. The same values can also come from text through ParseDevice. FindDfuUtil
 * supplies the program that RunDfuUtil spawns. Text reads a language file, located once per
 * process relative to the executable, and otherwise keeps its built-in fallback strings.
 */
#include "DfuTool.h"

#include <fcntl.h>
#include <libusb.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "core/IniFile.h"
#include "core/TextFiles.h"

extern char** environ;

namespace zarvo::dfutool {

std::string DfuDevice::text() const {
    char id[16];
    // Four zero-padded hex digits each: vid 0x12, pid 0xab00 and path "3-1.4" give "0012:ab00 at
    // 3-1.4"; an empty path leaves just the id.
    std::snprintf(id, sizeof id, "%04x:%04x", vid, pid);
    return std::string(id) + (path.empty() ? "" : " at " + path);
}

std::vector<DfuDevice> ListDfuDevices() {
    std::vector<DfuDevice> out;
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) return out;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device* dev = list[i];
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(dev, &desc) != 0) continue;
        bool dfu = false;
        // Every configuration, interface and alternate setting is searched, and each loop stops as
        // soon as one setting has class FE, subclass 01.
        for (std::uint8_t c = 0; c < desc.bNumConfigurations && !dfu; ++c) {
            libusb_config_descriptor* config = nullptr;
            if (libusb_get_config_descriptor(dev, c, &config) != 0) continue;
            for (int k = 0; k < config->bNumInterfaces && !dfu; ++k)
                for (int a = 0; a < config->interface[k].num_altsetting && !dfu; ++a) {
                    const auto& alt = config->interface[k].altsetting[a];
                    dfu = alt.bInterfaceClass == 0xFE && alt.bInterfaceSubClass == 0x01;
                }
            libusb_free_config_descriptor(config);
        }
        if (!dfu) continue;
        DfuDevice d;
        d.vid = desc.idVendor;
        d.pid = desc.idProduct;
        d.bus = libusb_get_bus_number(dev);
        std::uint8_t ports[8];
        const int depth = libusb_get_port_numbers(dev, ports, sizeof ports);
        std::string path = std::to_string(d.bus);
        // The bus comes first, then a dash before the first port and dots between the rest: bus 3,
        // ports 1 and 4 give "3-1.4".
        for (int p = 0; p < depth; ++p) path += (p == 0 ? "-" : ".") + std::to_string(ports[p]);
        d.path = depth > 0 ? path : std::string();
        out.push_back(d);
    }
    // The list exists only when the count is not negative; the 1 also drops the reference held on
    // each device.
    if (n >= 0) libusb_free_device_list(list, 1);
    libusb_exit(ctx);
    return out;
}

std::optional<std::string> FindDfuUtil() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    // PATH entries are tried in order and the first executable regular file named dfu-util wins;
    // empty entries are skipped.
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/dfu-util";
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> DfuUtilArguments(const DfuDevice& device, const std::string& file) {
    char id[16];
    std::snprintf(id, sizeof id, "%04x:%04x", device.vid, device.pid);
    // For vid 0x12, pid 0xab00, path "3-1.4" and file f this builds -d 0012:ab00 -p 3-1.4 -a 0 -D
    // f; without a path the -p pair is left out.
    std::vector<std::string> args{"-d", id};
    if (!device.path.empty()) {
        args.push_back("-p");
        args.push_back(device.path);
    }
    for (const char* a : {"-a", "0", "-D"}) args.push_back(a);
    args.push_back(file);
    return args;
}

int RunDfuUtil(const std::string& program, const std::vector<std::string>& args,
               const std::function<void(const std::string&)>& output, std::string* error) {
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child, which gets only the dup2 copies as its
    // stdout and stderr.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int r = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // After the spawn the parent's write end is closed, so read sees end of file when dfu-util
    // exits; if it stayed open, the read loop would never end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (r != 0) {
        ::close(pipeFds[0]);
        if (error) *error = std::strerror(r);
        return -1;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got > 0) {
            if (output) output(std::string(buffer, static_cast<std::size_t>(got)));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A signal maps to 128 plus its number, so a child killed by signal 9 gives 137; any other
    // non-exit state gives 128.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::optional<DfuDevice> ParseDevice(const std::string& text) {
    DfuDevice d;
    const auto comma = text.find(',');
    const std::string id = text.substr(0, comma);
    unsigned vid = 0, pid = 0;
    char tail = 0;
    // Exactly two conversions are required: "12:ab00" passes, while "12:ab00x" also fills tail,
    // returns 3 and is rejected, as is any part above 0xFFFF.
    if (std::sscanf(id.c_str(), "%x:%x%c", &vid, &pid, &tail) != 2 || vid > 0xFFFF || pid > 0xFFFF) return std::nullopt;
    d.vid = static_cast<std::uint16_t>(vid);
    d.pid = static_cast<std::uint16_t>(pid);
    if (comma != std::string::npos) d.path = text.substr(comma + 1);
    return d;
}

namespace {

const char* languageSection() {
    // The first variable that is set and non-empty decides alone: zh_TW.UTF-8 gives "1028", zh_CN
    // gives "2052", en_US gives "1033"; Taiwan and Hong Kong are tested before the general zh
    // prefix.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        const std::string locale(v);
        if (locale.rfind("zh_TW", 0) == 0 || locale.rfind("zh_HK", 0) == 0) return "1028";
        if (locale.rfind("zh", 0) == 0) return "2052";
        return "1033";
    }
    return "1033";
}

const std::optional<zarvo::IniFile>& languageFile() {
    // This is a function-local static, so it is built once on first use. The file is found by
    // going two levels up from the running binary: /opt/u/bin/tool gives
    // /opt/u/files/UtilityForLabelLanguage.ini.
    static const std::optional<zarvo::IniFile> file = [] {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return std::optional<zarvo::IniFile>();
        return zarvo::IniFile::load(exe.parent_path().parent_path() / "files" / "UtilityForLabelLanguage.ini");
    }();
    return file;
}

}  // namespace

std::string Text(const char* key, const char* fallback, const std::string& argument) {
    std::string text = fallback;
    if (const auto& file = languageFile())
        if (auto v = file->value(languageSection(), key); v && !v->empty()) text = *v;
    return zarvo::replaceAll(std::move(text), "{0}", argument);
}

}  // namespace zarvo::dfutool
