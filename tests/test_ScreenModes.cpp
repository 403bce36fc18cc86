/*
 * Checks how the settings dialog rewrites resolution values when its screen mode changes, and how
 * it derives the mode from a settings file. Each test gets its own dialog in a fresh working
 * directory, sets values through the probe, chooses a mode and reads the controls back. Tables of
 * cases cover single values and whole files; the other tests look at what happens when the in-game
 * group and the lists of the boxes are rebuilt. The separator before the colour depth, x or w, is
 * what a mode change rewrites.
 */
#include "GameSettings.h"
#include "SettingsDialogProbe.h"
#include "TempFolder.h"
#include "WxTestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <wx/app.h>
#include <wx/frame.h>

namespace {

using Values = std::vector<std::string>;

class ScreenModeTest : public testing::Test
{
protected:
    void check(const std::vector<wxString>& values)
    {
        m_probe.ingameGroup()->SetChecked(4, values.data(), static_cast<int>(values.size()));
    }

    // The first 12 entries are the presets and those after them the custom ones, which is why the
    // tests below look for custom entries from position 12 on.
    Values presets() const
    {
        Values entries = m_probe.ingameEntries();
        return Values(entries.begin(), entries.begin() + 12);
    }

    Values choices(const char* box) const
    {
        Values result;
        for (const wxString& choice : m_probe.combo(box)->GetStrings())
            result.push_back(choice.utf8_string());
        return result;
    }

    // The order of these members matters: the folder exists and is the working directory before
    // the dialog is built, and the dialog is destroyed before its parent window, the directory and
    // the folder.
    TempFolder m_folder;
    ScopedWorkingDirectory m_workingDirectory{m_folder.path()};
    ParentWindow m_parent;
    GameSettings m_dialog{m_parent.get()};
    SettingsDialogProbe m_probe{m_dialog};
};

const Values windowedMenuList = {"640x480w32", "1366x768w32", "1440x900w32", "1536x864w32",
                                 "1920x1080w32"};
const Values fullMenuList = {"640x480x32", "1366x768x32", "1440x900x32", "1536x864x32",
                             "1920x1080x32"};

} // namespace

// A new dialog is in mixed mode, which converts nothing: each case starts from there.
struct ConversionCase
{
    const char* value;
    const char* mode;
    const char* converted;
};

// GoogleTest finds this by the namespace of its argument, so it must stay in the namespace of
// ConversionCase; otherwise a failing case would be printed as raw bytes.
void PrintTo(const ConversionCase& conversion, std::ostream* out)
{
    *out << '"' << conversion.value << "\" in " << conversion.mode;
}

class ConversionTest : public ScreenModeTest, public testing::WithParamInterface<ConversionCase>
{
};

TEST_P(ConversionTest, ChoosingAModeRewritesOnlyTheLastSeparator)
{
    const wxString value = wxString::FromUTF8(GetParam().value);
    for (const char* box : {"Menu resolution", "Movies resolution", "Failure resolution"})
        m_probe.combo(box)->SetValue(value);
    check({"800x600x16", value});

    m_probe.chooseScreenMode(GetParam().mode);

    for (const char* box : {"Menu resolution", "Movies resolution", "Failure resolution"})
        EXPECT_EQ(m_probe.combo(box)->GetValue().utf8_string(), GetParam().converted) << box;
    // A checked value converts alike; the group reports a preset by its own spelling.
    if (*GetParam().value) {
        // An empty value has no entry to look for, so only the boxes are checked for it.
        wxString checked;
        for (const std::string& entry : m_probe.checkedIngame())
            checked << ' ' << entry;
        // The leading space ties the match to the start of an entry. Lower case on both sides lets
        // "1024X768w32" match a preset that reports itself as "1024x768w32".
        EXPECT_TRUE(checked.Lower().Contains(' ' + wxString(GetParam().converted).Lower()))
            << checked;
    }
}

// Only a separator before the depth counts: "1920w1080x32" keeps its first w and becomes
// "1920w1080w32", while "1024x768" has no depth and stays. An upper-case separator is recognised
// too, but its replacement is lower case.
const ConversionCase conversionCases[] = {
    {"640x480x32", "Windowed mode", "640x480w32"},
    {"640x480w32", "Full screen", "640x480x32"},
    {"640x480x32", "Full screen", "640x480x32"},
    {"1920w1080x32", "Windowed mode", "1920w1080w32"},
    {"1920x1080w32", "Full screen", "1920x1080x32"},
    {"1024X768X32", "Windowed mode", "1024X768w32"},
    {"1024X768W32", "Full screen", "1024X768x32"},
    {"1024x768", "Windowed mode", "1024x768"},
    {"1024w768", "Full screen", "1024w768"},
    {"", "Windowed mode", ""},
    {"640x480w32", "Mixed modes", "640x480w32"},
};

INSTANTIATE_TEST_SUITE_P(Values, ConversionTest, testing::ValuesIn(conversionCases));

// The screen mode is not stored: it follows from the values of the file each time it is read.
struct DetectionCase
{
    const char* name;
    const char* file;
    const char* mode;
};

void PrintTo(const DetectionCase& detection, std::ostream* out)
{
    *out << detection.name;
}

class DetectionTest : public ScreenModeTest, public testing::WithParamInterface<DetectionCase>
{
};

TEST_P(DetectionTest, ReadingTheFileChoosesTheMode)
{
    // The fixture built the dialog before this file existed, so the mode can only come from the
    // reading that Show brings about.
    m_folder.write("quorvane.cfg", GetParam().file);
    m_dialog.Show();
    EXPECT_EQ(m_probe.radioBox("Screen control")->GetStringSelection(), GetParam().mode);
    m_dialog.Hide();
}

// For detection a lower-case w anywhere makes a value windowed, so "800w600X32" is windowed and
// "640x480W32" is full screen. Values of both kinds give mixed modes, even when just one differs,
// and a file without values gives full screen.
const DetectionCase detectionCases[] = {
    {"AllFullScreen",
     "FRONTEND_RES=640x480x32 640x480x32 640x480x32\nINGAME_RES=640x480x32 1024x768x32\n",
     "Full screen"},
    {"AllWindowed",
     "FRONTEND_RES=640x480w32 640x480w32 640x480w32\nINGAME_RES=640x480w32 1024x768w32\n",
     "Windowed mode"},
    {"OnlyFrontendValuesFullScreen",
     "FRONTEND_RES=640x480w32 640x480x32 640x480x32\nINGAME_RES=640x480w32 1024x768w32\n",
     "Mixed modes"},
    {"UpperCaseW",
     "FRONTEND_RES=640x480W32 640x480W32 640x480W32\nINGAME_RES=640x480W32 1024x768W32\n",
     "Full screen"},
    {"LowerCaseWAnywhere", "FRONTEND_RES=800w600X32 800w600X32 800w600X32\nINGAME_RES=\n",
     "Windowed mode"},
    {"DroppedFailureValueStillCounts",
     "FRONTEND_RES=640x480w32 640x480w32 640x480w32\nINGAME_RES=640x480W32\n", "Mixed modes"},
    {"NoValues", "FRONTEND_RES=\nINGAME_RES=\n", "Full screen"},
};

INSTANTIATE_TEST_SUITE_P(Files, DetectionTest, testing::ValuesIn(detectionCases),
                         [](const testing::TestParamInfo<DetectionCase>& info) {
                             // These names become part of the test names, so they must be unique
                             // and made of letters and digits.
                             return std::string(info.param.name);
                         });

TEST_F(ScreenModeTest, WindowedModeRebuildsTheGroupAndTheBoxesWithTheWindowedLists)
{
    check({"1366x768x32", "1024x768x32", "1920w1080x32"});
    m_probe.combo("Menu resolution")->SetValue("640x480x32");

    m_probe.chooseScreenMode("Windowed mode");

    // The result follows the order of the group and not that of the call: 1024 comes before 1366,
    // and the value with two w, which is no preset, comes last as a custom entry.
    EXPECT_EQ(m_probe.checkedIngame(), (Values{"1024x768w32", "1366x768w32", "1920w1080w32"}));
    EXPECT_EQ(presets().front(), "640x400w32");
    EXPECT_EQ(presets().back(), "2560x1440w32");
    EXPECT_EQ(m_probe.combo("Menu resolution")->GetValue(), "640x480w32");
    EXPECT_EQ(choices("Menu resolution"), windowedMenuList);
}

TEST_F(ScreenModeTest, MixedModeAfterWindowedPutsTheValuesIntoTheCustomEntries)
{
    m_probe.chooseScreenMode("Windowed mode");
    check({"640x480w32", "1024x768w32", "1366x768w32", "1920x1080w32"});
    m_probe.combo("Failure resolution")->SetValue("1366x768w32");

    m_probe.chooseScreenMode("Mixed modes");

    EXPECT_EQ(presets().front(), "640x400x32");
    // In mixed mode the presets are spelled with x again, so all four windowed values need custom
    // entries. There are three of these, and the fourth value, 1920x1080w32, is dropped.
    EXPECT_EQ(m_probe.checkedIngame(), (Values{"640x480w32", "1024x768w32", "1366x768w32"}));
    const Values entries = m_probe.ingameEntries();
    EXPECT_EQ(Values(entries.begin() + 12, entries.end()),
              (Values{"cust:640x480w32", "cust:1024x768w32", "cust:1366x768w32"}));
    // The box keeps its value although its new list no longer offers it.
    EXPECT_EQ(m_probe.combo("Failure resolution")->GetValue(), "1366x768w32");
    EXPECT_EQ(choices("Menu resolution"), fullMenuList);
}

TEST_F(ScreenModeTest, FullScreenMergesValuesThatBecomeEqual)
{
    check({"1024x768x32", "1024x768w32", "1920w1080w32"});

    m_probe.chooseScreenMode("Full screen");

    // Both spellings of 1024x768 become the same preset, which is reported once.
    EXPECT_EQ(m_probe.checkedIngame(), (Values{"1024x768x32", "1920w1080x32"}));
    const Values entries = m_probe.ingameEntries();
    // The checked value takes the first custom entry, and the other two hold unchecked
    // resolutions.
    EXPECT_EQ(Values(entries.begin() + 12, entries.end()),
              (Values{"cust:1920w1080x32", "cust:1680x1050x32", "cust:1920x1200x32"}));
}

TEST_F(ScreenModeTest, AfterAModeChangeTheNewControlsAreLaidOut)
{
    m_dialog.Show();
    m_probe.chooseScreenMode("Windowed mode");

    // Controls that were never laid out share a position, which the set counts once. Twelve
    // presets and three custom entries must therefore give 15 different points.
    std::set<std::pair<int, int>> positions;
    for (wxCheckBox* entry : descendants<wxCheckBox>(m_probe.ingameGroup()->m_panel))
        positions.insert({entry->GetScreenPosition().x, entry->GetScreenPosition().y});
    EXPECT_EQ(positions.size(), 15u) << "entries lie on top of each other";
    for (const char* label : {"Menu resolution", "Movies resolution", "Failure resolution"}) {
        // Each rectangle is relative to the parent of its control, so the comparison holds only
        // while the box and the combo have the same parent.
        const wxRect box = labelled<wxStaticBox>(&m_dialog, label)->GetRect();
        EXPECT_TRUE(box.Contains(m_probe.combo(label)->GetRect())) << label;
    }
    m_dialog.Hide();
}

TEST_F(ScreenModeTest, ToggledEntriesDoNotCountAsAModeChange)
{
    m_probe.chooseScreenMode("Windowed mode");
    wxCheckBox* entry = labelled<wxCheckBox>(m_probe.ingameGroup(), "1024x768w32");
    entry->SetValue(true);
    // SetValue sends no event, so the one that a user's click would cause is built and sent by
    // hand.
    wxCommandEvent toggle(wxEVT_CHECKBOX, entry->GetId());
    toggle.SetInt(1);
    toggle.SetEventObject(entry);
    entry->GetEventHandler()->ProcessEvent(toggle);

    EXPECT_EQ(m_probe.checkedIngame(), (Values{"1024x768w32"}));
    // A rebuild for another mode would show here as a changed spelling of the presets.
    EXPECT_EQ(presets().front(), "640x400w32") << "the group was rebuilt";
}
