#include "FileTestSupport.h"
#include "FilelistChecker.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <wx/file.h>
#include <wx/log.h>

namespace fs = std::filesystem;

namespace {

// A file list as the checker takes it, ended by an entry with a null name.
class TestList
{
public:
    TestList(std::initializer_list<const wchar_t*> names) : m_items()
    {
        for (const wchar_t* name : names)
            m_items.push_back({name});
        m_items.push_back({nullptr});
    }
    const FilelistItem* items() const { return m_items.data(); }
    const FilelistItem* item(size_t index) const { return &m_items[index]; }
    size_t size() const { return m_items.size() - 1; }

private:
    std::vector<FilelistItem> m_items;
};

std::wstring wide(const std::string& path)
{
    return wxString::FromUTF8(path).ToStdWstring();
}

std::vector<std::wstring> failedNames(const FilelistChecker& checker)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < checker.failedCount(); ++i)
        names.emplace_back(checker.failedItem(i));
    return names;
}

// --- verifyList ------------------------------------------------------------------------------

const TestList verifiedList = {L"data/first.dat", L"data/second.dat", L"sound/third.vxq"};

struct VerifyCase
{
    const char* name;
    std::function<void(const TempFolder&)> prepare;
    std::vector<int> results;
    std::vector<std::wstring> failed;
    wxString log;
};

void writeAll(const TempFolder& folder)
{
    folder.write("data/first.dat", "1");
    folder.write("data/second.dat", "2");
    folder.write("sound/third.vxq", "3");
}

const VerifyCase verifyCases[] = {
    {"AllPresent", writeAll, {0, 0, 0}, {}, ""},
    {"Missing",
     [](const TempFolder& folder) { folder.write("data/first.dat", "1"); },
     {0, 1, 1},
     {L"data/second.dat", L"sound/third.vxq"},
     ""},
    {"FolderInPlaceOfFile",
     [](const TempFolder& folder) {
         writeAll(folder);
         fs::remove(folder.pathOf("data/second.dat"));
         fs::create_directory(folder.pathOf("data/second.dat"));
     },
     {0, 1, 0},
     {L"data/second.dat"},
     ""},
    {"FileInPlaceOfFolder",
     [](const TempFolder& folder) {
         writeAll(folder);
         fs::remove_all(folder.pathOf("sound"));
         folder.write("sound", "not a folder");
     },
     {0, 0, 1},
     {L"sound/third.vxq"},
     ""},
    {"SymbolicLinkToFile",
     [](const TempFolder& folder) {
         writeAll(folder);
         fs::remove(folder.pathOf("data/second.dat"));
         fs::create_symlink("../sound/third.vxq", folder.pathOf("data/second.dat"));
     },
     {0, 0, 0},
     {},
     ""},
    {"SymbolicLinkLoop",
     [](const TempFolder& folder) {
         writeAll(folder);
         fs::remove(folder.pathOf("data/second.dat"));
         fs::create_symlink("second.dat", folder.pathOf("data/second.dat"));
     },
     {0, 2, 0},
     {L"data/second.dat"},
     "Error while checking \"data/second.dat\": Too many levels of symbolic links\n"},
};

void PrintTo(const VerifyCase& row, std::ostream* out)
{
    *out << row.name;
}

class VerifyListTable : public testing::TestWithParam<VerifyCase>
{
};

TEST_P(VerifyListTable, ReportsEachEntryAndCollectsTheFailedNamesInListOrder)
{
    const VerifyCase& row = GetParam();
    TempFolder folder;
    row.prepare(folder);
    const std::wstring base = wide(folder.path());
    FilelistChecker checker;

    PlainLog itemLog;
    std::vector<int> results;
    for (size_t i = 0; i < verifiedList.size(); ++i)
        results.push_back(checker.verifyItem(base.c_str(), verifiedList.item(i)));
    EXPECT_EQ(results, row.results);
    EXPECT_EQ(itemLog.text(), row.log);

    PlainLog listLog;
    EXPECT_EQ(checker.verifyList(base.c_str(), verifiedList.items()), row.failed.empty());
    EXPECT_EQ(checker.checkedCount(), 3);
    EXPECT_EQ(checker.failedCount(), static_cast<int>(row.failed.size()));
    EXPECT_EQ(failedNames(checker), row.failed);
    EXPECT_EQ(listLog.text(), row.log);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VerifyListTable, testing::ValuesIn(verifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VerifyList, AnOverlongNameTakesTheErrorPathAndTheWalkGoesOn)
{
    TempFolder folder;
    folder.write("data/last.dat", "x");
    const std::wstring overlong = L"data/" + std::wstring(300, L'n');
    const TestList list = {overlong.c_str(), L"data/last.dat"};
    FilelistChecker checker;
    PlainLog log;

    EXPECT_FALSE(checker.verifyList(wide(folder.path()).c_str(), list.items()));
    EXPECT_EQ(checker.checkedCount(), 2);
    EXPECT_EQ(failedNames(checker), std::vector<std::wstring>{overlong});
    EXPECT_EQ(log.text(),
              wxString("Error while checking \"") + overlong + "\": File name too long\n");
}

TEST(VerifyList, AListWithANullFirstEntryVisitsNothingAndKeepsEarlierFailures)
{
    TempFolder folder;
    const std::wstring base = wide(folder.path());
    const TestList empty = {};
    FilelistChecker checker;

    EXPECT_TRUE(checker.verifyList(base.c_str(), empty.items()));
    EXPECT_EQ(checker.checkedCount(), 0);

    EXPECT_FALSE(checker.verifyList(base.c_str(), verifiedList.items()));
    EXPECT_FALSE(checker.verifyList(base.c_str(), empty.items()));
    EXPECT_EQ(checker.checkedCount(), 3);
    EXPECT_EQ(checker.failedCount(), 3);
}

TEST(VerifyList, ResultsAccumulateUntilCleared)
{
    TempFolder incomplete;
    incomplete.write("data/second.dat", "2");
    TempFolder complete;
    writeAll(complete);
    FilelistChecker checker;

    EXPECT_FALSE(checker.verifyList(wide(incomplete.path()).c_str(), verifiedList.items()));
    EXPECT_FALSE(checker.verifyList(wide(complete.path()).c_str(), verifiedList.items()));
    EXPECT_FALSE(checker.verifyList(wide(incomplete.path()).c_str(), verifiedList.items()));
    EXPECT_EQ(checker.checkedCount(), 9);
    const std::vector<std::wstring> twice = {L"data/first.dat", L"sound/third.vxq",
                                             L"data/first.dat", L"sound/third.vxq"};
    EXPECT_EQ(failedNames(checker), twice);

    checker.clearResults();
    EXPECT_EQ(checker.checkedCount(), 0);
    EXPECT_EQ(checker.failedCount(), 0);
    EXPECT_TRUE(checker.verifyList(wide(complete.path()).c_str(), verifiedList.items()));
}

TEST(PathExists, TheFlagsDecideWhichKindsOfObjectCount)
{
    TempFolder folder;
    folder.write("file", "x");
    fs::create_directory(folder.pathOf("folder"));
    ASSERT_EQ(mkfifo(folder.pathOf("fifo").c_str(), 0644), 0);
    const auto exists = [&](const char* name, bool acceptFolders, bool acceptAnyKind) {
        return FilelistChecker::pathExists(wide(folder.pathOf(name)).c_str(), acceptFolders,
                                           acceptAnyKind);
    };

    EXPECT_TRUE(exists("file", false, false));
    EXPECT_FALSE(exists("folder", false, false));
    EXPECT_FALSE(exists("folder", false, true));
    EXPECT_TRUE(exists("folder", true, false));
    EXPECT_FALSE(exists("fifo", false, false));
    EXPECT_FALSE(exists("fifo", true, false));
    EXPECT_TRUE(exists("fifo", false, true));
    EXPECT_FALSE(exists("absent", true, true));
    EXPECT_FALSE(exists("file/below", true, true));
}

TEST(ReplaceAll, ResumesBehindEachReplacement)
{
    const struct
    {
        std::wstring text, search, replacement, result;
    } cases[] = {
        {L"/data/ibrelle.pal", L"/", L"\\", L"\\data\\ibrelle.pal"},
        {L"a/b", L"/", L"//", L"a//b"},
        {L"aaa", L"aa", L"b", L"ba"},
        {L"none here", L"/", L"\\", L"none here"},
        {L"", L"/", L"\\", L""},
        {L"text", L"", L"x", L"text"},
    };
    for (const auto& row : cases) {
        std::wstring text = row.text;
        FilelistChecker::replaceAll(text, row.search, row.replacement);
        EXPECT_EQ(text, row.result) << "in \"" << wxString(row.text) << "\"";
    }
}

// --- copyList --------------------------------------------------------------------------------

class CopyList : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(game.pathOf("data"));
        fs::create_directories(game.pathOf("sound"));
    }

    bool copy(const TestList& list)
    {
        return checker.copyList(wide(game.path()).c_str(), list.items(),
                                wide(source.path()).c_str(), list.items());
    }

    TempFolder source;
    TempFolder game;
    FilelistChecker checker;
};

TEST_F(CopyList, CopiesEveryFileByteForByteOverWhatWasThere)
{
    const std::string large = randomBytes(6 * 1024 * 1024 + 123);
    source.write("data/empty.dat", "");
    source.write("data/large.dat", large);
    source.write("sound/tone.vxq", "tone");
    game.write("data/empty.dat", "an older and longer file");
    game.write("sound/tone.vxq", randomBytes(10000));
    const TestList list = {L"data/empty.dat", L"data/large.dat", L"sound/tone.vxq"};

    EXPECT_TRUE(copy(list));
    EXPECT_EQ(checker.checkedCount(), 3);
    EXPECT_EQ(checker.failedCount(), 0);
    EXPECT_EQ(game.read("data/empty.dat"), "");
    EXPECT_TRUE(game.read("data/large.dat") == large);
    EXPECT_EQ(game.read("sound/tone.vxq"), "tone");
    EXPECT_EQ(contentOf(game), (std::set<std::string>{"data", "data/empty.dat", "data/large.dat",
                                                      "sound", "sound/tone.vxq"}));
}

TEST_F(CopyList, CarriesTheSourcePermissionBitsOverAndReplacesReadOnlyCopies)
{
    source.write("data/readonly.dat", "read only");
    source.write("data/private.dat", "private");
    fs::permissions(source.pathOf("data/readonly.dat"), fs::perms(0444));
    fs::permissions(source.pathOf("data/private.dat"), fs::perms(0750));
    const TestList list = {L"data/readonly.dat", L"data/private.dat"};

    ASSERT_TRUE(copy(list));
    EXPECT_EQ(permissionsOf(game.pathOf("data/readonly.dat")), 0444 & ~currentUmask());
    EXPECT_EQ(permissionsOf(game.pathOf("data/private.dat")), 0750 & ~currentUmask());

    fs::permissions(source.pathOf("data/readonly.dat"), fs::perms(0644));
    source.write("data/readonly.dat", "from another release");
    EXPECT_TRUE(copy(list));
    EXPECT_EQ(game.read("data/readonly.dat"), "from another release");
}

TEST_F(CopyList, AMissingDestinationFolderFailsItsEntriesOnlyAndIsNotCreated)
{
    fs::remove(game.pathOf("sound"));
    source.write("data/first.dat", "first");
    source.write("sound/tone.vxq", "tone");
    source.write("data/last.dat", "last");
    const TestList destinations = {L"data/first.dat", L"sound/tone.vxq", L"data/last.dat"};
    const TestList sources = {L"data/first.dat", L"sound/tone.vxq", L"data/last.dat", L"extra"};

    EXPECT_FALSE(checker.copyList(wide(game.path()).c_str(), destinations.items(),
                                  wide(source.path()).c_str(), sources.items()));
    EXPECT_EQ(checker.checkedCount(), 3);
    EXPECT_EQ(failedNames(checker), std::vector<std::wstring>{L"sound/tone.vxq"});
    EXPECT_FALSE(game.exists("sound"));
    EXPECT_EQ(game.read("data/first.dat"), "first");
    EXPECT_EQ(game.read("data/last.dat"), "last");
}

TEST_F(CopyList, FailedNamesComeFromTheSourceList)
{
    source.write("data/tone.vxq", "tone");
    const TestList destinations = {L"music/tone.vxq"};
    const TestList sources = {L"data/tone.vxq"};

    EXPECT_FALSE(checker.copyList(wide(game.path()).c_str(), destinations.items(),
                                  wide(source.path()).c_str(), sources.items()));
    EXPECT_EQ(failedNames(checker), std::vector<std::wstring>{L"data/tone.vxq"});
}

TEST_F(CopyList, AMissingSourceIsReportedAndTheNextEntriesAreStillCopied)
{
    source.write("data/last.dat", "last");
    const TestList list = {L"data/absent.dat", L"data/last.dat"};
    PlainLog log;

    EXPECT_FALSE(copy(list));
    EXPECT_EQ(failedNames(checker), std::vector<std::wstring>{L"data/absent.dat"});
    EXPECT_EQ(log.text(), "Error: Couldn't get permissions for source file \"data/absent.dat\", "
                          "check if it exists. (error 2: No such file or directory)\n");
    EXPECT_EQ(game.read("data/last.dat"), "last");
}

TEST_F(CopyList, AWriteFailureInTheMiddleOfAFileKeepsThePreviousFile)
{
    source.write("data/large.dat", randomBytes(3 * 1024 * 1024));
    source.write("data/small.dat", "small");
    game.write("data/large.dat", "the previous file");
    const TestList list = {L"data/large.dat", L"data/small.dat"};

    bool copied;
    {
        FileSizeLimit limit(1024 * 1024 + 100);
        copied = copy(list);
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(failedNames(checker), std::vector<std::wstring>{L"data/large.dat"});
    EXPECT_EQ(game.read("data/large.dat"), "the previous file");
    EXPECT_EQ(game.read("data/small.dat"), "small");
    EXPECT_EQ(contentOf(game),
              (std::set<std::string>{"data", "data/large.dat", "data/small.dat", "sound"}));
}

TEST_F(CopyList, AReadFailureKeepsThePreviousFile)
{
    fs::create_directories(source.pathOf("data/folder.dat"));
    game.write("data/folder.dat", "the previous file");
    const TestList list = {L"data/folder.dat"};

    EXPECT_FALSE(copy(list));
    EXPECT_EQ(game.read("data/folder.dat"), "the previous file");
    EXPECT_EQ(contentOf(game), (std::set<std::string>{"data", "data/folder.dat", "sound"}));
}

TEST_F(CopyList, AFolderInPlaceOfTheDestinationIsNotReplaced)
{
    source.write("data/taken.dat", "file");
    game.write("data/taken.dat/inside", "kept");
    const TestList list = {L"data/taken.dat"};
    PlainLog log;

    EXPECT_FALSE(copy(list));
    EXPECT_EQ(log.text(), "Error: Couldn't overwrite file \"data/taken.dat\", it might be "
                          "read-only. (error 21: Is a directory)\n");
    EXPECT_EQ(game.read("data/taken.dat/inside"), "kept");
    EXPECT_EQ(contentOf(game),
              (std::set<std::string>{"data", "data/taken.dat", "data/taken.dat/inside", "sound"}));
}

TEST_F(CopyList, AFileThatCannotBeReplacedStaysAndIsNamed)
{
    source.write("data/locked.dat", "new");
    game.write("data/locked.dat", "the previous file");
    fs::permissions(source.path(), fs::perms(0755));
    fs::permissions(game.path(), fs::perms(0755));
    fs::permissions(game.pathOf("data"), fs::perms(0555));
    const TestList list = {L"data/locked.dat"};

    bool copied = true;
    const wxString log = withoutPrivileges([&] { return copy(list); }, copied);
    EXPECT_FALSE(copied);
    EXPECT_TRUE(log.EndsWith("Error: Couldn't overwrite file \"data/locked.dat\", it might be "
                             "read-only. (error 13: Permission denied)\n"))
        << log;
    EXPECT_EQ(game.read("data/locked.dat"), "the previous file");
    EXPECT_EQ(contentOf(game), (std::set<std::string>{"data", "data/locked.dat", "sound"}));
}

TEST(CopyListOntoItself, TheGameFolderAsSourceLeavesEveryFileWhole)
{
    TempFolder game;
    const std::string large = randomBytes(200000);
    game.write("data/large.dat", large);
    game.write("data/small.dat", "small");
    fs::permissions(game.pathOf("data/small.dat"), fs::perms(0444));
    fs::create_directory_symlink(game.path(), game.pathOf("linked"));
    const TestList list = {L"data/large.dat", L"data/small.dat"};

    for (const std::string& sourceFolder : {game.path(), game.pathOf("linked")}) {
        FilelistChecker checker;
        EXPECT_TRUE(checker.copyList(wide(game.path()).c_str(), list.items(),
                                     wide(sourceFolder).c_str(), list.items()))
            << sourceFolder;
        EXPECT_TRUE(game.read("data/large.dat") == large);
        EXPECT_EQ(game.read("data/small.dat"), "small");
        EXPECT_EQ(contentOf(game),
                  (std::set<std::string>{"data", "data/large.dat", "data/small.dat", "linked"}));
    }
}

// --- copyFileData ----------------------------------------------------------------------------

TEST(CopyFileData, WithoutOverwriteOnlyANewFileIsMadeAndAFailedOneIsRemoved)
{
    TempFolder folder;
    folder.write("source", randomBytes(300000));
    folder.write("existing", "kept");
    struct stat status;
    ASSERT_EQ(stat(folder.pathOf("source").c_str(), &status), 0);
    const auto copyTo = [&](const char* name, bool overwrite) {
        wxFile source(folder.pathOf("source"), wxFile::read);
        return FilelistChecker::copyFileData(source, status, folder.pathOf(name), overwrite);
    };

    EXPECT_FALSE(copyTo("existing", false));
    EXPECT_EQ(folder.read("existing"), "kept");
    EXPECT_TRUE(copyTo("new", false));
    EXPECT_TRUE(folder.read("new") == folder.read("source"));
    {
        FileSizeLimit limit(100000);
        EXPECT_FALSE(copyTo("cut", false));
        EXPECT_FALSE(copyTo("existing", true));
    }
    EXPECT_FALSE(folder.exists("cut"));
    EXPECT_EQ(folder.read("existing"), "kept");
    EXPECT_TRUE(copyTo("existing", true));
    EXPECT_TRUE(folder.read("existing") == folder.read("source"));
    EXPECT_EQ(contentOf(folder), (std::set<std::string>{"existing", "new", "source"}));
}

} // namespace
