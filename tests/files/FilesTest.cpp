#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/Files.h"
#include "platform/headless/HeadlessDirectories.h"
#include "tests/files/FileSizeLimit.h"
#include "tests/files/TempFolder.h"

namespace quillmark::platform {
namespace {

using quillmark::testing::FileSizeLimit;
using quillmark::testing::TempFolder;

TEST(ReadWholeFile, ReturnsEveryByteIncludingNulAndHighBytes) {
    TempFolder folder;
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
    EXPECT_EQ(read.status, FileStatus::ok);
    EXPECT_TRUE(read.bytes.empty());
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFile) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(ReadWholeFile(folder / "missing").status, FileStatus::notFound);
    EXPECT_EQ(ReadWholeFile(folder.Path()).status, FileStatus::notAFile);
    EXPECT_EQ(ReadWholeFile(folder / "pipe").status, FileStatus::notAFile);  // and does not block
    EXPECT_EQ(ReadWholeFile("/dev/zero").status, FileStatus::notAFile);
}

TEST(ReadWholeFile, SizeLimitIsInclusive) {
    TempFolder folder;
    TempFolder::Write(folder / "ten", "0123456789");
    EXPECT_EQ(ReadWholeFile(folder / "ten", 10).status, FileStatus::ok);
    const FileBytes refused = ReadWholeFile(folder / "ten", 9);
    EXPECT_EQ(refused.status, FileStatus::tooLarge);
    EXPECT_TRUE(refused.bytes.empty());
}

TEST(ReadWholeFile, ProcFilesWithoutASizeAreReadToTheirEnd) {
    // /proc reports size 0; the reader must not trust the size it was told.
    const FileBytes read = ReadWholeFile("/proc/self/status");
    EXPECT_EQ(read.status, FileStatus::ok);
    EXPECT_NE(read.bytes.find("Name:"), std::string::npos);
    EXPECT_EQ(ReadWholeFile("/proc/self/status", 8).status, FileStatus::tooLarge);
}

TEST(WriteFileReplacing, CreatesThenReplacesAndLeavesNothingElse) {
    TempFolder folder;
    ASSERT_EQ(WriteFileReplacing(folder / "card", "first"), FileStatus::ok);
    EXPECT_EQ(TempFolder::Read(folder / "card"), "first");
    ASSERT_EQ(WriteFileReplacing(folder / "card", std::string("x\0y", 3)), FileStatus::ok);
    EXPECT_EQ(TempFolder::Read(folder / "card"), std::string("x\0y", 3));
    EXPECT_EQ(folder.Listing(), "card\n");
}

TEST(WriteFileReplacing, FailedWriteKeepsTheOldFileAndRemovesTheTemporary) {
    TempFolder folder;
    ASSERT_EQ(WriteFileReplacing(folder / "card", "old contents"), FileStatus::ok);
    {
        FileSizeLimit limit(4);
        EXPECT_NE(WriteFileReplacing(folder / "card", std::string(100, 'n')), FileStatus::ok);
    }
    EXPECT_EQ(TempFolder::Read(folder / "card"), "old contents");
    EXPECT_EQ(folder.Listing(), "card\n");
}

TEST(WriteFileReplacing, MissingFolderOrFolderTargetFails) {
    TempFolder folder;
    EXPECT_EQ(WriteFileReplacing(folder / "no/such/file", "x"), FileStatus::notFound);
    ASSERT_EQ(MakeDirectories(folder / "sub/inner"), FileStatus::ok);
    EXPECT_NE(WriteFileReplacing(folder / "sub", "x"), FileStatus::ok);
    EXPECT_EQ(folder.Listing(), "sub\n");
    EXPECT_EQ(WriteFileReplacing("", "x"), FileStatus::notFound);
}

TEST(WriteFileReplacing, NewFileGetsTheUsualPermissions) {
    TempFolder folder;
    const mode_t previous = ::umask(022);
    ASSERT_EQ(WriteFileReplacing(folder / "f", "x"), FileStatus::ok);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(MakeDirectories, CreatesParentsAndAcceptsExistingFolders) {
    TempFolder folder;
    EXPECT_EQ(MakeDirectories(folder / "a/b/c"), FileStatus::ok);
    EXPECT_EQ(MakeDirectories(folder / "a/b/c/"), FileStatus::ok);
    EXPECT_EQ(MakeDirectories(folder / "a"), FileStatus::ok);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "a/b/c").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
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
    EXPECT_EQ(MakeDirectories(folder / "file"), FileStatus::notAFile);
    EXPECT_NE(MakeDirectories(folder / "file/below"), FileStatus::ok);
    EXPECT_EQ(MakeDirectories(""), FileStatus::notFound);
}

TEST(JoinPath, AddsOneSeparatorOnlyWhereNeeded) {
    struct Case { const char* folder; const char* name; const char* joined; };
    const Case cases[] = {
        {"PunchCards", "card_01.zelcard", "PunchCards/card_01.zelcard"},
        {"PunchCards/", "card_01.zelcard", "PunchCards/card_01.zelcard"},
        {"", "card_01.zelcard", "card_01.zelcard"},
        {"/", "x", "/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder;
}

TEST(Directories, CurrentDirectoryFollowsChdir) {
    TempFolder folder;
    folder.Enter();
    char real[4096];
    ASSERT_NE(::realpath(folder.Path().c_str(), real), nullptr);
    EXPECT_EQ(CurrentDirectory(), real);
}

TEST(Directories, ProgramDirectoryIsTheTestBinarysFolderUnlessOverridden) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    std::string binary(self, static_cast<std::size_t>(length));
    EXPECT_EQ(ProgramDirectory(), binary.substr(0, binary.rfind('/')));

    SetProgramDirectoryOverride("/tmp/elsewhere");
    EXPECT_EQ(ProgramDirectory(), "/tmp/elsewhere");
    SetProgramDirectoryOverride("");
    EXPECT_EQ(ProgramDirectory(), binary.substr(0, binary.rfind('/')));
}

}  // namespace
}  // namespace quillmark::platform
