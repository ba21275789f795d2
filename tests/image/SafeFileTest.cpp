// The safe write: a new file appears only complete, a failed write leaves
// the old file and no stray temporary file, symbolic links keep pointing at
// the file that was replaced, the old file's mode is kept, and targets that
// must not be replaced (read-only files, folders, pipes) are refused before
// anything is written.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "image/SafeFile.h"
#include "image/TestHelpers.h"

namespace vex {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Sorted so comparisons ignore directory order; hidden names are listed too, so a leftover
// temporary file shows.
std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The writer succeeds only if every byte went out.
std::function<bool(std::FILE*)> Writes(const std::string& text)
{
    return [text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); };
}

// Permission and special bits only; stat follows links, so a link reports its target's mode, and 0
// means stat failed.
mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SafeFile, NewFileIsWrittenWhole)
{
    const fs::path dir = test::MakeTempDir("safe_new");
    EXPECT_EQ(WriteFileSafely((dir / "a.bin").string(), Writes("picture")), SafeWriteResult::Written);
    EXPECT_EQ(ReadAll(dir / "a.bin"), "picture");
    // The only entry is the file: no temporary copy is left beside it.
    EXPECT_EQ(Names(dir), std::vector<std::string>{"a.bin"});
}

TEST(SafeFile, ReplacedFileKeepsItsMode)
{
    const fs::path dir = test::MakeTempDir("safe_mode");
    // The same file is rewritten for each mode, and each replacement must carry the mode over
    // exactly.
    for (mode_t mode : {0640, 0600, 0755, 0604}) {
        const fs::path file = dir / "m.bin";
        WriteText(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_EQ(WriteFileSafely(file.string(), Writes("new")), SafeWriteResult::Written);
        EXPECT_EQ(ReadAll(file), "new");
        EXPECT_EQ(ModeOf(file), mode) << "have " << std::oct << ModeOf(file) << " want " << mode;
        EXPECT_EQ(Names(dir), std::vector<std::string>{"m.bin"});
    }
}

TEST(SafeFile, FailedWriterLeavesTheOldFileAndNoTemporaryFile)
{
    const fs::path dir = test::MakeTempDir("safe_fail");
    const fs::path file = dir / "f.bin";
    WriteText(file, "the old picture");
    // Half the data, then a failure.
    auto half = [](std::FILE* f) { return std::fputs("half", f) >= 0 && false; };
    // && false makes the writer fail after its output is written, which must come back as
    // WriterFailed.
    EXPECT_EQ(WriteFileSafely(file.string(), half), SafeWriteResult::WriterFailed);
    EXPECT_EQ(ReadAll(file), "the old picture");
    // The partial temporary file is removed too.
    EXPECT_EQ(Names(dir), std::vector<std::string>{"f.bin"});
}

// Saving through a link replaces the file it points to; the link stays.
TEST(SafeFile, SymbolicLinksKeepPointingAtTheReplacedFile)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link name in "links/", its target
        std::string saveThrough;
    };
    // A target starting with '@' is made absolute under the test root; the others resolve relative
    // to links/, so two.png in the chain names the second link.
    const Case cases[] = {
        {"absolute link", {{"abs.png", "@/pics/p.png"}}, "abs.png"},
        {"relative link", {{"rel.png", "../pics/p.png"}}, "rel.png"},
        {"chain of links", {{"one.png", "two.png"}, {"two.png", "../pics/p.png"}}, "one.png"},
    };
    for (const Case& c : cases) {
        // Each case gets its own root, named after its first link.
        const fs::path root = test::MakeTempDir(std::string("safe_link_") + c.links[0].first);
        fs::create_directories(root / "pics");
        fs::create_directories(root / "links");
        const fs::path file = root / "pics" / "p.png";
        WriteText(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        for (const auto& [link, target] : c.links) {
            const std::string to = target[0] == '@' ? (root.string() + target.substr(1)) : target;
            fs::create_symlink(to, root / "links" / link);
        }
        ASSERT_EQ(WriteFileSafely((root / "links" / c.saveThrough).string(), Writes("new")), SafeWriteResult::Written)
            << c.name;
        EXPECT_EQ(ReadAll(file), "new") << c.name;
        // Mode 0640, set on the real file, survives a save through links.
        EXPECT_EQ(ModeOf(file), 0640u) << c.name;
        for (const auto& [link, target] : c.links) {
            EXPECT_TRUE(fs::is_symlink(root / "links" / link)) << c.name << ": have a plain file at " << link;
        }
        // The temporary file went to the real file's folder and is gone.
        EXPECT_EQ(Names(root / "pics"), std::vector<std::string>{"p.png"}) << c.name;
        // The link folder still holds just the links.
        EXPECT_EQ(Names(root / "links").size(), c.links.size()) << c.name;
    }
}

TEST(SafeFile, DanglingLinkCreatesItsTarget)
{
    const fs::path dir = test::MakeTempDir("safe_dangling");
    // The link's relative target made.png resolves inside dir and does not exist yet.
    fs::create_symlink("made.png", dir / "link.png");
    ASSERT_EQ(WriteFileSafely((dir / "link.png").string(), Writes("new")), SafeWriteResult::Written);
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(ReadAll(dir / "made.png"), "new");
}

// Nothing is written and nothing changes on disk, whoever runs the test.
TEST(SafeFile, RefusedTargetsStayAsTheyWere)
{
    // One folder serves every case, so before holds earlier cases' entries too and each case must
    // add none.
    const fs::path dir = test::MakeTempDir("safe_refused");
    struct Case {
        const char* name;
        std::function<fs::path()> make;
    };
    const Case cases[] = {
        {"read-only file",
         [&] {
             WriteText(dir / "ro.png", "kept");
             ::chmod((dir / "ro.png").c_str(), 0444);
             return dir / "ro.png";
         }},
        {"read-only file through a link",
         [&] {
             WriteText(dir / "ro2.png", "kept");
             ::chmod((dir / "ro2.png").c_str(), 0444);
             fs::create_symlink("ro2.png", dir / "ro2-link.png");
             return dir / "ro2-link.png";
         }},
        {"folder",
         [&] {
             fs::create_directories(dir / "folder.png");
             return dir / "folder.png";
         }},
        {"pipe",
         [&] {
             ::mkfifo((dir / "pipe.png").c_str(), 0644);
             return dir / "pipe.png";
         }},
        {"name under a file",
         [&] {
             WriteText(dir / "plain", "kept");
             // The parent of x.png is a regular file, so the path cannot exist.
             return dir / "plain" / "x.png";
         }},
        {"loop of links",
         [&] {
             fs::create_symlink("loop-b.png", dir / "loop-a.png");
             fs::create_symlink("loop-a.png", dir / "loop-b.png");
             // Two links pointing at each other never resolve to a file.
             return dir / "loop-a.png";
         }},
    };
    for (const Case& c : cases) {
        const fs::path target = c.make();
        const std::vector<std::string> before = Names(dir);
        std::error_code ec;
        // Follows links, so the read-only link case compares its target's content; a pipe is never
        // read, as opening it for reading would wait for a writer.
        const bool regular = fs::is_regular_file(target, ec);
        const std::string content = regular ? ReadAll(target) : std::string();
        // 0 for the loop and the name under a file, where stat fails; those must stay 0.
        const mode_t mode = ModeOf(target);
        bool called = false;
        // called proves the refusal happens before the writer runs.
        auto writer = [&](std::FILE* f) { return called = true, std::fputs("new", f) >= 0; };
        EXPECT_EQ(WriteFileSafely(target.string(), writer), SafeWriteResult::CannotOpen) << c.name;
        EXPECT_FALSE(called) << c.name << ": the writer ran";
        // No temporary file or new entry appears in the folder.
        EXPECT_EQ(Names(dir), before) << c.name;
        if (regular) {
            EXPECT_EQ(ReadAll(target), content) << c.name;
        }
        EXPECT_EQ(ModeOf(target), mode) << c.name << ": the mode changed";
    }
}

TEST(SafeFile, ReadOnlyFolderRefusesTheWrite)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the editor tests use a read-only mount";
    const fs::path dir = test::MakeTempDir("safe_ro_folder");
    WriteText(dir / "a.png", "kept");
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    struct Restore {
        fs::path dir;
        // Gives the folder back its write permission when the test ends, whichever way it leaves.
        ~Restore() { ::chmod(dir.c_str(), 0755); }
    } restore{dir};
    EXPECT_EQ(WriteFileSafely((dir / "a.png").string(), Writes("new")), SafeWriteResult::CannotOpen);
    EXPECT_EQ(ReadAll(dir / "a.png"), "kept");
    EXPECT_EQ(ModeOf(dir), 0555u);
}

TEST(SafeFile, SaveSweepsOnlyItsOwnStaleTemporaryFiles)
{
    const fs::path dir = test::MakeTempDir("safe_sweep");
    WriteText(dir / "a.ico", "old");
    // Five minutes in the past counts as stale; a file left at the current time does not.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    struct Case {
        const char* name;
        bool stale;
        bool removed;
    };
    // Only the first entry is removed: hidden, named after a.ico, a token and .tmp, and stale;
    // each other entry misses one of these.
    const Case cases[] = {
        {".a.ico.18f3c2a9b77e01.tmp", true, true}, // a killed save of this target
        {".a.ico.18f3c2a9b77e02.tmp", false, false}, // a save that may still be writing
        {".b.ico.18f3c2a9b77e03.tmp", true, false}, // another target's
        {".a.ico.notours.tmp", true, false},         // not a name we make
        {".a.ico..tmp", true, false},
        {"a.ico.18f3c2a9b77e04.tmp", true, false},   // not hidden
        {".a.ico.18f3c2a9b77e05.tmp.keep", true, false},
        {".a.ico.18f3c2a9b77e06", true, false},
    };
    for (const Case& c : cases) {
        WriteText(dir / c.name, "partial");
        if (c.stale) fs::last_write_time(dir / c.name, old);
    }
    // A folder with our name is never ours to remove.
    fs::create_directory(dir / ".a.ico.18f3c2a9b77e07.tmp");
    // The folder is stale and fits the name pattern, yet must survive.
    fs::last_write_time(dir / ".a.ico.18f3c2a9b77e07.tmp", old);

    ASSERT_EQ(WriteFileSafely((dir / "a.ico").string(), Writes("new")), SafeWriteResult::Written);
    EXPECT_EQ(ReadAll(dir / "a.ico"), "new");
    // removed is true only for the first case.
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir / ".a.ico.18f3c2a9b77e07.tmp"));
    // Clears the leftovers, including the folder that was kept.
    fs::remove_all(dir);
}

} // namespace
} // namespace vex
