#include "base/AtomicFile.h"

#include "support/TestFiles.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <system_error>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The second save replaces the first: a plain rename refuses an existing target on Windows,
// which lost every save after the first. Bytes stay bytes: no CR LF conversion, zeros kept.
TEST(AtomicFile, SavingTwiceReplacesTheFileAndLeavesNothingBeside)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/data/deeper/stations.txt";
    const std::string second("second\r\nline\nwith a zero \0 inside", 33);
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, "first", error)) << error;
    ASSERT_TRUE(writeFileAtomically(path, second, error)) << error;
    EXPECT_EQ(readFile(path), second);
    EXPECT_EQ(namesIn(folder.path() + "/data/deeper"), std::set<std::string>{"stations.txt"});
    ASSERT_TRUE(writeFileAtomically(path, "", error)) << error;
    EXPECT_EQ(readFile(path), "");
}

TEST(AtomicFile, NamesAreUtf8)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/Stationen \xc3\xbc\xe2\x82\xac/Gr\xc3\xb6\xc3\x9f"
                                             "e.txt";
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, "one", error)) << error;
    ASSERT_TRUE(writeFileAtomically(path, "two", error)) << error;
    const fs::path expected = fs::path(folder.path()) / fs::path(u8"Stationen \u00fc\u20ac") /
                              fs::path(u8"Gr\u00f6\u00dfe.txt");
    EXPECT_TRUE(fs::exists(expected));
    EXPECT_EQ(readWholeFile(path, error), "two");
}

TEST(AtomicFile, PiecesAreWrittenInOrder)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/waypoints.gpx";
    // Pieces that fill the 64 KiB writes unevenly, an empty one, and one larger than a write.
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(
            std::string(static_cast<std::size_t>(1 + i % 97), static_cast<char>('a' + i % 26)));
    texts.emplace_back();
    texts.push_back(std::string(200 * 1024, 'L'));
    texts.push_back("tail");
    std::string whole;
    std::vector<std::string_view> pieces;
    for (const std::string& text : texts) {
        whole += text;
        pieces.push_back(text);
    }
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, pieces, error)) << error;
    EXPECT_EQ(readFile(path), whole);
}

// A failed write names the step and the system's reason, keeps the previous file, and leaves
// no temporary file.
TEST(AtomicFile, FailuresSayWhyAndLeaveTheFolderAsItWas)
{
    TemporaryFolder folder;
    const std::string kept = folder.path() + "/kept.txt";
    std::string error;
    ASSERT_TRUE(writeFileAtomically(kept, "previous", error)) << error;
    writeFile(folder.path() + "/occupied/inside", "x");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
    // The reasons are the system's own words, in its language.
#ifdef _WIN32
        {folder.path() + "/occupied", "cannot replace the file: Access denied"},
#else
        {folder.path() + "/occupied",
         "cannot replace the file: " + std::generic_category().message(EISDIR)},
#endif
        {kept + "/below", "cannot create the folder: " + std::generic_category().message(ENOTDIR)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(writeFileAtomically(c.path, "new", error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"kept.txt", "occupied"}));
    EXPECT_EQ(namesIn(folder.path() + "/occupied"), std::set<std::string>{"inside"});
    EXPECT_EQ(readFile(kept), "previous");
}

#ifndef _WIN32
// Windows files have no permission bits to follow a umask.
TEST(AtomicFile, TheFileFollowsTheUmask)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/waypoints.gpx";
    const mode_t previous = umask(027);
    std::string error;
    const bool written = writeFileAtomically(path, "first", error);
    umask(previous);
    ASSERT_TRUE(written) << error;
    struct stat status { };
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}
#endif

TEST(AtomicFile, ReadsWholeFilesAndSetsThemAside)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/stations.txt";
    std::string error;
    EXPECT_FALSE(readWholeFile(path, error));
    EXPECT_EQ(error, "") << "a missing file is no error";
    const std::string content("first\0with a zero\r\n", 19);
    ASSERT_TRUE(writeFileAtomically(path, content, error)) << error;
    EXPECT_EQ(readWholeFile(path, error), content);

    // Set aside where an earlier copy lies: numbered, and no earlier copy is replaced.
    writeFile(path + ".damaged", "older");
    EXPECT_EQ(setFileAside(path, ".damaged"), path + ".damaged.2");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(readWholeFile(path + ".damaged", error), "older");
    EXPECT_EQ(readWholeFile(path + ".damaged.2", error), content);
    writeFile(path, "third");
    EXPECT_EQ(setFileAside(path, ".damaged"), path + ".damaged.3");
    EXPECT_EQ(readWholeFile(path + ".damaged.3", error), "third");
    EXPECT_EQ(setFileAside(path, ".damaged"), "") << "nothing to set aside";
}

TEST(AtomicFile, OnlyRegularFilesAreRead)
{
    TemporaryFolder folder;
    std::string error;
    EXPECT_FALSE(readWholeFile(folder.path(), error));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_FALSE(isRegularFile(folder.path()));
    ASSERT_TRUE(writeFileAtomically(folder.path() + "/plain", "x", error));
    EXPECT_TRUE(isRegularFile(folder.path() + "/plain"));
    EXPECT_FALSE(isRegularFile(folder.path() + "/missing"));
}

#ifndef _WIN32
// Windows has no FIFO in its file system.
TEST(AtomicFile, AFifoIsNeverOpenedSoReadingItDoesNotBlock)
{
    TemporaryFolder folder;
    // A FIFO nobody writes to would block a blocking open for ever.
    const std::string fifo = folder.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = folder.path() + "/link";
    fs::create_symlink(fifo, link);
    for (const std::string& path : {fifo, link}) {
        std::string error;
        EXPECT_FALSE(readWholeFile(path, error)) << path;
        EXPECT_EQ(error, "not a regular file") << path;
        EXPECT_FALSE(isRegularFile(path)) << path;
    }
    std::string error;
    ASSERT_TRUE(writeFileAtomically(folder.path() + "/plain", "x", error));
    fs::create_symlink(folder.path() + "/plain", folder.path() + "/to-plain");
    EXPECT_TRUE(isRegularFile(folder.path() + "/to-plain"));
}
#endif

// Only the writer's own temporary files, and only those an ended process left long enough
// ago: a user's backup beside the file, or a temporary file still being written, stays.
TEST(AtomicFile, StaleTemporaryFilesAreRemovedAndNothingElse)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/waypoints.gpx";
    const std::vector<std::string> stale{temporaryName(path, 4242, "Ab3xYz"),
                                         ".vistrel-tmp.1.000000.waypoints.gpx"};
    const std::vector<std::string> kept{"waypoints.gpx",
                                        "waypoints.gpx.backup",
                                        "waypoints.gpx.Ab3xYz",
                                        "waypoints.gpx.backup1",
                                        ".vistrel-tmp.4242.Ab3xYz.other.gpx",
                                        ".vistrel-tmp.4242.Ab3xY.waypoints.gpx",
                                        ".vistrel-tmp.x.Ab3xYz.waypoints.gpx",
                                        ".vistrel-tmp.4242.Ab-xYz.waypoints.gpx",
                                        "vistrel-tmp.4242.Ab3xYz.waypoints.gpx"};
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const std::vector<std::string>* names : {&stale, &kept})
        for (const std::string& name : *names) {
            writeFile(folder.path() + "/" + name, "x");
            fs::last_write_time(folder.path() + "/" + name, old);
        }
    // Written a moment ago: another process may be about to move it.
    const std::string young = temporaryName(path, 4243, "Zz9yY8");
    writeFile(folder.path() + "/" + young, "x");

    EXPECT_EQ(removeStaleTemporaries(path), 2);
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert(young);
    EXPECT_EQ(namesIn(folder.path()), expected);
    EXPECT_EQ(removeStaleTemporaries(folder.path() + "/missing/waypoints.gpx"), 0);
}

}  // namespace
