/*
 * Checks how ConfigFile reads a settings file, takes new values through Write and puts them back
 * with Save. The tests place a file in the temporary working folder, build a ConfigFile on it and
 * compare the whole content afterwards, so lines that should stay are checked along with the
 * changed ones. When saving fails, Save must return false, log the reason and leave the original
 * bytes in place.
 */
#include "ConfigFile.h"
#include "FileTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const char fileName[] = "quorvane.cfg";

using ConfigFileTest = WorkingFolderTest;

// The file's content before, the values passed to Write in order, and the exact content expected
// after Save.
struct WriteCase
{
    const char* name;
    std::string file;
    std::vector<std::pair<wxString, wxString>> writes;
    std::string written;
};

void PrintTo(const WriteCase& row, std::ostream* out)
{
    *out << row.name;
}

class WhereKeysGo : public ConfigFileTest, public testing::WithParamInterface<WriteCase>
{
};

TEST_P(WhereKeysGo, AKeysLineIsRewrittenOrAddedAfterTheLastKey)
{
    m_folder.write(fileName, GetParam().file);
    ConfigFile config(fileName);
    for (const auto& [key, value] : GetParam().writes)
        config.Write(key, value);
    // Starts after the writes, so the empty log expected below concerns Save.
    PlainLog log;

    EXPECT_TRUE(config.Save());
    EXPECT_EQ(m_folder.read(fileName), GetParam().written);
    EXPECT_EQ(log.text(), "");
}

// In the second case A=1 is the last key before [Section], so B and C go right after it, above the
// X line that has no equals sign. The B inside the section is neither matched nor changed.
const WriteCase writeCases[] = {
    {"NewKeysGoFirstWhenThereIsNoKey",
     "# comment\n\n[Section]\nA=1\n",
     {{"A", "new"}, {"B", "b"}},
     "A=new\nB=b\n# comment\n\n[Section]\nA=1\n"},
    {"NewKeysGoAfterTheLastKeyBeforeTheFirstSection",
     "A=1\nX\n\n  [Section]\nB=2\n",
     {{"B", "b"}, {"C", "c"}},
     "A=1\nB=b\nC=c\nX\n\n  [Section]\nB=2\n"},
    {"AKeyTwiceHasItsValueInItsLastLine", "A=1\nB=2\nA=3\n", {{"A", "new"}}, "A=1\nB=2\nA=new\n"},
    {"AnUnchangedValueKeepsItsLine",
     "  A =  spaced\tvalue  \n",
     {{"A", "spaced\tvalue  "}},
     "  A =  spaced\tvalue  \n"},
    {"AKeyIsMatchedWithItsCase", "a=1\n", {{"A", "2"}}, "a=1\nA=2\n"},
    {"LinesWithoutANameAreKept", "=1\n = 2\nA=1\n", {{"A", "3"}}, "=1\n = 2\nA=3\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, WhereKeysGo, testing::ValuesIn(writeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFileTest, ValuesAreReadAsTheyStand)
{
    m_folder.write(fileName, "A=  $HOME\\games  \nB=\"quoted\" \\n\n; C=comment\n[S]\nD=1\n");
    ConfigFile config(fileName);
    // Blanks right after the equals sign are dropped and trailing ones kept; variables, quotes and
    // backslashes are not interpreted.
    EXPECT_EQ(config.Read("A", "none"), "$HOME\\games  ");
    EXPECT_EQ(config.Read("B", "none"), "\"quoted\" \\n");
    // A commented line and a key inside a section both count as absent, so the default comes back.
    EXPECT_EQ(config.Read("C", "none"), "none");
    EXPECT_EQ(config.Read("D", "none"), "none");
}

// The file was read in single bytes; a value that has no single-byte form would not come back.
TEST_F(ConfigFileTest, AValueOutsideTheFilesEncodingIsNotWritten)
{
    // A lone \xE9 is not valid UTF-8, which leads to the single-byte reading.
    const std::string original = "# r\xE9glages\nA=1\n";
    m_folder.write(fileName, original);
    ConfigFile config(fileName);
    config.Write("A", L"\u0142\u00f3d\u017a");
    PlainLog log;

    EXPECT_FALSE(config.Save());
    EXPECT_EQ(log.text(),
              "Error: can't write file 'quorvane.cfg': the values do not fit its encoding\n");
    EXPECT_EQ(m_folder.read(fileName), original);
}

TEST_F(ConfigFileTest, AFileThatCannotBeDecodedIsNeverOverwritten)
{
    // The first three bytes mark the file as UTF-8, where \xFF and \xFE cannot occur. The literal
    // is split because A would otherwise be read as another hex digit of \xBF.
    const std::string original = "\xEF\xBB\xBF"
                                 "A=\xFF\xFE\n";
    m_folder.write(fileName, original);
    PlainLog log;
    ConfigFile config(fileName);
    config.Write("A", "1");

    EXPECT_FALSE(config.Save());
    EXPECT_EQ(log.text(), "Error: Failed to convert file \"quorvane.cfg\" to Unicode.\n"
                          "Error: Changes won't be saved to avoid overwriting the existing file "
                          "\"quorvane.cfg\"\n");
    EXPECT_EQ(m_folder.read(fileName), original);
}

struct PermissionCase
{
    const char* name;
    unsigned permissions;
    std::string log;
};

void PrintTo(const PermissionCase& row, std::ostream* out)
{
    *out << row.name;
}

class Unprivileged : public ConfigFileTest, public testing::WithParamInterface<PermissionCase>
{
};

TEST_P(Unprivileged, AFileTheUserMayNotWriteOrReadStaysAsItWas)
{
    const std::string original = "LANGUAGE=fre\n";
    m_folder.write(fileName, original);
    fs::permissions(fileName, fs::perms(GetParam().permissions));
    // Opens the folder to everyone, so a failure can come only from the file's own permissions.
    fs::permissions(m_folder.path(), fs::perms(0777));

    // Starts as true, so the check below passes only if the action really reported failure.
    bool saved = true;
    const wxString log = withoutPrivileges(
        [] {
            ConfigFile config(fileName);
            config.Write("LANGUAGE", "GER");
            return config.Save();
        },
        saved);
    EXPECT_FALSE(saved);
    EXPECT_EQ(log, GetParam().log);
    EXPECT_EQ(m_folder.read(fileName), original);
    // No temporary file may be left beside the original.
    EXPECT_EQ(contentOf(m_folder), std::set<std::string>{fileName});
}

// Mode 0444 lets the file be read, so opening it for writing fails. Mode 0222 would permit
// writing, but Save refuses because the content could not be read first.
const PermissionCase permissionCases[] = {
    {"WriteProtected", 0444,
     "Error: can't open file 'quorvane.cfg' for writing (error 13: Permission denied)\n"},
    {"Unreadable", 0222,
     "Error: can't open file 'quorvane.cfg' (error 13: Permission denied)\n"
     "Error: Changes won't be saved to avoid overwriting the existing file \"quorvane.cfg\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Permissions, Unprivileged, testing::ValuesIn(permissionCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
