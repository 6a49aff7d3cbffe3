/*
 * Runs the platform's file functions against the real file system: whole-file reads, writes that
 * replace a file in one step, folder creation, path joining and the current and program
 * directories. Tests work in a temporary folder of their own and mostly check the outcome on disk
 * through TempFolder rather than through the function under test. Comparing the folder's full
 * listing also catches a temporary file left behind. One test starts a copy of this executable and
 * reads the line another test prints, so the program's name, that test's name and the printed
 * prefix must stay in step.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "platform/headless/HeadlessDirectories.h"
#include "tests/files/TempFolder.h"
#include "tests/files/WriteBlocker.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Platform.h"

namespace quillmark::platform {
namespace {

using quillmark::testing::FsPath;
using quillmark::testing::TempFolder;
using quillmark::testing::Utf8Path;
using quillmark::testing::WriteBlocker;

constexpr char kSeparator = quillmark::testing::kPathSeparator;

// Folder names a user may really have, in the characters the system's code page may lack.
const std::string kUnusualFolderNames[] = {"M\xC3\xBCller", "\xE9\x9F\xB3\xE6\xA5\xBD \xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80",
                                           "with space"};

TEST(ReadWholeFile, ReturnsEveryByteIncludingNulAndHighBytes) {
    TempFolder folder;
    // The length is given because the NUL would otherwise end the string. The literal is split
    // before "end" because its e would be read as another hex digit of \xfe. The CR LF pair shows
    // that no text-mode translation takes place.
    const std::string bytes("a\0b\r\n\xff\xfe" "end", 10);
    TempFolder::Write(folder / "data", bytes);
    const FileBytes read = ReadWholeFile(folder / "data");
    EXPECT_EQ(read.status, FileStatus::ok);
    EXPECT_EQ(read.bytes, bytes);
}

TEST(ReadWholeFile, EmptyFileIsAnEmptyResult) {
    TempFolder folder;
    TempFolder::Write(folder / "empty", "");
    const FileBytes read = ReadWholeFile(folder / "empty");
    // An empty file is a success without bytes; only the status tells it from a missing one.
    EXPECT_EQ(read.status, FileStatus::ok);
    EXPECT_TRUE(read.bytes.empty());
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFile) {
    TempFolder folder;
    EXPECT_EQ(ReadWholeFile(folder / "missing").status, FileStatus::notFound);
    EXPECT_EQ(ReadWholeFile(folder / "missing/below").status, FileStatus::notFound);
    EXPECT_EQ(ReadWholeFile("").status, FileStatus::notFound);
    // The folder exists, so the status says it is the wrong kind of thing, not that it is missing.
    EXPECT_EQ(ReadWholeFile(folder.Path()).status, FileStatus::notAFile);
#ifdef _WIN32
    EXPECT_EQ(ReadWholeFile("NUL").status, FileStatus::notAFile);  // a device never ends
#else
    // Nothing opens the pipe for writing, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(ReadWholeFile(folder / "pipe").status, FileStatus::notAFile);  // and does not block
    // This device supplies zeros without end, so a reader that waited for the end of the file
    // would never return.
    EXPECT_EQ(ReadWholeFile("/dev/zero").status, FileStatus::notAFile);
#endif
}

TEST(ReadWholeFile, SizeLimitIsInclusive) {
    TempFolder folder;
    TempFolder::Write(folder / "ten", "0123456789");
    EXPECT_EQ(ReadWholeFile(folder / "ten", 10).status, FileStatus::ok);
    const FileBytes refused = ReadWholeFile(folder / "ten", 9);
    EXPECT_EQ(refused.status, FileStatus::tooLarge);
    // A refused file hands back no partial contents.
    EXPECT_TRUE(refused.bytes.empty());
}

#ifndef _WIN32
TEST(ReadWholeFile, ProcFilesWithoutASizeAreReadToTheirEnd) {
    // /proc reports size 0; the reader must not trust the size it was told.
    const FileBytes read = ReadWholeFile("/proc/self/status");
    EXPECT_EQ(read.status, FileStatus::ok);
    EXPECT_NE(read.bytes.find("Name:"), std::string::npos);
    // The reported size of 0 is within any limit, so the limit has to be applied to the bytes
    // actually read.
    EXPECT_EQ(ReadWholeFile("/proc/self/status", 8).status, FileStatus::tooLarge);
}
#endif

TEST(WriteFileReplacing, CreatesThenReplacesAndLeavesNothingElse) {
    TempFolder folder;
    ASSERT_EQ(WriteFileReplacing(folder / "card", "first"), FileStatus::ok);
    EXPECT_EQ(TempFolder::Read(folder / "card"), "first");
    ASSERT_EQ(WriteFileReplacing(folder / "card", std::string("x\0y", 3)), FileStatus::ok);
    EXPECT_EQ(TempFolder::Read(folder / "card"), std::string("x\0y", 3));
    // The listing has to match exactly, so a temporary file that outlived either write would show
    // up here.
    EXPECT_EQ(folder.Listing(), "card\n");
}

TEST(WriteFileReplacing, FailedWriteKeepsTheOldFileAndRemovesTheTemporary) {
    TempFolder folder;
    ASSERT_EQ(WriteFileReplacing(folder / "card", "old contents"), FileStatus::ok);
    {
        const WriteBlocker blocker(folder / "card");
        // Without a working block the write would succeed and the checks below would say nothing
        // about failure.
        ASSERT_TRUE(blocker.Holding());
        // Long enough to exceed the blocker's size limit where it works by limiting file size.
        const FileWriteResult failed = WriteFileReplacingWithReason(folder / "card", std::string(100, 'n'));
        EXPECT_NE(failed.status, FileStatus::ok);
        EXPECT_FALSE(failed.reason.empty());
    }
    // Checked after the blocker's scope has ended, so the block can't affect reading the file
    // back.
    EXPECT_EQ(TempFolder::Read(folder / "card"), "old contents");
    EXPECT_EQ(folder.Listing(), "card\n");
}

// The same write in pieces: nothing reaches the name before the commit, and a file dropped or
// failed on the way leaves what was there.
TEST(ReplacingFile, PiecesAndARewrittenStartReachTheNameOnlyAtTheCommit) {
    TempFolder folder;
    ASSERT_EQ(WriteFileReplacing(folder / "render.wav", "old"), FileStatus::ok);
    FileWriteResult result;
    platform::ReplacingFilePtr file = platform::BeginReplacingFile(folder / "render.wav", result);
    ASSERT_NE(file, nullptr) << result.reason;
    EXPECT_EQ(platform::AppendToReplacingFile(*file, "hhhh").status, FileStatus::ok);
    EXPECT_EQ(platform::AppendToReplacingFile(*file, std::string("a\0b", 3)).status, FileStatus::ok);
    // Overwrites the first two bytes in place without changing the length: "hhhh" followed by
    // "a\0b" is seven bytes and becomes "HHhha\0b".
    EXPECT_EQ(platform::RewriteReplacingFileStart(*file, "HH").status, FileStatus::ok);
    EXPECT_EQ(TempFolder::Read(folder / "render.wav"), "old") << "written before the commit";
    // The commit takes over the pointer, so the file can't be appended to afterwards.
    EXPECT_EQ(platform::CommitReplacingFile(std::move(file)).status, FileStatus::ok);
    EXPECT_EQ(TempFolder::Read(folder / "render.wav"), std::string("HHhha\0b", 7));
    EXPECT_EQ(folder.Listing(), "render.wav\n");
}

TEST(ReplacingFile, ADroppedOrFailedFileLeavesTheOldOneAndNoTemporary) {
    TempFolder folder;
    ASSERT_EQ(WriteFileReplacing(folder / "render.wav", "old"), FileStatus::ok);
    {
        FileWriteResult result;
        platform::ReplacingFilePtr dropped = platform::BeginReplacingFile(folder / "render.wav", result);
        ASSERT_NE(dropped, nullptr);
        // Leaving this scope without a commit destroys the pointer, which has to discard the new
        // bytes and their temporary file.
        EXPECT_EQ(platform::AppendToReplacingFile(*dropped, "new").status, FileStatus::ok);
    }
    EXPECT_EQ(TempFolder::Read(folder / "render.wav"), "old");
    EXPECT_EQ(folder.Listing(), "render.wav\n");
    {
        const WriteBlocker blocker(folder / "render.wav");
        ASSERT_TRUE(blocker.Holding());
        FileWriteResult result;
        platform::ReplacingFilePtr file = platform::BeginReplacingFile(folder / "render.wav", result);
        ASSERT_NE(file, nullptr);
        // Too long for the size limit (POSIX) or held open elsewhere (Windows): one of the two
        // steps fails, with the system's words.
        FileWriteResult failed = platform::AppendToReplacingFile(*file, std::string(100, 'n'));
        // The commit is tried only if the append went through, so failed holds the result of the
        // step that was refused.
        if (failed.status == FileStatus::ok) failed = platform::CommitReplacingFile(std::move(file));
        EXPECT_NE(failed.status, FileStatus::ok);
        EXPECT_FALSE(failed.reason.empty());
        // After a failed append the pointer still owns the unfinished file. Dropping it here makes
        // the clean-up run while the blocker is still in place.
        file.reset();
    }
    EXPECT_EQ(TempFolder::Read(folder / "render.wav"), "old");
    EXPECT_EQ(folder.Listing(), "render.wav\n");
    FileWriteResult missing;
    // A null pointer signals the failure, and the status and reason arrive through the second
    // argument.
    EXPECT_EQ(platform::BeginReplacingFile(folder / "no/such/file", missing), nullptr);
    EXPECT_EQ(missing.status, FileStatus::notFound);
    EXPECT_FALSE(missing.reason.empty());
}

TEST(WriteFileReplacing, MissingFolderOrFolderTargetFails) {
    TempFolder folder;
    // Missing parent folders are reported, not created; creating them is left to MakeDirectories.
    EXPECT_EQ(WriteFileReplacing(folder / "no/such/file", "x"), FileStatus::notFound);
    ASSERT_EQ(MakeDirectories(folder / "sub/inner"), FileStatus::ok);
    EXPECT_NE(WriteFileReplacing(folder / "sub", "x"), FileStatus::ok);
    // The listing names only the top level, so inner doesn't appear, but a temporary file left
    // beside sub would.
    EXPECT_EQ(folder.Listing(), "sub\n");
    EXPECT_EQ(WriteFileReplacing("", "x"), FileStatus::notFound);
}

#ifndef _WIN32
TEST(WriteFileReplacing, NewFileGetsTheUsualPermissions) {
    TempFolder folder;
    const mode_t previous = ::umask(022);
    ASSERT_EQ(WriteFileReplacing(folder / "f", "x"), FileStatus::ok);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "f").c_str(), &info), 0);
    // The usual mode is 0666 without the umask's bits: 0666 & ~022 = 0644. A temporary made by
    // mkstemp starts as 0600 and would keep that through a rename, leaving the file unreadable to
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}
#endif

TEST(MakeDirectories, CreatesParentsAndAcceptsExistingFolders) {
    TempFolder folder;
    EXPECT_EQ(MakeDirectories(folder / "a/b/c"), FileStatus::ok);
    // The whole path exists by now and ends in a slash; neither counts as an error.
    EXPECT_EQ(MakeDirectories(folder / "a/b/c/"), FileStatus::ok);
    EXPECT_EQ(MakeDirectories(folder / "a"), FileStatus::ok);
    EXPECT_TRUE(std::filesystem::is_directory(FsPath(folder / "a/b/c")));
    const std::string absolute = Utf8Path(std::filesystem::absolute(FsPath(folder / "d/e")));
    EXPECT_EQ(MakeDirectories(absolute), FileStatus::ok);
    EXPECT_TRUE(std::filesystem::is_directory(FsPath(absolute)));
}

TEST(MakeDirectories, RelativePathsStartAtTheCurrentDirectory) {
    TempFolder folder;
    folder.Enter();
    EXPECT_EQ(MakeDirectories("PunchCards"), FileStatus::ok);
    EXPECT_EQ(folder.Listing(), "PunchCards\n");
}

TEST(MakeDirectories, AFileInTheWayIsAFailure) {
    TempFolder folder;
    TempFolder::Write(folder / "file", "x");
    // An existing file is no substitute for the folder asked for, so "already exists" is accepted
    // only for folders.
    EXPECT_EQ(MakeDirectories(folder / "file"), FileStatus::notAFile);
    EXPECT_NE(MakeDirectories(folder / "file/below"), FileStatus::ok);
    EXPECT_EQ(MakeDirectories(""), FileStatus::notFound);
}

TEST(JoinPath, AddsOneSeparatorOnlyWhereNeeded) {
    const std::string separator(1, kSeparator);
    struct Case { std::string folder, name, joined; };
    // A slash already at the end is kept and counts as a separator on each system, even where the
    // native one differs. An empty folder adds nothing, because a leading separator would turn a
    // relative name into a path from the root.
    const Case cases[] = {
        {"PunchCards", "card_01.zelcard", "PunchCards" + separator + "card_01.zelcard"},
        {"PunchCards/", "card_01.zelcard", "PunchCards/card_01.zelcard"},
        {"", "card_01.zelcard", "card_01.zelcard"},
        {"/", "x", "/x"},
#ifdef _WIN32
        {"C:\\Users\\M\xC3\xBCller\\", "x", "C:\\Users\\M\xC3\xBCller\\x"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder;
}

TEST(Directories, CurrentDirectoryFollowsChdir) {
    TempFolder folder;
    folder.Enter();
    // The temporary folder may be reached through a symbolic link while the system reports the
    // resolved path, so the expected path is resolved too.
    EXPECT_EQ(CurrentDirectory(), Utf8Path(std::filesystem::canonical(FsPath(folder.Path()))));
}

TEST(Directories, ProgramDirectoryIsTheTestProgramsFolderUnlessOverridden) {
    const std::string folder = ProgramDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::path(FsPath(folder)).is_absolute()) << folder;
    bool holdsThisProgram = false;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) {
        // Comparing the stem ignores the .exe ending on Windows.
        holdsThisProgram = holdsThisProgram || entry.path().stem() == "tests_files";
    }
    EXPECT_TRUE(holdsThisProgram) << folder;
    // Read back by ProgramDirectoryInAFolderOfAnyName, which runs a copy of this program (the
    // C runtime's text mode ends the line with CR LF on Windows).
    std::fprintf(stderr, "program directory: %s\n", folder.c_str());

    SetProgramDirectoryOverride("/tmp/elsewhere");
    // The override comes back as given; the folder isn't required to exist.
    EXPECT_EQ(ProgramDirectory(), "/tmp/elsewhere");
    // An empty override restores the real folder. Later tests in this process depend on that,
    // since they find their own executable through ProgramDirectory.
    SetProgramDirectoryOverride("");
    EXPECT_EQ(ProgramDirectory(), folder);
}

TEST(UnusualFolderNames, ProgramDirectoryInAFolderOfAnyName) {
    const std::string program = std::string("tests_files") + (quillmark::testing::kOnWindows ? ".exe" : "");
    for (const std::string& name : kUnusualFolderNames) {
        TempFolder folder(name);
        const std::string copy = JoinPath(folder.Path(), program);
        std::filesystem::copy_file(FsPath(JoinPath(ProgramDirectory(), program)), FsPath(copy));
        const std::string report = folder / "report.txt";
        // The filter limits the copy to the one test that prints its folder. Without it the copy
        // would run this test as well and start further copies of itself. Exit code 0 means that
        // the test also passed there.
        ASSERT_EQ(quillmark::testing::RunProcess(
                      {copy, "--gtest_filter=Directories.ProgramDirectoryIsTheTestProgramsFolderUnlessOverridden"}, report),
                  0)
            << name << ": " << TempFolder::Read(report);
        const std::string text = TempFolder::Read(report);
        const std::string prefix = "program directory: ";
        const std::size_t at = text.find(prefix);
        ASSERT_NE(at, std::string::npos) << text;
        // Takes what lies between the prefix and the end of the line. With the prefix at 10, its
        // 19 characters and a line end at 40, that is 40 - 10 - 19 = 11 characters.
        const std::string reported = text.substr(at + prefix.size(), text.find_first_of("\r\n", at) - at - prefix.size());
        // Asks whether both paths lead to the same folder, because their spelling may differ, for
        // instance through a link. The next check then compares the folder's own name byte for
        // byte.
        EXPECT_TRUE(std::filesystem::equivalent(FsPath(reported), FsPath(folder.Path()))) << reported;
        EXPECT_EQ(reported.substr(reported.size() - name.size()), name) << "the name comes back in UTF-8";
    }
}

TEST(UnusualFolderNames, EveryFileFunctionWorksInThem) {
    for (const std::string& name : kUnusualFolderNames) {
        TempFolder outer;
        const std::string folder = outer / name;
        ASSERT_EQ(MakeDirectories(JoinPath(folder, "PunchCards")), FileStatus::ok) << name;
        EXPECT_EQ(outer.Listing(), name + "\n") << "the name on disk is the name asked for";
        const std::string card = JoinPath(JoinPath(folder, "PunchCards"), "card_01.zelcard");
        ASSERT_EQ(WriteFileReplacing(card, "TITLE=x\n"), FileStatus::ok) << name;
        // The first write created the card; this one has to move a file over an existing name,
        // which is a separate case.
        ASSERT_EQ(WriteFileReplacing(card, "TITLE=y\n"), FileStatus::ok) << name << ": replacing";
        EXPECT_EQ(ReadWholeFile(card).bytes, "TITLE=y\n") << name;
        EXPECT_TRUE(PathExists(card)) << name;
        EXPECT_TRUE(FolderWritable(folder)) << name;
        // The card can be written but is a file, so it must not pass for a writable folder.
        EXPECT_FALSE(FolderWritable(card)) << name;

        TempFolder inside(name);
        // From here the unusual name is part of the current directory, so it has to survive being
        // read back from the system and having relative paths resolved against it.
        inside.Enter();
        const std::string current = CurrentDirectory();
        // Guards the subtraction below: with a shorter path it would wrap around and substr would
        // throw.
        ASSERT_GE(current.size(), name.size());
        EXPECT_EQ(current.substr(current.size() - name.size()), name);
        EXPECT_EQ(MakeDirectories("PunchCards"), FileStatus::ok);
        EXPECT_TRUE(PathExists(JoinPath(current, "PunchCards"))) << name;
    }
}

}  // namespace
}  // namespace quillmark::platform
