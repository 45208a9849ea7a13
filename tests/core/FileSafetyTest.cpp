// Reading files that may be missing or unreadable, atomic writes through
// symbolic links, leftovers of crashed writes, and the lock that keeps
// programs sharing a file from losing each other's changes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

#include "core/Clock.h"
#include "core/TextFiles.h"
#include "support/TestEnv.h"

using namespace zarvo;
namespace fs = std::filesystem;

namespace {
// Returns the bare names of a folder's entries, dot files included, sorted so the expected lists
// need not follow the order the directory is iterated in.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(ReadTextLines, TellsMissingFromUnreadable) {
    test::TestEnv t(false);
    const fs::path dir = t.files();
    // A folder with a text file's name exists, so it must come out Unreadable with the EISDIR
    // message, not Missing.
    fs::create_directory(dir / "folder.txt");
    ::mkfifo((dir / "pipe.txt").c_str(), 0600);  // must not block the reader
    // A UTF-8 BOM, CRLF endings, an empty line and a line of spaces: only two lines are expected
    // back, so blank and space-only lines are dropped, and the BOM and the trailing "\r" are
    // stripped, with hadBom recording that there was a BOM.
    t.write("files/ok.txt",
            "\xEF\xBB\xBF"
            "a|b|c\r\n\r\n  \r\nd|e|f");
    struct Row {
        const char* file;
        TextLines::Status status;
        const char* reason;  // part of the message, besides the path
        std::size_t lines;
    } rows[] = {
        {"ok.txt", TextLines::Status::Read, "", 2},
        {"missing.txt", TextLines::Status::Missing, "", 0},
        {"folder.txt", TextLines::Status::Unreadable, std::strerror(EISDIR), 0},
        {"pipe.txt", TextLines::Status::Unreadable, "not a regular file", 0},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + r.file);
        TextLines read = ReadTextLines(dir / r.file);
        EXPECT_EQ(read.status, r.status);
        EXPECT_EQ(read.lines.size(), r.lines);
        // Only an unreadable file gets a message, and it holds both the full path and the reason;
        // Missing is told apart by its status alone, with an empty error.
        if (r.status == TextLines::Status::Unreadable) {
            EXPECT_NE(read.error.find((dir / r.file).string()), std::string::npos) << read.error;
            EXPECT_NE(read.error.find(r.reason), std::string::npos) << read.error;
        } else {
            EXPECT_EQ(read.error, "");
        }
    }
    TextLines ok = ReadTextLines(dir / "ok.txt");
    EXPECT_TRUE(ok.hadBom);
    EXPECT_EQ(ok.lines, (std::vector<std::string>{"a|b|c", "d|e|f"}));
}

TEST(ReadTextLines, FileWithoutReadPermissionIsUnreadable) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root; the folder row covers the path";
    test::TestEnv t(false);
    t.write("files/secret.txt", "a|b|c\r\n");
    // With every permission bit cleared, opening fails for a non-root user and the reason is the
    // EACCES text.
    fs::permissions(t.files() / "secret.txt", fs::perms::none);
    TextLines read = ReadTextLines(t.files() / "secret.txt");
    EXPECT_EQ(read.status, TextLines::Status::Unreadable);
    EXPECT_NE(read.error.find(std::strerror(EACCES)), std::string::npos) << read.error;
}

TEST(WriteFileAtomic, WritesThroughSymbolicLinksAndKeepsThem) {
    test::TestEnv t(false);
    const fs::path shared = t.files().parent_path() / "shared";
    fs::create_directories(shared);
    // The path climbs out through "files/.." into the sibling "shared" folder, and the mode 0664
    // set next is checked after the write to show the replaced file keeps it.
    t.write("files/../shared/list.txt", "old\r\n");
    fs::permissions(shared / "list.txt", fs::perms(0664));
    // files/list.txt -> hop.txt -> ../shared/list.txt (relative links, two hops)
    fs::create_symlink("../shared/list.txt", t.files() / "hop.txt");
    fs::create_symlink("hop.txt", t.files() / "list.txt");

    // Both hops are followed and the final target is replaced; the two links stay links, and
    // reading through them gives the new text.
    ASSERT_TRUE(writeFileAtomic(t.files() / "list.txt", "new\r\n").ok);
    EXPECT_TRUE(fs::is_symlink(t.files() / "list.txt"));
    EXPECT_TRUE(fs::is_symlink(t.files() / "hop.txt"));
    EXPECT_EQ(t.read("files/list.txt"), "new\r\n");
    EXPECT_EQ(fs::status(shared / "list.txt").permissions() & fs::perms::all, fs::perms(0664));
    // Only list.txt is left in the target's folder, so the write leaves no temporary file beside
    // it.
    EXPECT_EQ(namesIn(shared), (std::vector<std::string>{"list.txt"})) << "no temporary file left";
    // The resolved target keeps the lexical "files/../shared" form: relative links are joined onto
    // the folder of the link and the result is not made canonical.
    EXPECT_EQ(writeTarget(t.files() / "list.txt"), t.files() / "../shared/list.txt");

    // A link to a file not yet there creates the target.
    fs::create_symlink("../shared/fresh.txt", t.files() / "fresh.txt");
    // The link points to a file that does not exist yet; the write creates that file and keeps the
    // link.
    ASSERT_TRUE(writeFileAtomic(t.files() / "fresh.txt", "x").ok);
    EXPECT_TRUE(fs::is_symlink(t.files() / "fresh.txt"));
    EXPECT_EQ(t.read("files/../shared/fresh.txt"), "x");

    // A loop of links is refused, naming the path.
    fs::create_symlink("loop-b", t.files() / "loop-a");
    fs::create_symlink("loop-a", t.files() / "loop-b");
    // Two links that point at each other can never reach a file, so the write fails, names the
    // link it was given and leaves that link in place.
    IoResult loop = writeFileAtomic(t.files() / "loop-a", "x");
    EXPECT_FALSE(loop.ok);
    EXPECT_NE(loop.error.find("loop-a"), std::string::npos) << loop.error;
    EXPECT_TRUE(fs::is_symlink(t.files() / "loop-a"));
}

TEST(RemoveStaleTemporaries, RemovesOnlyTheTemporariesOfThatFile) {
    test::TestEnv t(false);
    const fs::path dir = t.files();
    // Only ".list.txt.Ab3xY9" and ".list.txt.000000" count as temporaries: a dot, the file's name,
    // a dot and exactly six letters or digits. Five or seven characters, a hyphen, "lock", another
    // file's prefix, a folder or a link are all kept, so the count is 2.
    for (const char* name : {".list.txt.Ab3xY9", ".list.txt.000000", ".list.txt.lock", ".list.txt.Ab3xY",
                             ".list.txt.Ab3xY90", ".list.txt.Ab-xY9", ".other.txt.Ab3xY9", "list.txt"})
        t.write(fs::path("files") / name, "x");
    fs::create_directory(dir / ".list.txt.Dir123");
    fs::create_symlink("list.txt", dir / ".list.txt.Lnk123");

    EXPECT_EQ(removeStaleTemporaries(dir / "list.txt"), 2u);
    EXPECT_EQ(namesIn(dir),
              (std::vector<std::string>{".list.txt.Ab-xY9", ".list.txt.Ab3xY", ".list.txt.Ab3xY90", ".list.txt.Dir123",
                                        ".list.txt.Lnk123", ".list.txt.lock", ".other.txt.Ab3xY9", "list.txt"}));

    // Through a link, the temporaries beside the target are the ones removed.
    fs::create_directory(t.files().parent_path() / "shared");
    t.write("files/../shared/.real.txt.Zz9Zz9", "x");
    fs::create_symlink("../shared/real.txt", dir / "linked.txt");
    // linked.txt points at real.txt, which does not exist, yet the temporary beside it in "shared"
    // is found and removed, so the count is 1.
    EXPECT_EQ(removeStaleTemporaries(dir / "linked.txt"), 1u);
    EXPECT_TRUE(namesIn(t.files().parent_path() / "shared").empty());
}

TEST(FileLock, WaitsForAnotherHolderThenGivesUp) {
    test::TestEnv t(false);
    const fs::path lockFile = t.files() / ".list.lock";
    ManualClock clock;
    std::string error;

    FileLock first;
    // The arguments are the lock path, the clock, the total wait and the wait per step, both in
    // milliseconds; a free lock is taken at once.
    ASSERT_EQ(first.acquire(lockFile, clock, 1000, 50, &error), FileLock::Outcome::Locked) << error;
    // A second open of the file (another program, as far as flock goes).
    FileLock second;
    // While the first holder keeps the lock, the second waits the full 1000 ms through the clock,
    // 20 steps of 50, and then reports Busy without holding anything.
    EXPECT_EQ(second.acquire(lockFile, clock, 1000, 50, &error), FileLock::Outcome::Busy);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(clock.sleptMs(), 1000) << "waited through the clock, a step at a time";

    first.release();
    // After release the lock is free, so it is taken with no further wait and sleptMs stays at
    // 1000.
    EXPECT_EQ(second.acquire(lockFile, clock, 1000, 50, &error), FileLock::Outcome::Locked);
    EXPECT_EQ(clock.sleptMs(), 1000) << "a free lock is taken without waiting";

    FileLock nowhere;
    // The lock file cannot be made in a folder that does not exist; this is Failed rather than
    // Busy, and the error names the path.
    EXPECT_EQ(nowhere.acquire(t.root() / "no-such-folder" / "x.lock", clock, 0, 50, &error), FileLock::Outcome::Failed);
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}
