/*
 * Exercises FilelistChecker on real files in temporary folders: looking up listed names whatever
 * their case, copying a list of files between two folders, and the path and text helpers beneath.
 * A TestList supplies the null-ended arrays that the checker walks, and the checker accumulates a
 * checked count and the failed names until they are cleared, which many tests read back through
 * failedNames. The copy tests share a fixture with a source folder, a game folder and one checker.
 * They force failures with file size limits, permission bits, or folders and links placed where
 * files belong, then compare the whole game folder's content, so a leftover temporary file fails
 * them too. The larger groups are tables whose rows prepare the folders and state the expected
 * results and log text.
 */
#include "FileTestSupport.h"
#include "FilelistChecker.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/file.h>
#include <wx/log.h>

namespace fs = std::filesystem;

namespace {

// A file list as the checker takes it, ended by an entry with a null name.
class TestList
{
public:
    // The entries are built from the bare pointers passed in, so a name that is not a literal has
    // to outlive the list. The overlong name below is therefore declared before its list.
    TestList(std::initializer_list<const wchar_t*> names) : m_items()
    {
        for (const wchar_t* name : names)
            m_items.push_back({name});
        // The end mark is added even when there are no names, so items() of an empty list still
        // points at an entry that can be read.
        m_items.push_back({nullptr});
    }
    const FilelistItem* items() const { return m_items.data(); }
    // Points into the vector's storage, which stays put because nothing is added after
    // construction. An index equal to size() gives the end mark.
    const FilelistItem* item(size_t index) const { return &m_items[index]; }
    // Leaves the end mark out: three names make four entries and a size of 3.
    size_t size() const { return m_items.size() - 1; }

private:
    std::vector<FilelistItem> m_items;
};

// Takes UTF-8 only; FromUTF8 gives an empty string for bytes that are not valid UTF-8, and the
// checker would then get an empty base folder.
std::wstring wide(const std::string& path)
{
    return wxString::FromUTF8(path).ToStdWstring();
}

// Copies the names into strings so that tests compare text and not pointers, in the order in which
// the checker recorded them, duplicates included.
std::vector<std::wstring> failedNames(const FilelistChecker& checker)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < checker.failedCount(); ++i)
        names.emplace_back(checker.failedItem(i));
    return names;
}

// --- verifyList ------------------------------------------------------------------------------

const TestList verifiedList = {L"data/first.dat", L"data/second.dat", L"sound/third.vxq"};

// One state of the folder and what the checker has to say about verifiedList in it. The results
// hold one number per list entry: 0 for a file that is there, 1 for one that is missing or of the
// wrong kind, 2 for a lookup that failed with an error. The failed names are those of the entries
// with 1 or 2.
struct VerifyCase
{
    const char* name;
    std::function<void(const TempFolder&)> prepare;
    std::vector<int> results;
    std::vector<std::wstring> failed;
    // Expected from the entry-by-entry pass and again from the pass over the whole list, so both
    // have to log the same text.
    wxString log;
};

// The complete state; several rows start from it and then spoil one entry, so that the other two
// show whether the damage spreads.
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
         // With a plain file named "sound", looking up "sound/third.vxq" fails because a path
         // component is not a folder. That counts as missing, result 1 with an empty log, and not
         // as an error.
         writeAll(folder);
         fs::remove_all(folder.pathOf("sound"));
         folder.write("sound", "not a folder");
     },
     {0, 0, 1},
     {L"sound/third.vxq"},
     ""},
    {"NamesInOtherCases",
     [](const TempFolder& folder) {
         // Both the folder and the file parts differ in case from the list, so each component of
         // the path has to be matched without regard to case.
         folder.write("DATA/FIRST.DAT", "1");
         folder.write("DATA/Second.Dat", "2");
         folder.write("Sound/third.VXQ", "3");
     },
     {0, 0, 0},
     {},
     ""},
    {"OtherCaseOfAFolderInPlaceOfFile",
     [](const TempFolder& folder) {
         writeAll(folder);
         fs::remove(folder.pathOf("data/second.dat"));
         // The only match for second.dat in another case is a folder, so a match by name alone is
         // not enough; its kind has to be checked as well.
         fs::create_directory(folder.pathOf("data/SECOND.DAT"));
     },
     {0, 1, 0},
     {L"data/second.dat"},
     ""},
    {"SymbolicLinkToFile",
     [](const TempFolder& folder) {
         writeAll(folder);
         fs::remove(folder.pathOf("data/second.dat"));
         // The target is relative to the link's own folder, data, and so leads to sound/third.vxq.
         // A link counts as the file it leads to.
         fs::create_symlink("../sound/third.vxq", folder.pathOf("data/second.dat"));
     },
     {0, 0, 0},
     {},
     ""},
    {"SymbolicLinkLoop",
     [](const TempFolder& folder) {
         writeAll(folder);
         fs::remove(folder.pathOf("data/second.dat"));
         // The link points to itself, so following it ends in a "too many levels" error. This is
         // neither present nor missing, hence result 2 and a log line.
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
    // One checker serves both passes. The checked count is 3 afterwards and not 6, which shows
    // that verifyItem leaves the accumulated results alone and only verifyList adds to them.
    FilelistChecker checker;

    PlainLog itemLog;
    std::vector<int> results;
    for (size_t i = 0; i < verifiedList.size(); ++i)
        results.push_back(checker.verifyItem(base.c_str(), verifiedList.item(i)));
    // The first log is compared before the second pass starts, so the two passes can't be
    // confused.
    EXPECT_EQ(results, row.results);
    EXPECT_EQ(itemLog.text(), row.log);

    PlainLog listLog;
    EXPECT_EQ(checker.verifyList(base.c_str(), verifiedList.items()), row.failed.empty());
    EXPECT_EQ(checker.checkedCount(), 3);
    EXPECT_EQ(checker.failedCount(), static_cast<int>(row.failed.size()));
    EXPECT_EQ(failedNames(checker), row.failed);
    EXPECT_EQ(listLog.text(), row.log);
}

// The row names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, VerifyListTable, testing::ValuesIn(verifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VerifyList, AnOverlongNameTakesTheErrorPathAndTheWalkGoesOn)
{
    TempFolder folder;
    folder.write("data/last.dat", "x");
    // A file name on the usual Linux file systems may have 255 bytes. These 300 characters exceed
    // that, while the whole path stays short enough that the name is what fails.
    const std::wstring overlong = L"data/" + std::wstring(300, L'n');
    const TestList list = {overlong.c_str(), L"data/last.dat"};
    FilelistChecker checker;
    PlainLog log;

    EXPECT_FALSE(checker.verifyList(wide(folder.path()).c_str(), list.items()));
    // Both entries are counted, and only the first is in the failed names: an error on one entry
    // does not end the walk.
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

    // With nothing visited and nothing failed before, the result is success.
    EXPECT_TRUE(checker.verifyList(base.c_str(), empty.items()));
    EXPECT_EQ(checker.checkedCount(), 0);

    EXPECT_FALSE(checker.verifyList(base.c_str(), verifiedList.items()));
    // The same empty list now gives false, because the return value reflects all failures since
    // the last clearing and not just those of this call. The counts stay at 3.
    EXPECT_FALSE(checker.verifyList(base.c_str(), empty.items()));
    EXPECT_EQ(checker.checkedCount(), 3);
    EXPECT_EQ(checker.failedCount(), 3);
}

TEST(VerifyList, ResultsAccumulateUntilCleared)
{
    TempFolder incomplete;
    // Only the second entry is present, so each pass over this folder adds two failures, the first
    // and the third.
    incomplete.write("data/second.dat", "2");
    TempFolder complete;
    writeAll(complete);
    FilelistChecker checker;

    EXPECT_FALSE(checker.verifyList(wide(incomplete.path()).c_str(), verifiedList.items()));
    // Every file is there, yet the result is false because of the two failures of the pass before.
    // A caller that wants the verdict on a single list has to clear the results first.
    EXPECT_FALSE(checker.verifyList(wide(complete.path()).c_str(), verifiedList.items()));
    EXPECT_FALSE(checker.verifyList(wide(incomplete.path()).c_str(), verifiedList.items()));
    // Three passes over three entries. The failures are 2 + 0 + 2 = 4, and a name that fails twice
    // is listed twice.
    EXPECT_EQ(checker.checkedCount(), 9);
    const std::vector<std::wstring> twice = {L"data/first.dat", L"sound/third.vxq",
                                             L"data/first.dat", L"sound/third.vxq"};
    EXPECT_EQ(failedNames(checker), twice);

    checker.clearResults();
    EXPECT_EQ(checker.checkedCount(), 0);
    EXPECT_EQ(checker.failedCount(), 0);
    // After clearing, the complete folder that gave false above gives true.
    EXPECT_TRUE(checker.verifyList(wide(complete.path()).c_str(), verifiedList.items()));
}

TEST(PathExists, TheFlagsDecideWhichKindsOfObjectCount)
{
    TempFolder folder;
    folder.write("file", "x");
    fs::create_directory(folder.pathOf("folder"));
    // A named pipe is neither a regular file nor a folder, which makes it the sample for "any
    // other kind".
    ASSERT_EQ(mkfifo(folder.pathOf("fifo").c_str(), 0644), 0);
    const auto exists = [&](const char* name, bool acceptFolders, bool acceptAnyKind) {
        return FilelistChecker::pathExists(wide(folder.pathOf(name)).c_str(), acceptFolders,
                                           acceptAnyKind);
    };

    EXPECT_TRUE(exists("file", false, false));
    EXPECT_FALSE(exists("folder", false, false));
    // Accepting any kind does not include folders; they count only through their own flag. The two
    // flags are independent, and the pipe below shows the reverse.
    EXPECT_FALSE(exists("folder", false, true));
    EXPECT_TRUE(exists("folder", true, false));
    EXPECT_FALSE(exists("fifo", false, false));
    EXPECT_FALSE(exists("fifo", true, false));
    EXPECT_TRUE(exists("fifo", false, true));
    EXPECT_FALSE(exists("absent", true, true));
    // Going below a plain file is an ordinary "does not exist", even with both flags set.
    EXPECT_FALSE(exists("file/below", true, true));
}

// The search goes on after the inserted text, which matters when the replacement contains what is
// searched for: "a/b" with "/" made "//" becomes "a//b" and stops, where searching again from the
// same place would never end. In "aaa" the first "aa" becomes "b" and the single "a" left over has
// no match, giving "ba". An empty search text matches nothing and leaves the text as it is.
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
    // The folders are made on the game side because copyList does not create them; without them
    // every entry would fail.
    void SetUp() override
    {
        fs::create_directories(game.pathOf("data"));
        fs::create_directories(game.pathOf("sound"));
    }

    // Uses one list for both sides, so entry by entry the name is the same in the source and in
    // the game. Tests that need the sides to differ call copyList themselves.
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
    // The odd 123 bytes keep the size from being a round multiple of a power-of-two block, so a
    // last, partly filled block is copied too.
    const std::string large = randomBytes(6 * 1024 * 1024 + 123);
    source.write("data/empty.dat", "");
    source.write("data/large.dat", large);
    source.write("sound/tone.vxq", "tone");
    // Both older files are longer than their new content, so a copy that wrote over them without
    // shortening them would leave a tail behind.
    game.write("data/empty.dat", "an older and longer file");
    game.write("sound/tone.vxq", randomBytes(10000));
    const TestList list = {L"data/empty.dat", L"data/large.dat", L"sound/tone.vxq"};

    EXPECT_TRUE(copy(list));
    EXPECT_EQ(checker.checkedCount(), 3);
    EXPECT_EQ(checker.failedCount(), 0);
    EXPECT_EQ(game.read("data/empty.dat"), "");
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of random bytes.
    EXPECT_TRUE(game.read("data/large.dat") == large);
    EXPECT_EQ(game.read("sound/tone.vxq"), "tone");
    EXPECT_EQ(contentOf(game), (std::set<std::string>{"data", "data/empty.dat", "data/large.dat",
                                                      "sound", "sound/tone.vxq"}));
}

// A Tarnhollow CD spells its names in upper case, and so may a game folder: the copy goes into
// the folders that are there and replaces the files that are there, whatever their case.
TEST_F(CopyList, FindsNamesWhateverTheirCaseOnBothSides)
{
    // The fixture made a lower-case "data". It has to go, or the game would hold two folders that
    // both match.
    fs::remove_all(game.pathOf("data"));
    game.write("DATA/MIRELOT.DAT", "old release");
    source.write("DATA/MIRELOT.DAT", "mirelot");
    source.write("DATA/Quentar.Dat", "quentar");
    source.write("SOUND/ELCORIN1.VXQ", "elcorin");
    const TestList list = {L"data/mirelot.dat", L"data/quentar.dat", L"sound/elcorin1.vxq"};

    EXPECT_TRUE(copy(list));
    EXPECT_EQ(game.read("DATA/MIRELOT.DAT"), "mirelot");
    // A file that is new to the game gets the spelling of the destination list, not that of the
    // source, which is "Quentar.Dat". It still goes into the existing "DATA", and the existing
    // MIRELOT.DAT above keeps its own spelling.
    EXPECT_EQ(game.read("DATA/quentar.dat"), "quentar");
    EXPECT_EQ(game.read("sound/elcorin1.vxq"), "elcorin");
    EXPECT_EQ(contentOf(game),
              (std::set<std::string>{"DATA", "DATA/MIRELOT.DAT", "DATA/quentar.dat", "sound",
                                     "sound/elcorin1.vxq"}));
}

TEST_F(CopyList, CarriesTheSourcePermissionBitsOverAndReplacesReadOnlyCopies)
{
    source.write("data/readonly.dat", "read only");
    source.write("data/private.dat", "private");
    fs::permissions(source.pathOf("data/readonly.dat"), fs::perms(0444));
    fs::permissions(source.pathOf("data/private.dat"), fs::perms(0750));
    const TestList list = {L"data/readonly.dat", L"data/private.dat"};

    ASSERT_TRUE(copy(list));
    // The bits go through the umask as for any new file: under 027, for example, 0444 becomes 0440
    // while 0750 stays 0750.
    EXPECT_EQ(permissionsOf(game.pathOf("data/readonly.dat")), 0444 & ~currentUmask());
    EXPECT_EQ(permissionsOf(game.pathOf("data/private.dat")), 0750 & ~currentUmask());

    // Makes the source writable again so that the test can rewrite it without being root. The
    // game's copy stays read-only, and replacing that is the point of the second copy.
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
    // The source list has one entry more than the destination list. The checked count of 3 shows
    // that the end of the destination list ends the walk.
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
    // There is no "music" folder in the game, so the copy fails although its source exists. The
    // two names differ so that the failed name shows which list it came from.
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
    // The log gives the name from the list and not the full path, and it carries the system's
    // reason.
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
        // The limit lies between the two sizes: the 3 MiB file fails after part of it is written,
        // and the five bytes of the small one still fit. The block lifts the limit before the
        // results are read.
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
    // A folder can be opened for reading on Linux, but reading from it fails. This puts the
    // failure after the open, when the copy is already under way.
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
    // Writing a file below "taken.dat" turns the destination itself into a folder with content
    // that must survive.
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
    // The copy runs as another user, who has to be able to pass through both top folders. The data
    // folder then gets 0555: files in it can be reached, but none can be added, renamed or
    // removed.
    fs::permissions(source.path(), fs::perms(0755));
    fs::permissions(game.path(), fs::perms(0755));
    fs::permissions(game.pathOf("data"), fs::perms(0555));
    const TestList list = {L"data/locked.dat"};

    // Starts as the opposite of what is expected, so the check below can pass only if the copy ran
    // and its result came back.
    bool copied = true;
    const wxString log = withoutPrivileges([&] { return copy(list); }, copied);
    EXPECT_FALSE(copied);
    // Compares only the end of the log, so earlier lines are tolerated here; the failure table
    // below compares the whole text.
    EXPECT_TRUE(log.EndsWith("Error: Couldn't overwrite file \"data/locked.dat\", it might be "
                             "read-only. (error 13: Permission denied)\n"))
        << log;
    EXPECT_EQ(game.read("data/locked.dat"), "the previous file");
    EXPECT_EQ(contentOf(game), (std::set<std::string>{"data", "data/locked.dat", "sound"}));
}

// The game folder's sub-folders open to every user, so that the copy can run as an ordinary
// user, whom file permissions stop.
class CopyListAsAUser : public CopyList
{
protected:
    void SetUp() override
    {
        // Has to come first, since it makes the two folders whose permissions are changed below.
        CopyList::SetUp();
        for (const std::string& folder : {source.path(), game.path()})
            fs::permissions(folder, fs::perms(0755));
        // The top folders get 0755, so the other user can enter them but not add to them; only
        // these two sub-folders take new files.
        for (const char* folder : {"data", "sound"})
            fs::permissions(game.pathOf(folder), fs::perms(0777));
    }
};

TEST_F(CopyListAsAUser, ASecondInstallationReplacesTheReadOnlyCopiesOfTheFirst)
{
    TempFolder secondRelease;
    fs::permissions(secondRelease.path(), fs::perms(0755));
    // The lengths differ by one byte, so content left over from the first release can't pass for
    // the second.
    const std::string firstBytes = randomBytes(200000), secondBytes = randomBytes(200001);
    source.write("data/file.dat", firstBytes);
    secondRelease.write("data/file.dat", secondBytes);
    for (const TempFolder* release : {&source, &secondRelease})
        fs::permissions(release->pathOf("data/file.dat"), fs::perms(0444));
    const TestList list = {L"data/file.dat"};

    bool copied = false;
    const wxString log = withoutPrivileges(
        [&] {
            // Both copies and the check between them run as the same ordinary user, who therefore
            // owns the read-only file that the second copy replaces. The right to replace it comes
            // from the folder, which is writable, and not from the file's own 0444. The first step
            // that fails ends the chain and leaves the result false.
            return copy(list) &&
                   permissionsOf(game.pathOf("data/file.dat")) == (0444 & ~currentUmask()) &&
                   checker.copyList(wide(game.path()).c_str(), list.items(),
                                    wide(secondRelease.path()).c_str(), list.items());
        },
        copied);
    EXPECT_TRUE(copied);
    EXPECT_EQ(log, "");
    EXPECT_TRUE(game.read("data/file.dat") == secondBytes);
    EXPECT_EQ(permissionsOf(game.pathOf("data/file.dat")), 0444 & ~currentUmask());
    EXPECT_EQ(contentOf(game), (std::set<std::string>{"data", "data/file.dat", "sound"}));
}

// One way for a copy of data/file.dat to fail. The preparation runs as the test's own user, after
// the source file is written and before privileges are dropped, so it can set up files that the
// copying user can't touch.
struct CopyFailureCase
{
    const char* name;
    std::function<void(const TempFolder& source, const TempFolder& game)> prepare;
    std::string log; // "{source}" stands for the source folder
    // Everything in the game folder after the failed copy. If data/file.dat is in it, the test
    // also expects its previous content.
    std::set<std::string> gameContent;
    // Puts a file size limit below the size of the source around the copy; its error is therefore
    // 27, and not the one of a disk without space.
    bool fullDisk = false;
    // Set where the refusal depends on the existing file belonging to someone other than the
    // copying user, which takes root to arrange.
    bool needsAnotherUsersFile = false;
};

void PrintTo(const CopyFailureCase& row, std::ostream* out)
{
    *out << row.name;
}

const char previousContent[] = "the previous file";

void writePreviousFile(const TempFolder& game)
{
    game.write("data/file.dat", previousContent);
}

const std::set<std::string> withPreviousFile = {"data", "data/file.dat", "sound"};
const std::set<std::string> withoutPreviousFile = {"data", "sound"};

// Causes that stop the copy at different stages: opening the source, reading it, creating the new
// file, writing it and putting it in place. Where it matters, a cause appears both with and
// without a previous file, because the message or the expected content differs.
const CopyFailureCase copyFailureCases[] = {
    {"FullDisk", [](const TempFolder&, const TempFolder& game) { writePreviousFile(game); },
     "Error: can't write file 'data/file.dat' (error 27: File too large)\n", withPreviousFile,
     true},
    {"FullDiskAtTheFirstInstallation", [](const TempFolder&, const TempFolder&) {},
     "Error: can't write file 'data/file.dat' (error 27: File too large)\n", withoutPreviousFile,
     true},
    {"ReadError",
     [](const TempFolder& source, const TempFolder& game) {
         fs::remove(source.pathOf("data/file.dat"));
         fs::create_directory(source.pathOf("data/file.dat"));
         writePreviousFile(game);
     },
     "Error: can't read file 'data/file.dat' (error 21: Is a directory)\n", withPreviousFile},
    {"SourceNotReadable",
     [](const TempFolder& source, const TempFolder& game) {
         // The file's status can still be read, as that needs only access to its folder, so the
         // failure comes when it is opened. The message gives the full source path here.
         fs::permissions(source.pathOf("data/file.dat"), fs::perms::none);
         writePreviousFile(game);
     },
     "Error: can't open file '{source}/data/file.dat' (error 13: Permission denied)\n",
     withPreviousFile},
    {"FolderWithoutWritePermission",
     [](const TempFolder&, const TempFolder& game) {
         writePreviousFile(game);
         // The previous file exists, so the refusal is reported as a failed overwrite. The next
         // row has the same folder permissions but no file, and the same error 13 is reported as a
         // failed creation.
         fs::permissions(game.pathOf("data"), fs::perms(0555));
     },
     "Error: Couldn't overwrite file \"data/file.dat\", it might be read-only. (error 13: "
     "Permission denied)\n",
     withPreviousFile},
    {"FolderWithoutWritePermissionAtTheFirstInstallation",
     [](const TempFolder&, const TempFolder& game) {
         fs::permissions(game.pathOf("data"), fs::perms(0555));
     },
     "Error: can't create file 'data/file.dat' (error 13: Permission denied)\n",
     withoutPreviousFile},
    {"ReplaceRefusedForAnotherUsersFileInASharedFolder",
     [](const TempFolder&, const TempFolder& game) {
         writePreviousFile(game);
         // The sticky bit lets any user add files to the folder, but only the owner of a file or
         // of the folder, or root, may replace one. The new file can thus be made and written, and
         // only the last step is refused, with error 1 instead of 13.
         fs::permissions(game.pathOf("data"), fs::perms(01777));
     },
     "Error: Couldn't overwrite file \"data/file.dat\", it might be read-only. (error 1: "
     "Operation not permitted)\n",
     withPreviousFile, false, true},
    {"MissingDestinationFolder",
     [](const TempFolder&, const TempFolder& game) { fs::remove(game.pathOf("data")); },
     "Error: can't create file 'data/file.dat' (error 2: No such file or directory)\n",
     {"sound"}},
};

class CopyFailureTable : public CopyListAsAUser, public testing::WithParamInterface<CopyFailureCase>
{
};

TEST_P(CopyFailureTable, LeavesNoTemporaryFileAndLogsOneLineNamingTheGameFile)
{
    const CopyFailureCase& row = GetParam();
    // Without root the prepared file would belong to the user who copies, and the sticky bit would
    // not stop the replacement.
    if (row.needsAnotherUsersFile && geteuid() != 0)
        GTEST_SKIP() << "only root can give the game folder a file of another user";
    // Comes before the preparation, since some rows remove this file or take away its permissions.
    // At 3 MiB it is larger than the limit used for the full disk.
    source.write("data/file.dat", randomBytes(3 * 1024 * 1024));
    row.prepare(source, game);
    const TestList list = {L"data/file.dat"};

    bool copied = true;
    const wxString log = withoutPrivileges(
        [&] {
            // Optional because only some rows need the limit. It lives inside the call, so it ends
            // with the copy and does not affect the checks after it.
            std::optional<FileSizeLimit> limit;
            if (row.fullDisk)
                limit.emplace(1024 * 1024 + 100);
            return copy(list);
        },
        copied);
    EXPECT_FALSE(copied);
    wxString expectedLog = row.log;
    // The folder's path is known only while the test runs, so the table holds a placeholder for
    // it.
    expectedLog.Replace("{source}", source.path());
    EXPECT_EQ(log, expectedLog);
    EXPECT_EQ(contentOf(game), row.gameContent);
    // Rows that start without a previous file, or without the folder for it, have nothing to read
    // here.
    if (row.gameContent.count("data/file.dat")) {
        EXPECT_EQ(game.read("data/file.dat"), previousContent);
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, CopyFailureTable, testing::ValuesIn(copyFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A crashed run of an earlier version left its temporary file, named after the destination and
// the process id, which a later run may get again.
struct StaleTemporaryCase
{
    const char* name;
    // Puts something at the given name in the game folder; its partner below tells whether it is
    // still there unchanged once the copy is done.
    std::function<void(const TempFolder& game, const std::string& name)> place;
    std::function<bool(const TempFolder& game, const std::string& name)> untouched;
};

void PrintTo(const StaleTemporaryCase& row, std::ostream* out)
{
    *out << row.name;
}

const StaleTemporaryCase staleTemporaryCases[] = {
    {"ReadOnlyFile",
     [](const TempFolder& game, const std::string& name) {
         game.write(name, "left behind");
         fs::permissions(game.pathOf(name), fs::perms(0444));
     },
     [](const TempFolder& game, const std::string& name) {
         return game.read(name) == "left behind";
     }},
    {"Folder",
     [](const TempFolder& game, const std::string& name) {
         fs::create_directory(game.pathOf(name));
     },
     [](const TempFolder& game, const std::string& name) {
         return fs::is_directory(game.pathOf(name));
     }},
    {"LinkToAMissingFile",
     [](const TempFolder& game, const std::string& name) {
         // The link's target does not exist. Opening the name to create a file would go through
         // the link and make "elsewhere", which is why the check looks for that file as well as
         // for the link.
         fs::create_symlink(game.pathOf("elsewhere"), game.pathOf(name));
     },
     [](const TempFolder& game, const std::string& name) {
         return fs::is_symlink(game.pathOf(name)) && !game.exists("elsewhere");
     }},
};

class StaleTemporaryFile : public CopyList, public testing::WithParamInterface<StaleTemporaryCase>
{
};

TEST_P(StaleTemporaryFile, DoesNotStopTheCopyAndIsLeftAlone)
{
    const StaleTemporaryCase& row = GetParam();
    const std::string bytes = randomBytes(100000);
    source.write("data/file.dat", bytes);
    game.write("data/file.dat", previousContent);
    fs::permissions(game.pathOf("data/file.dat"), fs::perms(0444));
    // For process id 4321 this is "data/file.dat.4321.tmp". It has to use this process's own id,
    // since the copy runs in this process and would meet that name.
    const std::string staleName = "data/file.dat." + std::to_string(getpid()) + ".tmp";
    row.place(game, staleName);
    const TestList list = {L"data/file.dat"};
    PlainLog log;

    EXPECT_TRUE(copy(list));
    EXPECT_EQ(log.text(), "");
    EXPECT_TRUE(game.read("data/file.dat") == bytes);
    EXPECT_TRUE(row.untouched(game, staleName));
    // Exactly one extra name, the stale one, may remain: the copy neither removes it nor adds a
    // temporary file of its own.
    EXPECT_EQ(contentOf(game),
              (std::set<std::string>{"data", "data/file.dat", staleName, "sound"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StaleTemporaryFile, testing::ValuesIn(staleTemporaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyListOntoItself, TheGameFolderAsSourceLeavesEveryFileWhole)
{
    TempFolder game;
    const std::string large = randomBytes(200000);
    game.write("data/large.dat", large);
    game.write("data/small.dat", "small");
    fs::permissions(game.pathOf("data/small.dat"), fs::perms(0444));
    // A link inside the game folder that leads back to it. Through it the source paths differ in
    // text from the destination paths but reach the same files, so comparing paths would not
    // reveal that a file is copied onto itself.
    fs::create_directory_symlink(game.path(), game.pathOf("linked"));
    const TestList list = {L"data/large.dat", L"data/small.dat"};

    // Emptying the destination before the source is read would destroy the only copy of the data
    // in both rounds. The small file is read-only, which must not matter either.
    for (const std::string& sourceFolder : {game.path(), game.pathOf("linked")}) {
        // A new checker for each round, as failures of the first would make the second return
        // false too.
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
    // Opens the source anew for each copy so that reading starts at its beginning; a file object
    // used before would already stand at its end.
    const auto copyTo = [&](const char* name, bool overwrite) {
        wxFile source(folder.pathOf("source"), wxFile::read);
        return FilelistChecker::copyFileData(source, status, folder.pathOf(name), overwrite);
    };

    EXPECT_FALSE(copyTo("existing", false));
    EXPECT_EQ(folder.read("existing"), "kept");
    EXPECT_TRUE(copyTo("new", false));
    EXPECT_TRUE(folder.read("new") == folder.read("source"));
    {
        // The source has 300000 bytes, so both copies break off partway. The new file "cut" has to
        // disappear, and "existing" has to keep its old content although overwriting was allowed.
        FileSizeLimit limit(100000);
        EXPECT_FALSE(copyTo("cut", false));
        EXPECT_FALSE(copyTo("existing", true));
    }
    EXPECT_FALSE(folder.exists("cut"));
    EXPECT_EQ(folder.read("existing"), "kept");
    // The same call that failed under the limit succeeds without it, so the failure left nothing
    // behind that blocks a later copy.
    EXPECT_TRUE(copyTo("existing", true));
    EXPECT_TRUE(folder.read("existing") == folder.read("source"));
    EXPECT_EQ(contentOf(folder), (std::set<std::string>{"existing", "new", "source"}));
}

// All rows share one folder, and its content is checked once at the end. No row may leave a trace,
// since a later row would otherwise start from a changed folder.
TEST(CopyFileData, EachFailureNamesTheDestinationAndLeavesNoFile)
{
    TempFolder folder;
    folder.write("source", randomBytes(300000));
    folder.write("existing", "kept");
    fs::create_directory(folder.pathOf("folder"));
    const struct
    {
        const char* source;
        const char* destination;
        bool overwrite;
        const char* log; // %s: the destination's path
    } cases[] = {
        {"source", "existing", false, "Error: can't create file '%s' (error 17: File exists)\n"},
        {"source", "cut", false, "Error: can't write file '%s' (error 27: File too large)\n"},
        {"source", "existing", true, "Error: can't write file '%s' (error 27: File too large)\n"},
        {"folder", "new", false,
         "Error: can't read the file to copy into '%s' (error 21: Is a directory)\n"},
        {"folder", "existing", true,
         "Error: can't read the file to copy into '%s' (error 21: Is a directory)\n"},
    };
    for (const auto& row : cases) {
        struct stat status;
        ASSERT_EQ(stat(folder.pathOf(row.source).c_str(), &status), 0);
        // Opened before the log is collected, so the collected text comes from copyFileData alone.
        // For the rows that use a folder as source, the open succeeds and the first read fails.
        wxFile source(folder.pathOf(row.source), wxFile::read);
        const std::string destination = folder.pathOf(row.destination);
        PlainLog log;
        // Applies to every row but decides only those that get as far as writing; an existing
        // destination without overwrite and a source that can't be read fail earlier, with their
        // own errors.
        FileSizeLimit limit(100000);
        EXPECT_FALSE(FilelistChecker::copyFileData(source, status, destination, row.overwrite));
        EXPECT_EQ(log.text(), wxString::Format(row.log, destination));
    }
    EXPECT_EQ(folder.read("existing"), "kept");
    EXPECT_EQ(contentOf(folder), (std::set<std::string>{"existing", "folder", "source"}));
}

} // namespace
