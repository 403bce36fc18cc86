/*
 * Runs the settings dialog against a quorvane.cfg in a temporary working folder and checks the
 * controls it shows, its return codes, its log messages and the exact file contents it leaves.
 * Showing the dialog loads the controls, and answering Yes after Save stores them, so the tests
 * write the file first and show the dialog afterwards. A probe finds controls by label, and
 * showModal runs clicks and edits while the dialog is modal. Two State maps, one for the defaults
 * and one for a complete file, serve as shared expectations on which single cases lay their
 * differences.
 */
#include "FileTestSupport.h"
#include "GameSettings.h"
#include "SettingsDialogProbe.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/utils.h>

namespace {

using State = std::map<std::string, std::string>;

// These are the control values expected when the file is absent or sets nothing usable. The
// in-game entry names only 1024x768x32 although a default save writes INGAME_RES=640x480x32
// 1024x768x32, because the value equal to the failure resolution is not shown as an in-game
// choice.
const State defaultState = {
    {"language", "English"},
    {"screenshots", "Windows bitmap (BMP)"},
    {"screen control", "Full screen"},
    {"menu", "640x480x32"},
    {"movies", "640x480x32"},
    {"failure", "640x480x32"},
    {"in-game", "1024x768x32"},
    {"sensitivity", "100"},
    {"censorship", "off"},
    {"resize movies", "off"},
    {"atmospheric sounds", "off"},
    {"frequency", "Low"},
    {"volume", "Low"},
};

// Every test works in a game folder of its own, with a main window as the dialog's parent.
class GameSettingsTest : public testing::Test
{
protected:
    // Must be declared before m_workingDirectory, whose initializer calls path(). Members are
    // destroyed in reverse order, so the folder also outlives the object that works in it.
    TempFolder m_folder;
    ScopedWorkingDirectory m_workingDirectory{m_folder.path()};
    // With these numbers the frame's centre lies at (100 + 480/2, 80 + 360/2) = (340, 260). The
    // centring test reads the frame's real rectangle instead, since a window manager may place it
    // elsewhere.
    wxFrame* m_parent =
        new wxFrame(nullptr, wxID_ANY, "Quorvane Launcher", wxPoint(100, 80), wxSize(480, 360));
};

// The logged texts, one a line, without their time stamps.
std::string logLines(const LogCapture& log)
{
    // Each non-empty line loses everything up to its first space, so the time stamp must contain
    // no space itself. The '\0' passed to wxSplit switches off its escape character; otherwise a
    // backslash in a message could hide a separator. Skipping empty lines drops the piece after
    // the final newline, so an empty log gives an empty string.
    std::string lines;
    for (const wxString& line : wxSplit(log.text(), '\n', '\0'))
        if (!line.empty())
            lines += line.AfterFirst(' ').utf8_string() + "\n";
    return lines;
}

} // namespace

// Construction alone neither loads values nor creates the file. The boxes already have their lists
// to choose from, but their values stay empty until the dialog is shown.
TEST_F(GameSettingsTest, BeforeAnyShowTheResolutionBoxesAreEmptyAndNothingIsChecked)
{
    GameSettings dialog(m_parent);
    SettingsDialogProbe probe(dialog);
    for (const char* box : {"Menu resolution", "Movies resolution", "Failure resolution"}) {
        ASSERT_NE(probe.combo(box), nullptr) << box;
        EXPECT_EQ(probe.combo(box)->GetValue(), "") << box;
        EXPECT_EQ(probe.combo(box)->GetCount(), 5u) << box;
    }
    EXPECT_EQ(probe.combo("Movies resolution")->GetString(0), "320x200x32");
    // The count takes in the custom entries, which ingameEntries() marks with "cust:"; the last
    // one is such an entry.
    EXPECT_EQ(probe.ingameEntries().size(), 15u);
    EXPECT_EQ(probe.ingameEntries().back(), "cust:1920x1200x32");
    EXPECT_TRUE(probe.checkedIngame().empty());
    EXPECT_FALSE(m_folder.exists("quorvane.cfg"));
}

// The order of the captions matters as well as their text: other tests select languages by index,
// 1 being stored as FRE and 9 as CZE.
TEST_F(GameSettingsTest, LanguagesAreCaptionedInTheirOwnScripts)
{
    GameSettings dialog(m_parent);
    wxRadioBox* languages = SettingsDialogProbe(dialog).radioBox("Language");
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(languages->GetCount(), 15u);
    // The literal is split because a hex escape takes in all the hex digits that follow. Without
    // the break, the "a" of "ais" would become part of \xA7; the "e" of "esky" below has the same
    // problem.
    EXPECT_EQ(languages->GetString(1).utf8_string(), "Fran\xC3\xA7"
                                                     "ais");
    EXPECT_EQ(languages->GetString(9).utf8_string(), "\xC4\x8C"
                                                     "esky");
    EXPECT_EQ(languages->GetString(12).utf8_string(),
              "\xE4\xB8\xAD\xE6\x96\x87\xEF\xBC\x88\xE7\xAE\x80\xE4\xBD\x93\xEF\xBC\x89");
    EXPECT_EQ(languages->GetString(13).utf8_string(),
              "\xE4\xB8\xAD\xE6\x96\x87\xEF\xBC\x88\xE7\xB9\x81\xE9\xAB\x94\xEF\xBC\x89");
}

TEST_F(GameSettingsTest, OnATallDisplayTheDialogIsFittedAndCentredOnItsParent)
{
    GameSettings dialog(m_parent);
    EXPECT_EQ(dialog.GetSize(), dialog.GetBestSize());
    const wxPoint dialogCentre = dialog.GetRect().GetPosition() + dialog.GetSize() / 2;
    const wxPoint parentCentre = m_parent->GetRect().GetPosition() + m_parent->GetSize() / 2;
    // Halving an odd width rounds, so the two centres may differ by a pixel even when the dialog
    // is placed correctly.
    EXPECT_LE(std::abs(dialogCentre.x - parentCentre.x), 1);
    // Vertically the framework allows for a title bar that it can only estimate.
    EXPECT_LE(std::abs(dialogCentre.y - parentCentre.y), 32);
}

TEST_F(GameSettingsTest, OnlyTheGroupAndTheResolutionBoxesCarryTheirTips)
{
    GameSettings dialog(m_parent);
    SettingsDialogProbe probe(dialog);
    // Changing the screen mode first shows that the tips are present after the mode switch too,
    // not just on a freshly built dialog.
    probe.chooseScreenMode("Windowed mode");
    EXPECT_TRUE(probe.ingameGroup()->GetToolTipText().StartsWith("Select up to four resolutions."));
    // The group's inner panel must carry the same text as the group. The check boxes inside must
    // have no tip object at all, which is why the loop compares the pointer with null rather than
    // looking for an empty text.
    EXPECT_EQ(probe.ingameGroup()->m_panel->GetToolTipText(),
              probe.ingameGroup()->GetToolTipText());
    for (wxCheckBox* entry : descendants<wxCheckBox>(probe.ingameGroup()))
        EXPECT_EQ(entry->GetToolTip(), nullptr) << entry->GetLabel();
    for (const char* label : {"Menu resolution", "Movies resolution", "Failure resolution"}) {
        wxStaticBox* box = labelled<wxStaticBox>(&dialog, label);
        EXPECT_FALSE(box->GetToolTipText().empty()) << label;
        EXPECT_EQ(probe.combo(label)->GetToolTipText(), box->GetToolTipText()) << label;
    }
}

// Reading the file when the dialog is shown.

struct ReadCase
{
    const char* name;
    const char* file; // null: there is no file
    State changes;    // the controls that differ from the defaults
};

// GoogleTest finds this overload by the type's namespace and uses it to describe a failing
// parameter. Without it, the raw bytes of the struct would be printed.
void PrintTo(const ReadCase& readCase, std::ostream* out)
{
    *out << readCase.name;
}

class ReadConfigTest : public GameSettingsTest, public testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadConfigTest, ShowingTheDialogSetsTheControlsFromTheFile)
{
    if (GetParam().file)
        m_folder.write("quorvane.cfg", GetParam().file);
    // This is a copy of the defaults, so a case lists just what differs. A misspelt control name
    // would add a new key to the map and make the comparison fail rather than pass unnoticed.
    State expected = defaultState;
    for (const auto& [control, value] : GetParam().changes)
        expected[control] = value;

    // The file has to be in place by now, because Show() reads it. Show() is used without a modal
    // loop, as these cases need no clicks or answers.
    GameSettings dialog(m_parent);
    dialog.Show();
    EXPECT_EQ(SettingsDialogProbe(dialog).state(), expected);
    dialog.Hide();
}

// FRONTEND_RES holds failure, movies and menu resolution in that order. In-game values equal to
// the failure resolution, ignoring case, are left out: with failure 1366x768x32, "1366X768X32
// 1920X1080x32" leaves 1920x1080x32. A lower-case w marks a windowed value: in FourFrontendTokens
// the fourth value fills no box, yet its w turns the mode to "Mixed modes". The sixth in-game
// value is dropped before that count, so its w leaves "Full screen". Unknown words fall back to
// the defaults, while an empty FRONTEND_RES empties the three boxes.
const ReadCase readCases[] = {
    {"NoFile", nullptr, {}},
    {"NoKnownKey", "# the game's settings\nWINDOW_X=20\n", {}},
    {"ValuesInLowerCase",
     "LANGUAGE=fre\nSCREENSHOT=hsi\nCENSORSHIP=on\nRESIZE_MOVIES=On\nATMOSPHERIC_SOUNDS=oN\n"
     "ATMOS_FREQUENCY=medium\nATMOS_VOLUME=high\nPOINTER_SENSITIVITY=-250\n"
     "FRONTEND_RES=1366x768x32\t 640x480x32   1440x900x32\nINGAME_RES=1366X768X32 1920X1080x32\n",
     {{"language", "Français"},
      {"screenshots", "HSI 'mhwanh' (RAW)"},
      {"censorship", "on"},
      {"resize movies", "on"},
      {"atmospheric sounds", "on"},
      {"frequency", "Medium"},
      {"volume", "High"},
      {"sensitivity", "-250"},
      {"failure", "1366x768x32"},
      {"movies", "640x480x32"},
      {"menu", "1440x900x32"},
      {"in-game", "1920x1080x32"}}},
    {"KeysInOtherCasesAndAfterASectionBackToTheRoot",
     "language=fre\n[VIDEO]\nSCREENSHOT=hsi\n[]\nCensorship=ON\nAtmos_Volume=high\n",
     {{"language", "Français"}, {"censorship", "on"}, {"volume", "High"}}},
    {"UnknownValues",
     "LANGUAGE=KLINGON\nSCREENSHOT=PNG\nCENSORSHIP=YES\nRESIZE_MOVIES=1\nATMOSPHERIC_SOUNDS=TRUE\n"
     "ATMOS_FREQUENCY=LOUD\nATMOS_VOLUME=\n",
     {}},
    {"SixInGameValuesKeepFiveAndCountFive",
     "FRONTEND_RES=1366x768x32 640x480x32 1920x1080x32\n"
     "INGAME_RES=640x400x32 640x480x32 1024x768x32 1280x800x32 1440x900x32 1600x900w32\n",
     {{"failure", "1366x768x32"},
      {"menu", "1920x1080x32"},
      {"in-game", "640x400x32 640x480x32 1024x768x32 1280x800x32 1440x900x32"}}},
    {"FourFrontendTokensAreAllCounted",
     "FRONTEND_RES=1366x768x32 1440x900x32 1536x864x32 800x600w32\n"
     "INGAME_RES=1366x768x32 1920x1080x32\n",
     {{"failure", "1366x768x32"},
      {"movies", "1440x900x32"},
      {"menu", "1536x864x32"},
      {"in-game", "1920x1080x32"},
      {"screen control", "Mixed modes"}}},
    {"EmptyFrontendRes",
     "FRONTEND_RES=\n",
     {{"failure", ""}, {"movies", ""}, {"menu", ""}, {"in-game", "640x480x32 1024x768x32"}}},
    {"UpperCaseWIsFullScreen",
     "FRONTEND_RES=640x480W32 1366x768W32 640x480W32\nINGAME_RES=640x480W32 1024x768W32\n",
     {{"movies", "1366x768x32"}, {"in-game", "1024x768W32"}}},
    {"NonNumericSensitivity", "POINTER_SENSITIVITY=fast\n", {}},
    {"ValueWithBackslashes",
     "FRONTEND_RES=640x480x32 640x480x32 C:\\Games\\1920x1080x32\n"
     "INGAME_RES=640x480x32 \\\\server\\1600x900x32\n",
     {{"menu", "C:\\Games\\1920x1080x32"}, {"in-game", "\\\\server\\1600x900x32"}}},
};

INSTANTIATE_TEST_SUITE_P(Files, ReadConfigTest, testing::ValuesIn(readCases),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             // The case name becomes part of the test name, so it must be unique
                             // in the table and consist of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Closing the dialog, and what reaches the file.

TEST_F(GameSettingsTest, SaveAnsweredYesStoresAndEndsWithOne)
{
    LogCapture log;
    GameSettings dialog(m_parent);
    const int code = showModal(dialog, [&] {
        // The answer has to be set up before the click, because the question appears while the
        // click is being handled.
        MessageBoxAnswers answers({wxYES});
        click(SettingsDialogProbe(dialog).save());
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(logLines(log), "Configuration saved.\n");
    // The dialog is still in scope here, so the file must have been written before its destructor
    // runs.
    EXPECT_TRUE(m_folder.exists("quorvane.cfg")) << "written when the answer is given";
}

TEST_F(GameSettingsTest, SaveAnsweredNoDiscardsAndEndsWithOne)
{
    LogCapture log;
    GameSettings dialog(m_parent);
    const int code = showModal(dialog, [&] {
        MessageBoxAnswers answers({wxNO});
        click(SettingsDialogProbe(dialog).save());
    });
    // No ends the dialog with the same code as Yes. A caller can tell from the code that Save
    // closed the dialog, but not whether anything was stored.
    EXPECT_EQ(code, 1);
    // The text is compared exactly, so this spelling is what the dialog must log.
    EXPECT_EQ(logLines(log), "Changed discarded.\n");
}

TEST_F(GameSettingsTest, SaveAnsweredCancelKeepsTheDialogOpenWithItsValues)
{
    LogCapture log;
    GameSettings dialog(m_parent);
    SettingsDialogProbe probe(dialog);
    const int code = showModal(dialog, [&] {
        // The edit comes before the cancelled save, so that the check after it can tell a kept
        // value from one reloaded from the file.
        probe.checkBox("Enable")->SetValue(true);
        {
            // The inner block ends the prepared answers before Cancel is clicked, since Cancel
            // asks no question.
            MessageBoxAnswers answers({wxCANCEL});
            click(probe.save());
        }
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_TRUE(probe.checkBox("Enable")->GetValue());
        click(probe.cancel());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(logLines(log), "");
}

TEST_F(GameSettingsTest, CancelEndsWithZeroWithoutAQuestion)
{
    LogCapture log;
    GameSettings dialog(m_parent);
    const int code = showModal(dialog, [&] { click(SettingsDialogProbe(dialog).cancel()); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(logLines(log), "");
}

namespace {

// Shows the dialog on the folder's file, makes the edits, answers Yes to "&Save" and lets the
// dialog go, which writes the file.
void saveWithYes(wxWindow* parent, const std::function<void(SettingsDialogProbe&)>& edits = {})
{
    GameSettings dialog(parent);
    SettingsDialogProbe probe(dialog);
    showModal(dialog, [&] {
        // An empty function means that no edits are wanted; calling it would throw
        // std::bad_function_call. The edits run inside the modal loop, after showing has loaded
        // the controls, so loading cannot overwrite them.
        if (edits)
            edits(probe);
        MessageBoxAnswers answers({wxYES});
        click(probe.save());
    });
}

} // namespace

// Known keys are rewritten where they stand and missing ones are added after the last entry of the
// root part, ahead of the blank line and [Multiplayer]; added at the very end they would belong to
// that section. Values the dialog does not know are replaced by the default it showed, so png
// becomes BMP and yes becomes OFF.
TEST_F(GameSettingsTest, YesKeepsEveryOtherLineAndAddsTheMissingKeysInOrder)
{
    m_folder.write("quorvane.cfg", "# Quorvane settings\n"
                                   "INSTALL_TYPE=MAX\n"
                                   "LANGUAGE=ger\n"
                                   "WINDOW_X = 20\n"
                                   "SCREENSHOT=png\n"
                                   "CENSORSHIP=yes\n"
                                   "\n"
                                   "[Multiplayer]\n"
                                   "PORT=7777\n");
    saveWithYes(m_parent);
    EXPECT_EQ(m_folder.read("quorvane.cfg"), "# Quorvane settings\n"
                                             "INSTALL_TYPE=MAX\n"
                                             "LANGUAGE=GER\n"
                                             "WINDOW_X = 20\n"
                                             "SCREENSHOT=BMP\n"
                                             "CENSORSHIP=OFF\n"
                                             "INSTALL_PATH=./\n"
                                             "FRONTEND_RES=640x480x32 640x480x32 640x480x32\n"
                                             "INGAME_RES=640x480x32 1024x768x32\n"
                                             "POINTER_SENSITIVITY=100\n"
                                             "RESIZE_MOVIES=OFF\n"
                                             "ATMOSPHERIC_SOUNDS=OFF\n"
                                             "ATMOS_FREQUENCY=LOW\n"
                                             "ATMOS_VOLUME=LOW\n"
                                             "\n"
                                             "[Multiplayer]\n"
                                             "PORT=7777\n");
}

TEST_F(GameSettingsTest, YesWritesTheEditedValuesInTheirFileForms)
{
    m_folder.write("quorvane.cfg", "FRONTEND_RES=1366x768x32 640x480x32 1440x900x32\n"
                                   "INGAME_RES=1366x768x32 1920x1080x32\n");
    saveWithYes(m_parent, [](SettingsDialogProbe& probe) {
        // Selections are indices into the radio boxes and are saved as the matching file words:
        // language 9 as CZE, screenshots 1 as HSI, frequency 2 as HIGH and volume 1 as MEDIUM.
        probe.radioBox("Language")->SetSelection(9);
        probe.radioBox("Screenshots")->SetSelection(1);
        probe.radioBox("Frequency")->SetSelection(2);
        probe.radioBox("Volume")->SetSelection(1);
        probe.checkBox("Censorship (limit amount of blood and flesh)")->SetValue(true);
        probe.checkBox("Enable")->SetValue(true);
        probe.sensitivity()->SetValue("1500");
        // The menu resolution is the third value of FRONTEND_RES, so this edit changes 1440x900x32
        // there and leaves the first two alone.
        probe.combo("Menu resolution")->SetValue("1920x1080x32");
        const wxString ingame[] = {"3440x1440x32", "640x400x32", "800x600x16"};
        // The new set replaces the old one, so 1920x1080x32 disappears from INGAME_RES. The
        // failure resolution 1366x768x32 is still written first although it is not passed here,
        // and 640x400x32 comes before 3440x1440x32 despite the order of the array.
        probe.ingameGroup()->SetChecked(4, ingame, 3);
    });
    EXPECT_EQ(m_folder.read("quorvane.cfg"),
              "FRONTEND_RES=1366x768x32 640x480x32 1920x1080x32\n"
              "INGAME_RES=1366x768x32 640x400x32 3440x1440x32 800x600x16\n"
              "INSTALL_PATH=./\n"
              "LANGUAGE=CZE\n"
              "SCREENSHOT=HSI\n"
              "POINTER_SENSITIVITY=1500\n"
              "CENSORSHIP=ON\n"
              "RESIZE_MOVIES=OFF\n"
              "ATMOSPHERIC_SOUNDS=ON\n"
              "ATMOS_FREQUENCY=HIGH\n"
              "ATMOS_VOLUME=MEDIUM\n");
}

// The game reads its file as plain text: a backslash is a backslash and a '$' a '$', in and out.
TEST_F(GameSettingsTest, InstallPathIsWrittenBackAsItStands)
{
    // The variable must really exist for the test to mean something: if values were expanded,
    // ${QUORVANE_TEST_DRIVE}\Games would come back as D:\Games. It stays set for the rest of the
    // process.
    wxSetEnv("QUORVANE_TEST_DRIVE", "D:");
    for (const char* line :
         {"INSTALL_PATH=C:\\Games\\Quorvane", "INSTALL_PATH=${QUORVANE_TEST_DRIVE}\\Games",
          "INSTALL_PATH=$HOME/games", "INSTALL_PATH=\\$HOME\\games", "INSTALL_PATH=%APPDATA%"}) {
        m_folder.write("quorvane.cfg", std::string(line) + "\n");
        saveWithYes(m_parent);
        const std::string file = m_folder.read("quorvane.cfg");
        // Only the first line is compared, because the save adds the other missing keys below it.
        EXPECT_EQ(file.substr(0, file.find('\n')), line);
    }
}

struct UntouchedCase
{
    const char* name;
    // Receives a dialog that has not been shown yet and decides whether and how to show it.
    std::function<void(GameSettings&)> use;
};

void PrintTo(const UntouchedCase& untouchedCase, std::ostream* out)
{
    *out << untouchedCase.name;
}

class UntouchedFileTest : public GameSettingsTest, public testing::WithParamInterface<UntouchedCase>
{
};

TEST_P(UntouchedFileTest, TheFileStaysAsItWas)
{
    // Any rewrite would at least put the language into upper case.
    const std::string original = "# mine\nLANGUAGE=fre\nKEYBOARD=102\n";
    m_folder.write("quorvane.cfg", original);
    {
        // The block destroys the dialog before the file is read, so a write made by the destructor
        // would be caught too.
        GameSettings dialog(m_parent);
        GetParam().use(dialog);
    }
    EXPECT_EQ(m_folder.read("quorvane.cfg"), original);
}

// These are the ways to leave the dialog without answering Yes. NeverShown covers building and
// destroying it without any load, where a save would store empty boxes.
const UntouchedCase untouchedCases[] = {
    {"NeverShown", [](GameSettings&) {}},
    {"SaveAnsweredNo",
     [](GameSettings& dialog) {
         showModal(dialog, [&] {
             MessageBoxAnswers answers({wxNO});
             click(SettingsDialogProbe(dialog).save());
         });
     }},
    {"SaveAnsweredCancelThenCancel",
     [](GameSettings& dialog) {
         showModal(dialog, [&] {
             {
                 MessageBoxAnswers answers({wxCANCEL});
                 click(SettingsDialogProbe(dialog).save());
             }
             click(SettingsDialogProbe(dialog).cancel());
         });
     }},
    {"Cancel",
     [](GameSettings& dialog) {
         showModal(dialog, [&] { click(SettingsDialogProbe(dialog).cancel()); });
     }},
};

INSTANTIATE_TEST_SUITE_P(Ways, UntouchedFileTest, testing::ValuesIn(untouchedCases),
                         [](const testing::TestParamInfo<UntouchedCase>& info) {
                             return std::string(info.param.name);
                         });

// What the user wrote comes back as it was, but for the values the dialog changes.

namespace {

using Lines = std::vector<std::string>;

// The lines (UTF-8 here) as a file in the given form.
struct FileForm
{
    const char* lineEnd;
    bool endsWithLineEnd;
    // This is a reference, so the converter must outlive the form. The ones used here are
    // namespace-scope constants or belong to wxWidgets, and copying a form still refers to the
    // same converter.
    const wxMBConv& encoding;
    // Raw bytes put in front of the encoded text; they do not go through the converter.
    std::string mark;
};

const wxMBConvUTF16LE utf16le;
const wxMBConvUTF16BE utf16be;
const wxCSConv latin1(wxFONTENCODING_ISO8859_1);

const FileForm lfUtf8{"\n", true, wxConvUTF8, ""};

// Joins the lines with the form's line end and adds one after the last line only if the form asks
// for it: {"a", "b"} with "\r\n" and no final line end gives "a\r\nb". The characters must exist
// in the target encoding, which limits lines used with the SingleBytes case to Latin-1.
std::string fileOf(const Lines& lines, const FileForm& form)
{
    wxString text;
    for (size_t i = 0; i < lines.size(); ++i)
        text << wxString::FromUTF8(lines[i])
             << (i + 1 < lines.size() || form.endsWithLineEnd ? form.lineEnd : "");
    const wxScopedCharBuffer bytes = text.mb_str(form.encoding);
    // The length is passed explicitly because UTF-16 text contains zero bytes, and a string built
    // from the pointer alone would stop at the first of them.
    return form.mark + std::string(bytes.data(), bytes.length());
}

// Every key in its file form already, and lines of every other kind.
const Lines completeFile = {
    "# R\xC3\xA9glages de Quorvane",
    "INSTALL_PATH=$HOME/jeux\\$1",
    "INSTALL_TYPE=MAX",
    "LANGUAGE = FRE",
    "SCREENSHOT=HSI",
    "FRONTEND_RES=1366x768x32 640x480x32 1440x900x32",
    "INGAME_RES=1366x768x32 1920x1080x32 800x600x16",
    "POINTER_SENSITIVITY=150",
    "CENSORSHIP=ON",
    "RESIZE_MOVIES=OFF",
    "ATMOSPHERIC_SOUNDS=ON",
    "ATMOS_FREQUENCY=MEDIUM",
    "ATMOS_VOLUME=HIGH",
    "=an entry without a name",
    "",
    "[Multiplayer]",
    "PORT=7777",
};

// The controls expected for completeFile. INGAME_RES there has three values, but 1366x768x32 is
// also the failure resolution, so only the other two appear as in-game choices.
const State completeFileState = {
    {"language", "Fran\xC3\xA7"
                 "ais"},
    {"screenshots", "HSI 'mhwanh' (RAW)"},
    {"screen control", "Full screen"},
    {"menu", "1440x900x32"},
    {"movies", "640x480x32"},
    {"failure", "1366x768x32"},
    {"in-game", "1920x1080x32 800x600x16"},
    {"sensitivity", "150"},
    {"censorship", "on"},
    {"resize movies", "off"},
    {"atmospheric sounds", "on"},
    {"frequency", "Medium"},
    {"volume", "High"},
};

struct FormCase
{
    const char* name;
    FileForm form;
};

void PrintTo(const FormCase& formCase, std::ostream* out)
{
    *out << formCase.name;
}

// The cases vary line end, final line end, encoding and leading mark. Both tests of the suite
// build the input and the expected output with the same form, so a save that normalised any of
// these would fail.
const FormCase formCases[] = {
    {"LfLines", lfUtf8},
    {"CrLfLines", {"\r\n", true, wxConvUTF8, ""}},
    {"CrLines", {"\r", true, wxConvUTF8, ""}},
    {"NoLineEndAtTheEnd", {"\r\n", false, wxConvUTF8, ""}},
    {"Utf8WithMark", {"\r\n", true, wxConvUTF8, "\xEF\xBB\xBF"}},
    {"Utf16LittleEndianWithMark", {"\r\n", true, utf16le, "\xFF\xFE"}},
    {"Utf16BigEndianWithMark", {"\n", true, utf16be, "\xFE\xFF"}},
    {"SingleBytes", {"\r\n", true, latin1, ""}},
};

class FileFormTest : public GameSettingsTest, public testing::WithParamInterface<FormCase>
{
};

} // namespace

// Since the values are already in file form, saving must not tidy anything: the blanks in
// "LANGUAGE = FRE", the nameless entry and the accented comment all have to survive.
TEST_P(FileFormTest, YesWithoutEditsWritesTheFileBackByteForByte)
{
    const std::string original = fileOf(completeFile, GetParam().form);
    m_folder.write("quorvane.cfg", original);
    LogCapture log;

    GameSettings dialog(m_parent);
    SettingsDialogProbe probe(dialog);
    showModal(dialog, [&] {
        // The state is checked inside the modal loop, once the file has been loaded. It shows that
        // the text was decoded properly, which an unchanged file alone would not prove.
        EXPECT_EQ(probe.state(), completeFileState);
        MessageBoxAnswers answers({wxYES});
        click(probe.save());
    });

    // Comparing to a bool keeps the file's bytes, which may be UTF-16, out of the failure message.
    EXPECT_TRUE(m_folder.read("quorvane.cfg") == original);
    EXPECT_EQ(logLines(log), "Configuration saved.\n");
}

// The second LANGUAGE sits in a section and must stay "ger", while the root one becomes FRE. New
// keys go in before [Later], so even with no line end at the end of the file the last line remains
// the last and gains none.
TEST_P(FileFormTest, YesWritesTheChangedAndTheAddedLinesInTheFilesForm)
{
    m_folder.write("quorvane.cfg",
                   fileOf({"# mine", "LANGUAGE=fre", "[Later]", "LANGUAGE=ger"}, GetParam().form));

    saveWithYes(m_parent,
                [](SettingsDialogProbe& probe) { probe.radioBox("Screenshots")->SetSelection(1); });

    const Lines expected = {"# mine",
                            "LANGUAGE=FRE",
                            "INSTALL_PATH=./",
                            "SCREENSHOT=HSI",
                            "FRONTEND_RES=640x480x32 640x480x32 640x480x32",
                            "INGAME_RES=640x480x32 1024x768x32",
                            "POINTER_SENSITIVITY=100",
                            "CENSORSHIP=OFF",
                            "RESIZE_MOVIES=OFF",
                            "ATMOSPHERIC_SOUNDS=OFF",
                            "ATMOS_FREQUENCY=LOW",
                            "ATMOS_VOLUME=LOW",
                            "[Later]",
                            "LANGUAGE=ger"};
    EXPECT_TRUE(m_folder.read("quorvane.cfg") == fileOf(expected, GetParam().form));
}

INSTANTIATE_TEST_SUITE_P(Forms, FileFormTest, testing::ValuesIn(formCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameSettingsTest, ANewFileHasLfLinesInUtf8WithoutMark)
{
    saveWithYes(m_parent,
                [](SettingsDialogProbe& probe) { probe.radioBox("Language")->SetSelection(1); });
    const std::string file = m_folder.read("quorvane.cfg");
    // The first 25 characters are the 16 of "INSTALL_PATH=./" with its line feed and the 9 of
    // "LANGUAGE=". A leading mark or a carriage return would shift or break this match; the last
    // 17 characters are checked in the same way.
    EXPECT_EQ(file.substr(0, 25), "INSTALL_PATH=./\nLANGUAGE=");
    EXPECT_EQ(file.substr(file.size() - 17), "ATMOS_VOLUME=LOW\n");
}

// Blanks and tabs around a value are ignored on reading, and a line that is rewritten loses them,
// also around the equals sign: "CENSORSHIP = ON " becomes "CENSORSHIP=ON" though the word is the
// same. INSTALL_PATH has no control and keeps its line, trailing blanks included.
TEST_F(GameSettingsTest, BlanksAroundAValueAreNoPartOfIt)
{
    m_folder.write("quorvane.cfg", "LANGUAGE = fre  \n"
                                   "SCREENSHOT=hsi\t\n"
                                   "CENSORSHIP = ON \n"
                                   "RESIZE_MOVIES=\ton\n"
                                   "ATMOSPHERIC_SOUNDS=on \t\n"
                                   "ATMOS_FREQUENCY= medium \n"
                                   "ATMOS_VOLUME=High\t\t\n"
                                   "POINTER_SENSITIVITY = 150 \n"
                                   "FRONTEND_RES= 1366x768x32 640x480x32 1440x900x32 \n"
                                   "INGAME_RES=\t1366x768x32 1920x1080x32 \t\n"
                                   "INSTALL_PATH = C:\\Games  \n");
    // The file sets the same values as completeFile except for two: it has no 800x600x16 in-game
    // value and it turns movie resizing on.
    State expected = completeFileState;
    expected["in-game"] = "1920x1080x32";
    expected["resize movies"] = "on";
    LogCapture log;

    GameSettings dialog(m_parent);
    SettingsDialogProbe probe(dialog);
    showModal(dialog, [&] {
        EXPECT_EQ(probe.state(), expected);
        MessageBoxAnswers answers({wxYES});
        click(probe.save());
    });

    EXPECT_EQ(m_folder.read("quorvane.cfg"), "LANGUAGE=FRE\n"
                                             "SCREENSHOT=HSI\n"
                                             "CENSORSHIP=ON\n"
                                             "RESIZE_MOVIES=ON\n"
                                             "ATMOSPHERIC_SOUNDS=ON\n"
                                             "ATMOS_FREQUENCY=MEDIUM\n"
                                             "ATMOS_VOLUME=HIGH\n"
                                             "POINTER_SENSITIVITY=150\n"
                                             "FRONTEND_RES=1366x768x32 640x480x32 1440x900x32\n"
                                             "INGAME_RES=1366x768x32 1920x1080x32\n"
                                             "INSTALL_PATH = C:\\Games  \n");
    EXPECT_EQ(logLines(log), "Configuration saved.\n");
}

struct SaveFailureCase
{
    const char* name;
    std::function<void(const TempFolder&)> prepare;
    // The largest file size in bytes allowed during the save; RLIM_INFINITY sets no limit.
    rlim_t fileSizeLimit;
    std::string log;
};

void PrintTo(const SaveFailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class SaveFailureTest : public GameSettingsTest, public testing::WithParamInterface<SaveFailureCase>
{
};

// The dialog closes as after every Yes, but the panel tells what went wrong instead of a success.
TEST_P(SaveFailureTest, IsReportedInsteadOfASuccessAndLeavesTheFolderAsItWas)
{
    GetParam().prepare(m_folder);
    // Taken before the save and compared afterwards, so a leftover temporary file would be noticed
    // as well as a missing one.
    const std::set<std::string> content = contentOf(m_folder);
    const std::string original = m_folder.read("quorvane.cfg");
    PlainLog log;

    GameSettings dialog(m_parent);
    SettingsDialogProbe probe(dialog);
    const int code = showModal(dialog, [&] {
        MessageBoxAnswers answers({wxYES});
        // The limit lasts only until the end of this lambda. The case's own file is written before
        // it, and the checks run after it.
        FileSizeLimit limit(GetParam().fileSizeLimit);
        click(probe.save());
    });

    // A failed save ends with the same code as a successful one, so the log is where the two
    // differ.
    EXPECT_EQ(code, 1);
    EXPECT_EQ(log.text(), GetParam().log);
    EXPECT_EQ(contentOf(m_folder), content);
    EXPECT_EQ(m_folder.read("quorvane.cfg"), original);
}

// In FolderOfThatName a directory occupies the file's name, so opening it for writing fails. In
// FullDisk the limit of 16 bytes has room for the original 13-byte file but not for the saved one,
// whose first two lines, LANGUAGE=FRE and INSTALL_PATH=./, already take 29 bytes. The original
// must survive that partial write.
const SaveFailureCase saveFailureCases[] = {
    {"FolderOfThatName",
     [](const TempFolder& folder) { folder.write("quorvane.cfg/inside", "kept"); }, RLIM_INFINITY,
     "Error: can't open file 'quorvane.cfg' for writing (error 21: Is a directory)\n"},
    {"FullDisk", [](const TempFolder& folder) { folder.write("quorvane.cfg", "LANGUAGE=fre\n"); },
     16, "Error: can't write file 'quorvane.cfg' (error 27: File too large)\n"},
};

INSTANTIATE_TEST_SUITE_P(Failures, SaveFailureTest, testing::ValuesIn(saveFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole entry must match, so "LO" does not find "LOW". With "LOW" at 0 and "low" at 2, the
// search for "low" gives 0, as the first match wins over one with the same case. A count of 0
// gives -1 even though the table has entries.
TEST(FindIndexNoCase, FindsTheFirstEntryEqualIgnoringCase)
{
    const wxString table[] = {"LOW", "MEDIUM", "low"};
    EXPECT_EQ(findIndexNoCase(table, 3, "Medium"), 1);
    EXPECT_EQ(findIndexNoCase(table, 3, "low"), 0);
    EXPECT_EQ(findIndexNoCase(table, 3, "LO"), -1);
    EXPECT_EQ(findIndexNoCase(table, 0, "LOW"), -1);
}
