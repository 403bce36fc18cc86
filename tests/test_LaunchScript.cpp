/*
 * Checks how the run-options dialog reads and writes launch.sh in the working directory. Reading
 * takes the first usable line of the script and falls back to a line composed from the controls;
 * loading puts the stored line into the text field and the controls; saving writes the field's
 * text after a shebang line. Each test gets its own folder and dialog, and the parameterized ones
 * first set the controls to a distinctive command line, so that the source of a result can be
 * told. The tables hold the cases for line ends, encodings and short lines, and the single tests
 * cover missing files, permissions and failed writes.
 */
#include "CommandOptions.h"
#include "CommandOptionsControls.h"
#include "FileTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <wx/frame.h>

namespace {

namespace fs = std::filesystem;

const char scriptName[] = "launch.sh";

class LaunchScriptFixture
{
protected:
    LaunchScriptFixture()
        : m_workingDirectory(m_folder.path()), m_parent(new wxFrame(nullptr, wxID_ANY, "parent")),
          m_dialog(new CommandOptions(m_parent)), m_controls(m_dialog)
    {
    }
    // The dialog is a child window of the parent, which destroys it, so it must not be deleted
    // here.
    ~LaunchScriptFixture() { m_parent->Destroy(); }

    // Controls that compose something other than the untouched "quorvane.exe", so that a
    // composed line cannot pass for one read from the script.
    const std::wstring composed = L"quorvane_hvlog.exe -nosound";
    // These setters send no events, so the dialog's handlers don't run and the text field is left
    // as it was.
    void setControlsToComposed()
    {
        m_controls.executable->SetSelection(1);
        m_controls.flag("Disable sound")->SetValue(true);
    }

    // Lists the whole folder, so that a leftover file of whatever name shows up.
    std::vector<std::string> folderContent() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The order counts: the folder must exist before it becomes the working directory, and the
    // parent before the dialog whose controls are looked up last.
    TempFolder m_folder;
    ScopedWorkingDirectory m_workingDirectory;
    wxFrame* m_parent;
    CommandOptions* m_dialog;
    CommandOptionsControls m_controls;
};

struct ReadCase
{
    const char* name;
    std::string script;
    std::optional<std::wstring> commandLine; // none: composed from the controls
};

void PrintTo(const ReadCase& test, std::ostream* out)
{
    *out << test.name;
}

class ReadLaunchScript : public LaunchScriptFixture, public testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadLaunchScript, GivesTheFirstLineThatIsACommandLine)
{
    setControlsToComposed();
    m_folder.write(scriptName, GetParam().script);
    LogCapture log;

    EXPECT_EQ(m_dialog->GetGameCommandLine(), GetParam().commandLine.value_or(composed));
    // A script without a command line falls back silently; only a missing file is logged.
    EXPECT_EQ(log.text(), "");
}

// A command line is the first line with at least two characters that doesn't begin with '#'. In
// "CommentsAndShortLinesAreSkipped" the comment, the empty line, "x" and "#" are passed over and
// "ab" is taken. The accented letter is two bytes but one character, so its line is too short. A
// byte order mark later in the file is an ordinary character, which makes "#x" after it no
// comment. In new rows, mind that a hex escape swallows any hex digits that follow it.
const ReadCase readCases[] = {
    {"AsWritten", "#!/bin/sh\r\nquorvane.exe -nocd", L"quorvane.exe -nocd"},
    {"LfEnds", "#!/bin/sh\nquorvane.exe -nocd\n", L"quorvane.exe -nocd"},
    {"CrLfEnds", "#!/bin/sh\r\nquorvane.exe -nocd\r\n", L"quorvane.exe -nocd"},
    {"CrEnds", "#!/bin/sh\rquorvane.exe -nocd\r", L"quorvane.exe -nocd"},
    {"MixedEnds", "#!/bin/sh\n\r#x\r\n\rquorvane.exe\n", L"quorvane.exe"},
    {"LaterLinesAreNotRead", "#!/bin/sh\r\nquorvane.exe -fps 25\r\nquorvane_hvlog.exe",
     L"quorvane.exe -fps 25"},
    {"WithoutShebangLine", "quorvane.exe", L"quorvane.exe"},
    {"CommentsAndShortLinesAreSkipped", "#!/bin/sh\n# a comment\n\nx\n#\nab\n", L"ab"},
    {"BlanksAreKept", "#!/bin/sh\n  quorvane.exe  -nocd \n", L"  quorvane.exe  -nocd "},
    {"BlankBeforeHashIsNoComment", "#!/bin/sh\n #not a comment\n", L" #not a comment"},
    {"ShebangWithoutLineEnd", "#!/bin/sh", std::nullopt},
    {"EmptyFile", "", std::nullopt},
    {"OnlyCommentsAndShortLines", "#!/bin/sh\r\n#x\r\na\r\n\r\n \r\n", std::nullopt},
    {"CharactersAreCountedNotBytes", "#!/bin/sh\n\xC3\xA9\n", std::nullopt},
    {"Utf8IsDecoded", "#!/bin/sh\n-packetload r\xC3\xA9play.pck", L"-packetload r\u00e9play.pck"},
    {"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF#!/bin/sh\r\nquorvane.exe -nocd",
     L"quorvane.exe -nocd"},
    {"ByteOrderMarkBeforeTheCommandLine", "\xEF\xBB\xBFquorvane.exe", L"quorvane.exe"},
    {"ByteOrderMarkOnlyAtTheVeryStart", "#!/bin/sh\r\n\xEF\xBB\xBF#x", L"\uFEFF#x"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ReadLaunchScript, testing::ValuesIn(readCases),
                         [](const auto& info) { return info.param.name; });

class LaunchScript : public LaunchScriptFixture, public testing::Test
{
};

TEST_F(LaunchScript, MissingFileComposesAndLogsOneError)
{
    setControlsToComposed();
    LogCapture log;

    EXPECT_EQ(m_dialog->GetGameCommandLine(), composed);
    const wxString text = log.text();
    // One line end means exactly one logged message. Below, only the start of the error is
    // compared, since the system's wording after the number may vary.
    EXPECT_EQ(text.Freq('\n'), 1) << text;
    EXPECT_TRUE(text.Contains("'launch.sh'")) << text;
    EXPECT_TRUE(text.Contains("(error 2: ")) << text;
}

// "-Extra" matches no control, so it appears in the field only.
TEST_F(LaunchScript, LoadPutsTheStoredLineIntoTheFieldAndTheControls)
{
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane_hvlog.exe -nocd -fps 30 -Extra");

    m_dialog->LoadOptions();

    EXPECT_EQ(m_controls.commandLine->GetValue(), "quorvane_hvlog.exe -nocd -fps 30 -Extra");
    EXPECT_EQ(m_controls.executable->GetSelection(), 1);
    EXPECT_EQ(m_controls.checkedFlags(), std::vector<wxString>{"Music files instead of CD"});
    EXPECT_TRUE(m_controls.fpsCheck->IsChecked());
    EXPECT_EQ(m_controls.fps->GetValue(), "30");
}

TEST_F(LaunchScript, GameCommandLineFollowsTheFileAndLeavesTheFieldAlone)
{
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane_hvlog.exe -nocd -Extra");
    m_dialog->LoadOptions();

    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -ovim");
    EXPECT_EQ(m_dialog->GetGameCommandLine(), L"quorvane.exe -ovim");

    fs::remove(m_folder.pathOf(scriptName));
    LogCapture log;
    // With the file gone the line is composed from the controls, which still hold the first
    // script's options. "-Extra" is missing because only the field has it, so the fallback does
    // not read the field.
    EXPECT_EQ(m_dialog->GetGameCommandLine(), L"quorvane_hvlog.exe -nocd");
    EXPECT_TRUE(log.text().Contains("'launch.sh'"));
    EXPECT_EQ(m_controls.commandLine->GetValue(), "quorvane_hvlog.exe -nocd -Extra");
    EXPECT_FALSE(m_folder.exists(scriptName)) << "reading writes nothing";
}

struct WriteCase
{
    const char* name;
    std::wstring field;
    std::string bytes;
    std::optional<std::wstring> readBack; // none: composed from the controls
};

void PrintTo(const WriteCase& test, std::ostream* out)
{
    *out << test.name;
}

class WriteLaunchScript : public LaunchScriptFixture, public testing::TestWithParam<WriteCase>
{
};

TEST_P(WriteLaunchScript, WritesShebangCrLfAndTheFieldsText)
{
    // The controls disagree with the field on purpose: the bytes written must come from the field.
    setControlsToComposed();
    // ChangeValue sends no text event, so the controls are not updated from the new text.
    m_controls.commandLine->ChangeValue(GetParam().field);
    LogCapture log;

    m_dialog->SaveOptions();

    EXPECT_EQ(m_folder.read(scriptName), GetParam().bytes);
    EXPECT_EQ(folderContent(), std::vector<std::string>{scriptName}) << "no temporary file left";
    EXPECT_EQ(m_dialog->GetGameCommandLine(), GetParam().readBack.value_or(composed));
    EXPECT_EQ(log.text(), "");
}

// No line end follows the command line. An empty field still writes the shebang line, but a field
// of fewer than two characters is too short to be read back, so the controls are used.
const WriteCase writeCases[] = {
    {"CommandLine", L"quorvane.exe -nocd", "#!/bin/sh\r\nquorvane.exe -nocd",
     L"quorvane.exe -nocd"},
    {"BlanksKept", L" quorvane.exe  -nocd ", "#!/bin/sh\r\n quorvane.exe  -nocd ",
     L" quorvane.exe  -nocd "},
    {"EmptyField", L"", "#!/bin/sh\r\n", std::nullopt},
    {"SingleCharacter", L"x", "#!/bin/sh\r\nx", std::nullopt},
    {"Utf8", L"quorvane.exe -packetload r\u00e9play.pck",
     "#!/bin/sh\r\nquorvane.exe -packetload r\xC3\xA9play.pck",
     L"quorvane.exe -packetload r\u00e9play.pck"},
};

INSTANTIATE_TEST_SUITE_P(Fields, WriteLaunchScript, testing::ValuesIn(writeCases),
                         [](const auto& info) { return info.param.name; });

// A line from an editor that wrote another encoding is the command line like any other: its
// bytes come back unchanged, while the valid UTF-8 in it is read as text.
TEST_F(LaunchScript, ALineThatIsNotUtf8KeepsItsBytes)
{
    const struct
    {
        std::string line;
        std::wstring textInIt;
    } cases[] = {
        {"quorvane.exe -packetload r\xE9play.pck", L"quorvane.exe -packetload r"},
        {"quorvane.exe -vidriver \xFF\xFE -nocd", L" -nocd"},
        {"quorvane.exe -packetsave \xC3\xA9t\xE9.pck", L"-packetsave \u00e9t"},
    };
    // This conversion maps each invalid byte to a private-use character and back again, so
    // encoding the string restores the original bytes. A strict one could not represent the lone
    // \xE9.
    const wxMBConvUTF8 bytesKept(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    for (const auto& row : cases) {
        const std::string script = "#!/bin/sh\r\n" + row.line;
        m_folder.write(scriptName, script);

        const wxString commandLine = m_dialog->GetGameCommandLine();
        EXPECT_EQ(std::string(commandLine.mb_str(bytesKept)), row.line);
        EXPECT_TRUE(commandLine.Contains(row.textInIt)) << row.line;

        // The full round trip through the field must reproduce the script byte for byte.
        m_dialog->LoadOptions();
        EXPECT_EQ(m_controls.commandLine->GetValue(), commandLine) << row.line;
        m_dialog->SaveOptions();
        EXPECT_EQ(m_folder.read(scriptName), script);
    }
}

// The old script is longer than the new one, so a write that left its tail behind would be
// noticed.
TEST_F(LaunchScript, WriteReplacesTheWholeScriptAndKeepsItsPermissions)
{
    m_folder.write(scriptName,
                   "#!/bin/sh\r\nquorvane_hvlog.exe -nocd -nosound -fps 30\r\n# end\r\n");
    fs::permissions(m_folder.pathOf(scriptName), fs::perms(0750));
    m_controls.commandLine->ChangeValue("quorvane.exe");

    m_dialog->SaveOptions();

    EXPECT_EQ(m_folder.read(scriptName), "#!/bin/sh\r\nquorvane.exe");
    EXPECT_EQ(fs::status(m_folder.pathOf(scriptName)).permissions(), fs::perms(0750));
}

TEST_F(LaunchScript, FailedWriteKeepsThePreviousScriptAndLogsTheError)
{
    const std::string previous = "#!/bin/sh\r\nquorvane.exe -nocd -fps 30";
    m_folder.write(scriptName, previous);
    m_controls.commandLine->ChangeValue("quorvane_hvlog.exe");
    PlainLog log;
    {
        FileSizeLimit full(0);
        m_dialog->SaveOptions();
    }
    EXPECT_EQ(m_folder.read(scriptName), previous);
    // The failed attempt must leave no partial file beside the script.
    EXPECT_EQ(folderContent(), std::vector<std::string>{scriptName});
    EXPECT_EQ(log.text(), "Error: can't write file 'launch.sh' (error 27: File too large)\n");
}

} // namespace
