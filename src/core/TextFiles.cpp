/*
 * Provides small ASCII text helpers, whole-file reads, crash-proof file replacement, line-based
 * text reading and an advisory lock on a shared file. writeTarget resolves symbolic links so that
 * writeFileAtomic and removeStaleTemporaries both act beside the real file. writeFileAtomic writes
 * a ".<name>.XXXXXX" temporary file, syncs it and renames it over the target.
 * removeStaleTemporaries deletes such leftovers and belongs under a FileLock. ReadTextLines
 * reports missing and unreadable files separately, while LoadTextLines keeps only the lines.
 */
#include "core/TextFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/Clock.h"

namespace zarvo {

namespace {
// This is the same set of characters as std::isspace in the C locale, but it does not depend on
// the current locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
// Only A to Z change, so the bytes of multibyte UTF-8 characters pass through untouched.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string_view trimView(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string trim(std::string_view s) { return std::string(trimView(s)); }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Strings of different byte length never match, even when their letters differ only in case.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::string toLowerAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

std::string toUpperAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), upperAscii);
    return out;
}

bool containsIgnoreCase(std::string_view haystack, std::string_view needle) {
    // An empty needle is found at position 0, so the result is true for any haystack.
    return toLowerAscii(haystack).find(toLowerAscii(needle)) != std::string::npos;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    // An empty `from` would match at every position without moving forward, so the string is
    // returned unchanged.
    if (from.empty()) return s;
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Searching resumes after the inserted text, so replaceAll("aaa", "a", "aa") gives
        // "aaaaaa" instead of looping forever.
        pos += to.size();
    }
    return s;
}

std::optional<long long> parseInteger(std::string_view s) {
    s = trimView(s);
    if (s.empty()) return std::nullopt;
    // std::from_chars accepts a leading '-' but not a '+', so a plus sign is dropped first. For
    // example, " +42 " gives 42.
    if (s.front() == '+') s.remove_prefix(1);
    long long v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Trailing characters ("12a") or a value outside the range of long long both give nullopt.
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    // Missing paths, folders and devices all give nullopt without opening anything.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reading to the end sets eof and fail, which is normal here. Only bad marks a real read
        // error.
        if (in.bad()) return std::nullopt;
        return data;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {
std::string reason(const char* what, const std::filesystem::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}
}  // namespace

std::optional<std::filesystem::path> writeTarget(const std::filesystem::path& path, std::string* error) {
    std::filesystem::path p = path;
    // The system's own limit on links followed in one path.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that does not exist, or is not a link, is the write target itself, so a file that
        // is missing is created at `path`.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::error_code ec;
        std::filesystem::path link = std::filesystem::read_symlink(p, ec);
        if (ec) {
            if (error) *error = reason("cannot follow", p, ec.value());
            return std::nullopt;
        }
        // A relative link is resolved from the folder holding the link. For example, /a/b pointing
        // to ../c gives /a/../c.
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    // A chain still going after 40 hops is reported the way the system reports a loop of links
    // (ELOOP).
    if (error) *error = reason("cannot follow", path, ELOOP);
    return std::nullopt;
}

IoResult writeFileAtomic(const std::filesystem::path& requested, std::string_view content) {
    std::string error;
    auto target = writeTarget(requested, &error);
    if (!target) return IoResult::failure(error);
    const std::filesystem::path& path = *target;
    std::filesystem::path dir = path.parent_path();
    // A bare file name has an empty parent, which would give the temporary file an absolute name
    // starting with "/".
    if (dir.empty()) dir = ".";
    // The temporary file sits beside the target, so the rename stays within one file system, where
    // it replaces the target in a single step.
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkstemp rewrites the X characters in place, so it needs a writable, zero-terminated buffer.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return IoResult::failure(reason("cannot write", path, errno));
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        // A write interrupted by a signal is tried again.
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as EIO so that the loop cannot spin forever. The temporary
        // file is removed on every failure path.
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(name.data());
            return IoResult::failure(reason("cannot write", path, err));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Keep the owner, group and permissions of the file being replaced
    // (mkstemp creates 0600 files of the writer). Only root may give a file
    // to another owner; the group is kept when the writer belongs to it.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        // When changing the owner fails (the writer is not root), a second call tries to keep only
        // the group.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        ::fchmod(fd, 0644);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name pointing
    // at an empty file.
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(name.data());
        return IoResult::failure(reason("cannot write", path, err));
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(name.data());
        return IoResult::failure(reason("cannot write", path, err));
    }
    // rename replaces the old file in a single step, so readers see either the whole old content
    // or the whole new content.
    if (::rename(name.data(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(name.data());
        return IoResult::failure(reason("cannot replace", path, err));
    }
    // The rename is durable only once the folder is synced. The new content
    // is in place whatever happens here, so a folder that cannot be synced
    // (some file systems refuse it) is not reported as a failed write.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return IoResult::success();
}

std::size_t removeStaleTemporaries(const std::filesystem::path& path) {
    // When the links form a loop, the names are matched against the given path itself.
    std::filesystem::path target = writeTarget(path).value_or(path);
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // mkstemp replaces the six X of ".<name>.XXXXXX" by letters and digits.
    const std::string prefix = "." + target.filename().string() + ".";
    auto isTemporaryName = [&prefix](const std::string& n) {
        // For "Option.ini" this accepts ".Option.ini.a1B2c3": the exact prefix and then six
        // letters or digits.
        if (n.size() != prefix.size() + 6 || n.compare(0, prefix.size(), prefix) != 0) return false;
        for (char c : std::string_view(n).substr(prefix.size()))
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
        return true;
    };
    std::size_t removed = 0;
    std::error_code ec;
    // A folder that cannot be listed, or an error while listing it, ends the loop with the count
    // so far.
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (!isTemporaryName(it->path().filename().string())) continue;
        struct stat st {};
        // lstat keeps links and folders that happen to have a matching name from being removed.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

IoResult createEmptyFileIfMissing(const std::filesystem::path& path) {
    // O_EXCL ensures an existing file is never opened, so its content cannot be truncated.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return IoResult::success();
    }
    // EEXIST means something already has this name, which counts as success.
    if (errno == EEXIST) return IoResult::success();
    return IoResult::failure("cannot create " + path.string() + ": " + std::strerror(errno));
}

TextLines ReadTextLines(const std::filesystem::path& path) {
    TextLines out;
    // Not blocking, so a pipe in the file's place cannot stop the program.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file is Missing. Any other failure to open, such as EACCES, is Unreadable
        // with its reason.
        if (errno == ENOENT) {
            out.status = TextLines::Status::Missing;
        } else {
            out.status = TextLines::Status::Unreadable;
            out.error = reason("cannot read", path, errno);
        }
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        out.status = TextLines::Status::Unreadable;
        out.error = reason("cannot read", path, err);
        return out;
    }
    // Folders, devices and pipes are refused after the open, which O_NONBLOCK kept from blocking.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        out.status = TextLines::Status::Unreadable;
        out.error = S_ISDIR(st.st_mode) ? reason("cannot read", path, EISDIR)
                                        : "cannot read " + path.string() + ": not a regular file";
        return out;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A read error stops reading, but the bytes already read are still split into lines below.
        if (n < 0) {
            out.status = TextLines::Status::Unreadable;
            out.error = reason("cannot read", path, errno);
            break;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::string_view rest = data;
    // Only a UTF-8 byte order mark at the very start is removed and reported.
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
        out.hadBom = true;
    }
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline is taken whole.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // CRLF endings lose their '\r'. A lone '\r' elsewhere stays in the line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Lines that are empty after trimming are dropped, but kept lines keep their own spaces.
        if (!trimView(line).empty()) out.lines.emplace_back(line);
    }
    return out;
}

// The status and error are discarded, so a missing file and an unreadable one both give only what
// was read.
std::vector<std::string> LoadTextLines(const std::filesystem::path& path) { return ReadTextLines(path).lines; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // This object's own lock is dropped before it takes over the other's descriptor.
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
    fd_ = -1;
}

FileLock::Outcome FileLock::acquire(const std::filesystem::path& lockFile, Clock& clock, int waitMs, int stepMs,
                                    std::string* error) {
    // Calling acquire again gives up any lock this object already holds, even when the new attempt
    // fails.
    release();
    // Readable and writable for everyone the umask allows, so users who share
    // the locked file can share its lock; locking needs only read access.
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // flock works on a read-only descriptor, so users who may not write to the lock file can still
    // lock it.
    if (fd < 0 && errno == EACCES) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = reason("cannot lock", lockFile, errno);
        return Outcome::Failed;
    }
    int waited = 0;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return Outcome::Locked;
        }
        int err = errno;
        // An interrupted attempt is retried at once without counting toward the wait.
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            if (error) *error = reason("cannot lock", lockFile, err);
            return Outcome::Failed;
        }
        // The limit is checked before sleeping, so waitMs 0 means a single try. With waitMs 1000
        // and stepMs 100 there are 11 tries before Busy.
        if (waited >= waitMs) {
            ::close(fd);
            return Outcome::Busy;
        }
        clock.sleepMs(stepMs);
        // A step of zero or less still counts 1 ms, so the loop always ends.
        waited += stepMs > 0 ? stepMs : 1;
    }
}

std::vector<std::string> SplitText(std::string_view text, char delimiter) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == delimiter) {
            pieces.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // "a,,b" gives "a", "", "b" and "a," gives "a", "". The piece after the last delimiter is
    // always added.
    pieces.emplace_back(text.substr(start));
    return pieces;
}

bool InNameList(std::string_view name, std::string_view list) {
    std::string needle;
    needle.reserve(name.size() + 2);
    needle += ',';
    needle += name;
    needle += ',';
    // The list needs commas at both ends: "A" is found in ",A,B," but not in "A,B".
    return list.find(needle) != std::string_view::npos;
}

}  // namespace zarvo
