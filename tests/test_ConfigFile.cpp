/*
 * Writes the raw bytes of a configuration file, runs ConfigFile's Read, Write and Save on it, and
 * compares the resulting bytes and log text exactly. One table spells out the file expected after
 * saving, a second takes what wxFileConfig does with the same bytes as the expectation, and a
 * third refuses access through file permissions. Single tests cover encodings and values that must
 * be left as they are. Each test has its own temporary folder as working directory.
 */
#include "ConfigFile.h"
#include "FileTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/log.h>

namespace fs = std::filesystem;

namespace {

// A relative name: ConfigFile resolves it against the working directory and m_folder against its
// own path. They mean the same file because the fixture makes that folder the working directory.
const char fileName[] = "quorvane.cfg";

using ConfigFileTest = WorkingFolderTest;

// The bytes before, the writes in the order they are made, and the exact bytes after saving. The
// name becomes part of the test's name, so it must be unique and hold no blanks or punctuation.
struct WriteCase
{
    const char* name;
    std::string file;
    std::vector<std::pair<wxString, wxString>> writes;
    std::string written;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of WriteCase. It
// keeps failure output to the name instead of a dump of the row.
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
    // Starts after loading and writing, so it holds what Save logs, which must be nothing.
    PlainLog log;

    EXPECT_TRUE(config.Save());
    EXPECT_EQ(m_folder.read(fileName), GetParam().written);
    EXPECT_EQ(log.text(), "");
}

// New keys follow the last key outside a section: with "A=1", "X" and a section, B and C go
// between A and X. A repeated key changes in its last line alone, so A=1, B=2, A=3 ends in A=new.
// An added line copies the line end of the line before it. If that line has none, it takes one
// from the line above and the new last line goes without: "B=2\r\nC=3" plus D gives
// "B=2\r\nC=3\r\nD=d".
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
    {"AKeyMatchesInAnyCaseAndKeepsItsSpelling",
     "language=fre\n  Censorship = on\n",
     {{"LANGUAGE", "GER"}, {"CENSORSHIP", "on"}},
     "language=GER\n  Censorship = on\n"},
    {"AKeyInSeveralCasesHasItsValueInItsLastLineUnderItsFirstSpelling",
     "Language=fre\nLANGUAGE=ger\nB=1\n",
     {{"language", "ITA"}},
     "Language=fre\nLanguage=ITA\nB=1\n"},
    {"KeysAfterASectionBackToTheRootAreRewrittenWhereTheyStand",
     "[VIDEO]\nB=2\n[]\nLANGUAGE=ITA\n[Sound]\nC=3\n",
     {{"LANGUAGE", "FRE"}, {"NEW", "n"}},
     "[VIDEO]\nB=2\n[]\nLANGUAGE=FRE\nNEW=n\n[Sound]\nC=3\n"},
    {"WithoutRootKeysNewOnesFollowTheLastSectionBackToTheRoot",
     "[VIDEO]\nB=2\n[/]\n# one\n[]\n# two\n",
     {{"A", "a"}, {"B", "b"}},
     "[VIDEO]\nB=2\n[/]\n# one\n[]\nA=a\nB=b\n# two\n"},
    {"EachLineKeepsItsLineEnd",
     "LANGUAGE=FRE\r\n# c\nKEYBOARD=102\rX\r\n",
     {{"LANGUAGE", "GER"}, {"KEYBOARD", "101"}},
     "LANGUAGE=GER\r\n# c\nKEYBOARD=101\rX\r\n"},
    {"AnAddedLineEndsAsTheLineBeforeIt",
     "A=1\r\n# c\nB=2\r[S]\r\n",
     {{"C", "c"}, {"D", "d"}},
     "A=1\r\n# c\nB=2\rC=c\rD=d\r[S]\r\n"},
    {"AnAddedFirstLineEndsAsTheFilesFirstLine",
     "# c\r\n[S]\nA=1\n",
     {{"A", "a"}, {"B", "b"}},
     "A=a\r\nB=b\r\n# c\r\n[S]\nA=1\n"},
    {"ALastLineWithoutLineEndStaysWithoutOne",
     "A=1\nB=2\r\nC=3",
     {{"D", "d"}},
     "A=1\nB=2\r\nC=3\r\nD=d"},
    {"LinesWithoutANameAreKept", "=1\n = 2\nA=1\n", {{"A", "3"}}, "=1\n = 2\nA=3\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, WhereKeysGo, testing::ValuesIn(writeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same files read and written by wxFileConfig, with no escapes in values and no references,
// and by ConfigFile: the same values for the editor's keys, and the same lines after its writes.

const char* const editorKeys[] = {"INSTALL_PATH",  "INSTALL_TYPE",        "KEYBOARD",
                                  "LANGUAGE",      "SCREENSHOT",          "FRONTEND_RES",
                                  "INGAME_RES",    "POINTER_SENSITIVITY", "CENSORSHIP",
                                  "RESIZE_MOVIES", "ATMOSPHERIC_SOUNDS",  "ATMOS_FREQUENCY",
                                  "ATMOS_VOLUME"};

// INSTALL_TYPE and KEYBOARD are read but not written, so their lines must come through a save
// unchanged. The order matters too, since keys missing from the file are added in it.
const std::pair<const char*, const char*> editorWrites[] = {
    {"INSTALL_PATH", "./"},
    {"LANGUAGE", "GER"},
    {"SCREENSHOT", "HSI"},
    {"FRONTEND_RES", "640x480x32 640x480x32 640x480x32"},
    {"INGAME_RES", "640x480x32 1024x768x32"},
    {"POINTER_SENSITIVITY", "100"},
    {"CENSORSHIP", "ON"},
    {"RESIZE_MOVIES", "OFF"},
    {"ATMOSPHERIC_SOUNDS", "OFF"},
    {"ATMOS_FREQUENCY", "LOW"},
    {"ATMOS_VOLUME", "HIGH"},
};

// Holds no expected result, because wxFileConfig supplies it; a new case needs just a name and the
// bytes.
struct FrameworkCase
{
    const char* name;
    std::string file;
};

void PrintTo(const FrameworkCase& row, std::ostream* out)
{
    *out << row.name;
}

class AsTheFramework : public ConfigFileTest, public testing::WithParamInterface<FrameworkCase>
{
};

// Given as the default value, it tells a key that is missing from one whose value is empty.
const wxString absent = "(absent)";

// Takes the reading as a function so that both classes are asked for the same keys in the same way
// and the maps can be compared whole.
std::map<wxString, wxString> valuesOf(const std::function<wxString(const wxString&)>& read)
{
    std::map<wxString, wxString> values;
    for (const char* key : editorKeys)
        values[key] = read(key);
    return values;
}

// The lines without their line ends.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        // A pair of \r and \n ends one line, not two, while either alone ends a line as well:
        // "A\r\n\nB\rC" gives "A", "", "B" and "C". Dropping the ends lets files compare equal
        // that differ in nothing else.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

TEST_P(AsTheFramework, TheSameValuesAreReadAndTheSameLinesWritten)
{
    const char frameworkFile[] = "framework.cfg";
    m_folder.write(frameworkFile, GetParam().file);
    m_folder.write(fileName, GetParam().file);

    // Declared outside the block because the block has to end first: wxFileConfig saves its
    // changes when it is destroyed, and the file is read further down.
    std::map<wxString, wxString> frameworkValues;
    {
        // The framework's own warnings on repeated keys and odd sections are no concern here.
        wxLogNull quiet;
        // The flags keep the name relative to the working directory and leave backslashes in
        // values as they stand.
        wxFileConfig framework("", "", frameworkFile, "",
                               wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH |
                                   wxCONFIG_USE_NO_ESCAPE_CHARACTERS);
        // Otherwise references to environment variables in the values would be replaced on
        // reading.
        framework.SetExpandEnvVars(false);
        // Read before the writes below, so that these are the values of the file itself.
        frameworkValues =
            valuesOf([&](const wxString& key) { return framework.Read(key, absent); });
        for (const auto& [key, value] : editorWrites)
            framework.Write(key, value);
    }
    ConfigFile config(fileName);
    EXPECT_EQ(valuesOf([&](const wxString& key) { return config.Read(key, absent); }),
              frameworkValues);
    for (const auto& [key, value] : editorWrites)
        config.Write(key, value);
    ASSERT_TRUE(config.Save());

    EXPECT_EQ(linesOf(m_folder.read(fileName)), linesOf(m_folder.read(frameworkFile)));
}

// Mostly forms where a simple reader would go astray: repeated keys in mixed case, sections whose
// path leads back to the root such as [A/..], names like [ ] that look similar, and brackets
// without an end.
const FrameworkCase frameworkCases[] = {
    {"KeysInOtherCases", "language=fre\nCensorship=on\nInstall_Path=C:\\Games\nkeyboard=102\n"},
    {"RepeatedKeys", "LANGUAGE=fre\nSCREENSHOT=hsi\nlanguage=ita\nSCREENSHOT=bmp\nLanguage=ger\n"},
    {"SectionBeforeTheKeys", "[Multiplayer]\nPORT=7777\nLANGUAGE=fre\n"},
    {"SectionBetweenTheKeys", "LANGUAGE=fre\n# video\n[VIDEO]\nB=2\nSCREENSHOT=hsi\n"},
    {"SectionAfterTheKeys", "LANGUAGE=fre\nCENSORSHIP=ON\n\n[Later]\nLANGUAGE=ger\n"},
    {"BackToTheRootWithEmptyBrackets", "[VIDEO]\nB=2\n[]\nLANGUAGE=ITA\n"},
    {"BackToTheRootWithASlash",
     "KEYBOARD=102\n[VIDEO]\nLANGUAGE=ger\n[/]\n# mine\nscreenshot=hsi\n[Later]\nC=3\n"},
    {"BackToTheRootWithoutKeys", "[VIDEO]\nB=2\n  [/]  \n# only a comment\n[Other]\nX=1\n"},
    {"OtherPathsOfTheRoot",
     "[A]\nLANGUAGE=ger\n[A/..]\nSCREENSHOT=hsi\n[B]\n[..]\nCENSORSHIP=on\n[C]\n[./]\n"
     "KEYBOARD=102\n[D]\n[\\/]\nINSTALL_TYPE=MIN\n"},
    {"SectionsThatAreNotTheRoot",
     "[ ]\nLANGUAGE=ger\n[...]\nSCREENSHOT=hsi\n[\\]]\nCENSORSHIP=on\n[E] # c\nKEYBOARD=1\n"},
    {"ABracketWithoutItsEndChangesNoGroup",
     "[VIDEO\nLANGUAGE=fre\n[Sound]\n[Music\nATMOS_VOLUME=high\n"},
    {"Comments", "# LANGUAGE=fre\n; SCREENSHOT=hsi\n  # c\n\tKEYBOARD=102\n"},
    {"BlanksAndEscapesInNames", "  language  =  fre  \n\tSCREEN\\SHOT\t=hsi\nCENSOR SHIP=on\n"},
    {"LinesWithoutEquals", "LANGUAGE\nSCREENSHOT hsi\nKEYBOARD=102\n"},
    {"NoKeysAtAll", "# just a comment\n\n"},
    {"EmptyFile", ""},
};

INSTANTIATE_TEST_SUITE_P(Files, AsTheFramework, testing::ValuesIn(frameworkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFileTest, ValuesAreReadAsTheyStand)
{
    // Blanks after the equals sign are dropped while those at the end belong to the value;
    // references, quotes and backslashes stay as written. C is commented out and D belongs to a
    // section, so both give the default.
    m_folder.write(fileName, "A=  $HOME\\games  \nB=\"quoted\" \\n\n; C=comment\n[S]\nD=1\n");
    ConfigFile config(fileName);
    EXPECT_EQ(config.Read("A", "none"), "$HOME\\games  ");
    EXPECT_EQ(config.Read("B", "none"), "\"quoted\" \\n");
    EXPECT_EQ(config.Read("C", "none"), "none");
    EXPECT_EQ(config.Read("D", "none"), "none");
}

// The file was read in single bytes; a value that has no single-byte form would not come back.
TEST_F(ConfigFileTest, AValueOutsideTheFilesEncodingIsNotWritten)
{
    const std::string original = "# r\xE9glages\nA=1\n";
    m_folder.write(fileName, original);
    ConfigFile config(fileName);
    // Of these letters the second has a single-byte form in Latin-1, but the first and the last
    // have none, so the value as a whole cannot be stored.
    config.Write("A", L"\u0142\u00f3d\u017a");
    PlainLog log;

    EXPECT_FALSE(config.Save());
    EXPECT_EQ(log.text(),
              "Error: can't write file 'quorvane.cfg': the values do not fit its encoding\n");
    // The whole file stays as it was, with the old value of A, instead of being saved in part or
    // in another encoding.
    EXPECT_EQ(m_folder.read(fileName), original);
}

TEST_F(ConfigFileTest, AFileThatCannotBeDecodedIsNeverOverwritten)
{
    // The mark announces UTF-8, but the bytes FF and FE cannot occur in it. The literal is split
    // because an A right after \xBF would be taken as one more hex digit.
    const std::string original = "\xEF\xBB\xBF"
                                 "A=\xFF\xFE\n";
    m_folder.write(fileName, original);
    // Created before the ConfigFile, so that messages from loading are captured along with those
    // from saving.
    PlainLog log;
    ConfigFile config(fileName);
    config.Write("A", "1");

    EXPECT_FALSE(config.Save());
    EXPECT_EQ(log.text(), "Error: Failed to convert file \"quorvane.cfg\" to Unicode.\n"
                          "Error: Changes won't be saved to avoid overwriting the existing file "
                          "\"quorvane.cfg\"\n");
    EXPECT_EQ(m_folder.read(fileName), original);
}

// An empty file saved as Unicode is only its mark: it reads as empty, and the keys written go
// after the mark in the mark's encoding.
TEST_F(ConfigFileTest, AFileOfOnlyAMarkIsAnEmptyFileInThatMarksEncoding)
{
    // The rows below hold references to the converters, so these must live as long as the table.
    const wxMBConvUTF16LE utf16le;
    const wxMBConvUTF16BE utf16be;
    const struct
    {
        std::string mark;
        const wxMBConv& encoding;
    } cases[] = {
        {"\xFF\xFE", utf16le},
        {"\xFE\xFF", utf16be},
        {"\xEF\xBB\xBF", wxConvUTF8},
    };
    // The letter outside ASCII is stored differently in each of the three encodings, so a save in
    // the wrong one shows in the bytes.
    const wxString language = L"Fran\u00e7ais";
    const wxString lines = "LANGUAGE=" + language + "\nCENSORSHIP=ON\n";
    for (const auto& row : cases) {
        m_folder.write(fileName, row.mark);
        PlainLog log;
        ConfigFile config(fileName);
        // The mark must not be taken for text, and the key is missing as in any empty file.
        EXPECT_EQ(config.Read("LANGUAGE", absent), absent);
        config.Write("LANGUAGE", language);
        config.Write("CENSORSHIP", "ON");

        EXPECT_TRUE(config.Save());
        // The length is passed on below because UTF-16 text holds zero bytes: "L" is 4C 00 in
        // little-endian order, and a string built from the pointer alone would stop there.
        const wxScopedCharBuffer encoded = lines.mb_str(row.encoding);
        EXPECT_EQ(m_folder.read(fileName),
                  row.mark + std::string(encoded.data(), encoded.length()));
        EXPECT_EQ(log.text(), "");
    }
}

// The mode given to the file and the exact log text that loading and saving must produce under it.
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
    // The action may run as another user, who has to get into the folder. Since that user may also
    // create files in it, the refusal comes from the file's own permissions.
    fs::permissions(m_folder.path(), fs::perms(0777));

    // Starts as true, so the check below passes only if the action ran and its false result was
    // handed back.
    bool saved = true;
    const wxString log = withoutPrivileges(
        [] {
            // Built inside the action so that loading, too, happens without privileges.
            ConfigFile config(fileName);
            config.Write("LANGUAGE", "GER");
            return config.Save();
        },
        saved);
    EXPECT_FALSE(saved);
    EXPECT_EQ(log, GetParam().log);
    EXPECT_EQ(m_folder.read(fileName), original);
    // No temporary or backup file may stay behind after the refused save.
    EXPECT_EQ(contentOf(m_folder), std::set<std::string>{fileName});
}

// With 0444 the file loads and the refusal comes on saving. With 0222 it could be written but not
// read, so Save must refuse: its old content is unknown and would be lost.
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
