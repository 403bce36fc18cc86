/*
 * Drives the command line options dialog, and the launcher window that creates it, with simulated
 * mouse and keyboard input, then checks the controls and the bytes left in launch.sh. The fixtures
 * make a temporary folder the working directory first, so the relative script name resolves inside
 * it. A dialog test writes the script and passes steps to runModal; they run inside the modal loop
 * and must close the dialog, and the script is read back once the loop has returned. Simulated
 * input takes effect only when events are dispatched, so its results are polled with yieldUntil.
 */
#include "CommandOptions.h"
#include "CommandOptionsControls.h"
#include "LauncherApp.h"
#include "TempFolder.h"
#include "WxTestSupport.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace {

const char scriptName[] = "launch.sh";

// While alive, lets this one dialog run a real modal loop; any other modal dialog (a message
// box) fails the test and is cancelled instead of waiting for a user.
class OnlyThisDialog : public wxModalDialogHook
{
public:
    // Registration lasts as long as the object, so the hook has to be in scope until ShowModal
    // returns.
    explicit OnlyThisDialog(wxDialog* dialog) : m_dialog(dialog) { Register(); }
    ~OnlyThisDialog() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        // wxID_NONE lets ShowModal go on to its own loop. Any other value becomes the result of
        // ShowModal at once, without the dialog being shown.
        if (dialog == m_dialog)
            return wxID_NONE;
        ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle() << "\"";
        return wxID_CANCEL;
    }
    // The base class declares this pure virtual, so it needs a body although there is nothing to
    // undo.
    void Exit(wxDialog*) override {}

private:
    wxDialog* m_dialog;
};

// Once the dialog is on the screen, runs the steps inside its modal loop; they must end it.
void whenShown(wxDialog* dialog, const std::function<void()>& steps)
{
    // CallAfter queues the lambda, and the loop started by ShowModal is what runs it. The steps
    // are captured by copy because the caller's function object may be gone by then.
    dialog->CallAfter([dialog, steps] {
        if (yieldUntil([dialog] { return dialog->IsShownOnScreen(); }))
            steps();
        else
            ADD_FAILURE() << "the dialog was not shown";
        // Closing also arrives as an event, so it is waited for. If the steps left the dialog
        // open, ShowModal would never return and the test would hang; wxID_ABORT ends it with a
        // result that no test expects.
        if (!yieldUntil([dialog] { return !dialog->IsModal(); })) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->EndModal(wxID_ABORT);
        }
    });
}

// Shows the dialog modally for real and runs the steps inside its loop.
int runModal(wxDialog* dialog, const std::function<void()>& steps)
{
    AllowRealModal allow;
    OnlyThisDialog hook(dialog);
    // The steps have to be queued first, since ShowModal blocks until the dialog ends.
    whenShown(dialog, steps);
    return dialog->ShowModal();
}

// The mouse and the keyboard of the X server.
class User
{
public:
    // Takes screen coordinates. The move comes first because MouseClick acts wherever the pointer
    // is.
    void clickAt(const wxPoint& point)
    {
        m_simulator.MouseMove(point);
        m_simulator.MouseClick();
    }

    // Check boxes and radio buttons are clicked on their indicator, at the left.
    void click(wxWindow* window)
    {
        // With a rectangle at (10, 20) of size 100 by 30, a button is clicked at its centre, (60,
        // 35), and any other control at (18, 35).
        const wxRect rect = window->GetScreenRect();
        clickAt(dynamic_cast<wxButton*>(window) ? rect.GetPosition() + rect.GetSize() / 2
                                                : wxPoint(rect.x + 8, rect.y + rect.height / 2));
    }

    // The items of a radio box are not separate windows here, so the place of one is found by
    // probing the box's rectangle.
    void clickItem(wxRadioBox* box, int item)
    {
        const wxRect rect = box->GetScreenRect();
        // Probes every second pixel, row by row, until a point belongs to the wanted item. That
        // first hit lies on the item's edge, so the click goes 4 pixels further in: a hit at (20,
        // 50) is clicked at (24, 54).
        for (int y = rect.y; y < rect.GetBottom(); y += 2)
            for (int x = rect.x; x < rect.GetRight(); x += 2)
                if (box->GetItemFromPoint(wxPoint(x, y)) == item)
                    return clickAt(wxPoint(x + 4, y + 4));
        ADD_FAILURE() << "no item " << item << " in " << box->GetLabel();
    }

    // Without a window manager the keyboard follows the pointer, so it rests on the window.
    void focus(wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        m_simulator.MouseMove(rect.GetPosition() + rect.GetSize() / 2);
        window->SetFocus();
        // Focus may arrive later than the request. Without the wait, the next keystrokes could go
        // to the window that had the keyboard before.
        EXPECT_TRUE(yieldUntil([window] { return window->HasFocus(); }));
    }

    // Text and single keys go to whichever window has the keyboard, so focus() has to come first.
    void type(const char* text) { m_simulator.Text(text); }
    void press(int key) { m_simulator.Char(key); }

    void typeAtEnd(wxTextCtrl* field, const char* text)
    {
        focus(field);
        // Focusing a field may select its content; moving the insertion point to the end drops the
        // selection, so the text is appended instead of replacing it.
        field->SetInsertionPointEnd();
        type(text);
    }

private:
    wxUIActionSimulator m_simulator;
};

class CommandOptionsDialog : public testing::Test
{
protected:
    CommandOptionsDialog()
        : m_workingDirectory(m_folder.path()),
          m_parent(new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(40, 30), wxSize(480, 360))),
          m_dialog(new CommandOptions(m_parent)), m_controls(m_dialog)
    {
        m_parent->Show();
    }
    // The dialog is a child of the frame and is destroyed with it, so it is not destroyed here.
    ~CommandOptionsDialog() override { m_parent->Destroy(); }

    // This member hides the free function of the same name; without the leading :: it would call
    // itself.
    int runModal(const std::function<void()>& steps) { return ::runModal(m_dialog, steps); }

    // Polls, because the field changes only after the simulated input has been dispatched. The
    // result is false if the text never matches.
    bool commandLineBecomes(const wxString& text)
    {
        return yieldUntil([&] { return m_controls.commandLine->GetValue() == text; });
    }

    // Members are constructed in this order: the folder exists before it becomes the working
    // directory, and both are in place before the dialog is built. m_controls comes after m_dialog
    // because it is built from it.
    TempFolder m_folder;
    ScopedWorkingDirectory m_workingDirectory;
    wxFrame* m_parent;
    CommandOptions* m_dialog;
    CommandOptionsControls m_controls;
    User m_user;
};

TEST_F(CommandOptionsDialog, IsBuiltHiddenWithItsInitialValuesReadingNothing)
{
    // The fixture's dialog already exists, so a second one is built under the capture. There is no
    // launch.sh in the folder, and trying to open it would log an error.
    LogCapture log;
    auto dialog = new CommandOptions(m_parent);
    const CommandOptionsControls controls(dialog);

    EXPECT_EQ(log.text(), "") << "no script was read";
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(controls.commandLine->GetValue(), "quorvane.exe");
    EXPECT_EQ(controls.executable->GetStringSelection(), "Standard");
    EXPECT_TRUE(controls.checkedFlags().empty());
    for (wxCheckBox* check : {controls.fpsCheck, controls.humanCheck, controls.sessionsCheck})
        EXPECT_FALSE(check->IsChecked()) << check->GetLabel();
    // The value fields are filled although their boxes are clear, and none of these values is in
    // the command line above: an option is written only once its box is checked.
    EXPECT_EQ(controls.fps->GetValue(), "20");
    EXPECT_EQ(controls.human->GetValue(), "0");
    EXPECT_EQ(controls.sessions->GetValue(), "192.168.0.1:5555");
    EXPECT_EQ(controls.packetFile->GetValue(), "reply.pck");
    // A radio group always has a selected button here; "None" writes no packet option.
    EXPECT_EQ(controls.packetMode(), "None");
    EXPECT_EQ(dialog->GetUnrecognisedArgs(), L"");
}

TEST_F(CommandOptionsDialog, HasATitleBarAndASizingBorderButNoCloseBoxOrMenu)
{
    EXPECT_EQ(m_dialog->GetTitle(), "Command line options");
    EXPECT_TRUE(m_dialog->HasFlag(wxCAPTION));
    EXPECT_TRUE(m_dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(m_dialog->HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(m_dialog->HasFlag(wxSYSTEM_MENU));
    // HasFlag is true when any bit of the mask is set, so this one call rules out both boxes.
    EXPECT_FALSE(m_dialog->HasFlag(wxMINIMIZE_BOX | wxMAXIMIZE_BOX));
}

TEST_F(CommandOptionsDialog, EachControlShowsTheTipOfWhatItSets)
{
    const CommandOptionsControls& c = m_controls;
    // Each row pairs the windows that share a tip with the beginning of that tip; the loop below
    // compares only the beginning, so a longer text passes.
    const std::vector<std::pair<std::vector<wxWindow*>, wxString>> tips = {
        {{windowLabelled<wxStaticBox>(m_dialog, "Command line"), c.commandLine},
         "Command line to run."},
        {{c.executable}, "You usually want standard version"},
        {{c.flags, c.flags->m_panel, c.flag("Skip intro animation"), c.flag("Alt. input support")},
         "Switches which you can enable or disable."},
        {{c.fpsCheck, c.fps}, "Gameplay speed."},
        {{c.humanCheck, c.human}, "Change human player ID."},
        {{c.sessionsCheck, c.sessions}, "Host/peer addresses required"},
        {{c.packetLoad}, "Loads a previously created packet file."},
        {{c.packetSave}, "Writes a packet file"},
        {{c.packetNone, c.packetFile}, "Packet files (replays) handling."},
        {{windowLabelled<wxButton>(m_dialog, "&Store")}, "Accept changes."},
        {{windowLabelled<wxButton>(m_dialog, "&Cancel")}, "Abandon changes and close the window."},
    };
    for (const auto& [windows, tip] : tips)
        for (wxWindow* window : windows)
            EXPECT_TRUE(window->GetToolTipText().StartsWith(tip))
                << window->GetLabel() << ": \"" << window->GetToolTipText() << "\"";

    for (const char* label :
         {"Game speed", "Controlled players", "Multiplayer peers", "Packet files"}) {
        // A null tool tip means that none was set on the group box or on its panel, which is
        // stricter than an empty text.
        wxStaticBox* box = windowLabelled<wxStaticBox>(m_dialog, label);
        EXPECT_EQ(box->GetToolTip(), nullptr) << label;
        EXPECT_EQ(box->GetParent()->GetToolTip(), nullptr) << "the panel of " << label;
    }
}

TEST_F(CommandOptionsDialog, ExtraHeightGoesToTheFlagsAndExtraWidthToEveryRow)
{
    wxWindow* const speedBox = windowLabelled<wxStaticBox>(m_dialog, "Game speed");
    wxWindow* const playersBox = windowLabelled<wxStaticBox>(m_dialog, "Controlled players");
    wxWindow* const peersBox = windowLabelled<wxStaticBox>(m_dialog, "Multiplayer peers");
    wxWindow* const packetBox = windowLabelled<wxStaticBox>(m_dialog, "Packet files");
    const std::vector<wxWindow*> rows = {windowLabelled<wxStaticBox>(m_dialog, "Command line"),
                                         m_controls.executable,
                                         m_controls.flags,
                                         speedBox->GetParent(),
                                         peersBox->GetParent(),
                                         windowLabelled<wxButton>(m_dialog, "&Store")->GetParent()};
    // These boxes stand two to a row, so each should take half of the extra width.
    const std::vector<wxWindow*> halves = {speedBox, playersBox, peersBox, packetBox};
    auto sizesOf = [](const std::vector<wxWindow*>& windows) {
        std::vector<wxSize> sizes;
        for (wxWindow* window : windows)
            sizes.push_back(window->GetSize());
        return sizes;
    };
    // Only differences from these sizes are compared, so the test does not depend on the theme or
    // the font.
    const std::vector<wxSize> rowsBefore = sizesOf(rows);
    const std::vector<wxSize> halvesBefore = sizesOf(halves);

    m_dialog->SetSize(m_dialog->GetSize() + wxSize(100, 120));
    // The dialog is hidden and no events are dispatched here, so the sizers are applied directly.
    m_dialog->Layout();

    const std::vector<wxSize> rowsAfter = sizesOf(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rowsAfter[i].x - rowsBefore[i].x, 100) << "row " << i + 1;
        // The flags row takes the whole extra height: if it was 200 high it must now be 320, while
        // the other rows keep theirs.
        EXPECT_EQ(rowsAfter[i].y - rowsBefore[i].y, rows[i] == m_controls.flags ? 120 : 0)
            << "row " << i + 1;
    }
    const std::vector<wxSize> halvesAfter = sizesOf(halves);
    for (size_t i = 0; i < halves.size(); ++i)
        EXPECT_EQ(halvesAfter[i].x - halvesBefore[i].x, 50) << halves[i]->GetLabel();
}

// The ways a user can end the dialog. Store gives wxID_OK and the other two give wxID_CANCEL, but
// the script is written in all three cases.
enum class CloseWay
{
    Store,
    Cancel,
    Escape
};

// GoogleTest finds this overload by argument type. PrintToString uses it to build the test names
// below, so the texts must be unique and hold only letters, digits or underscores.
void PrintTo(CloseWay way, std::ostream* out)
{
    *out << (way == CloseWay::Store ? "Store" : way == CloseWay::Cancel ? "Cancel" : "Escape");
}

void closeDialog(User& user, wxDialog* dialog, CloseWay way)
{
    switch (way) {
    case CloseWay::Store:
        return user.click(windowLabelled<wxButton>(dialog, "&Store"));
    case CloseWay::Cancel:
        return user.click(windowLabelled<wxButton>(dialog, "&Cancel"));
    // The key goes to the window with the keyboard, so a text field of the dialog is focused
    // first; the predicate accepts whichever one findWindow offers.
    case CloseWay::Escape:
        user.focus(findWindow<wxTextCtrl>(dialog, [](wxTextCtrl*) { return true; }));
        user.press(WXK_ESCAPE);
    }
}

class ShowHideCycle : public CommandOptionsDialog, public testing::WithParamInterface<CloseWay>
{
};

TEST_P(ShowHideCycle, ShowingLoadsTheScriptAndHidingStoresTheFieldsText)
{
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -nocd");

    const int result = runModal([this] {
        // The steps run after the dialog is shown, so the field and the flags must already reflect
        // the script written above.
        EXPECT_EQ(m_controls.commandLine->GetValue(), "quorvane.exe -nocd");
        EXPECT_EQ(m_controls.checkedFlags(), std::vector<wxString>{"Music files instead of CD"});
        m_user.typeAtEnd(m_controls.commandLine, " -ovim");
        EXPECT_TRUE(commandLineBecomes("quorvane.exe -nocd -ovim"))
            << "typed into the field, not recomposed: " << m_controls.commandLine->GetValue();
        closeDialog(m_user, m_dialog, GetParam());
    });

    // Cancel and Escape change only this result: the typed option is expected in the script for
    // them too.
    EXPECT_EQ(result, GetParam() == CloseWay::Store ? wxID_OK : wxID_CANCEL);
    EXPECT_FALSE(m_dialog->IsShown());
    EXPECT_EQ(m_folder.read(scriptName), "#!/bin/sh\r\nquorvane.exe -nocd -ovim");
}

INSTANTIATE_TEST_SUITE_P(CloseWays, ShowHideCycle,
                         testing::Values(CloseWay::Store, CloseWay::Cancel, CloseWay::Escape),
                         [](const auto& info) { return testing::PrintToString(info.param); });

TEST_F(CommandOptionsDialog, ClosingWithoutEditsWritesTheScriptBackUnchanged)
{
    // The bytes matter here. A lone \xE9 is not valid UTF-8, and the last script mixes the valid
    // pair \xC3\xA9 with a lone \xE9 and \xFF. Arguments such as -Extra must survive as well,
    // because nothing is recomposed without an edit.
    const std::string scripts[] = {
        "#!/bin/sh\r\nquorvane_hvlog.exe -nocd -Extra -fps 30",
        "#!/bin/sh\r\nquorvane.exe -packetload r\xE9play.pck",
        "#!/bin/sh\r\nquorvane.exe -packetsave \xC3\xA9t\xE9.pck \xFF",
    };
    for (const std::string& script : scripts) {
        m_folder.write(scriptName, script);
        runModal([this] { m_user.click(windowLabelled<wxButton>(m_dialog, "&Store")); });
        EXPECT_EQ(m_folder.read(scriptName), script);
    }
}

TEST_F(CommandOptionsDialog, EveryShowReadsTheScriptAsItIsNow)
{
    auto closeWithStore = [this] { m_user.click(windowLabelled<wxButton>(m_dialog, "&Store")); };
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -nocd");
    runModal(closeWithStore);

    // Replaces the script while the dialog is hidden; the same dialog must drop its old state,
    // including the flag that was checked for -nocd.
    m_folder.write(scriptName, "#!/bin/sh\nquorvane_hvlog.exe -nosound\n");
    runModal([&] {
        EXPECT_EQ(m_controls.commandLine->GetValue(), "quorvane_hvlog.exe -nosound");
        EXPECT_EQ(m_controls.executable->GetSelection(), 1);
        EXPECT_EQ(m_controls.checkedFlags(), std::vector<wxString>{"Disable sound"});
        closeWithStore();
    });
    // The script read had bare line feeds and one at the end. The stored one has a carriage return
    // and line feed after its first line and nothing after the command.
    EXPECT_EQ(m_folder.read(scriptName), "#!/bin/sh\r\nquorvane_hvlog.exe -nosound");
}

TEST_F(CommandOptionsDialog, OptionChangesRecomposeTheField)
{
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -Extra -vidriver 2");

    runModal([this] {
        // The first option change rebuilds the line from the controls, so -Extra and -vidriver 2,
        // still there after loading, drop out.
        m_user.clickItem(m_controls.executable, 1);
        EXPECT_TRUE(commandLineBecomes("quorvane_hvlog.exe"));
        m_user.click(m_controls.flag("Disable sound"));
        EXPECT_TRUE(commandLineBecomes("quorvane_hvlog.exe -nosound"));
        m_user.click(m_controls.fpsCheck);
        EXPECT_TRUE(commandLineBecomes("quorvane_hvlog.exe -nosound -fps 20"));
        m_user.click(m_controls.humanCheck);
        EXPECT_TRUE(commandLineBecomes("quorvane_hvlog.exe -nosound -fps 20 -human 0"));
        m_user.click(m_controls.packetLoad);
        EXPECT_TRUE(commandLineBecomes(
            "quorvane_hvlog.exe -nosound -fps 20 -human 0 -packetload reply.pck"));
        // The packet options exclude each other: choosing this one replaces -packetload and keeps
        // the file name.
        m_user.click(m_controls.packetSave);
        EXPECT_TRUE(commandLineBecomes(
            "quorvane_hvlog.exe -nosound -fps 20 -human 0 -packetsave reply.pck"));
        m_user.click(m_controls.packetNone);
        EXPECT_TRUE(commandLineBecomes("quorvane_hvlog.exe -nosound -fps 20 -human 0"));
        m_user.click(m_controls.sessionsCheck);
        EXPECT_TRUE(commandLineBecomes(
            "quorvane_hvlog.exe -nosound -fps 20 -human 0 -sessions 192.168.0.1:5555"));
        // Clearing a box removes the option together with its value and leaves the order of the
        // others alone.
        m_user.click(m_controls.fpsCheck);
        EXPECT_TRUE(
            commandLineBecomes("quorvane_hvlog.exe -nosound -human 0 -sessions 192.168.0.1:5555"));
        m_user.click(windowLabelled<wxButton>(m_dialog, "&Store"));
    });
    EXPECT_EQ(m_folder.read(scriptName),
              "#!/bin/sh\r\nquorvane_hvlog.exe -nosound -human 0 -sessions 192.168.0.1:5555");
}

TEST_F(CommandOptionsDialog, KeyReleasesInTheValueFieldsRecomposeTheField)
{
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -fps 20 -human 1 -sessions 1.2.3.4:5 "
                               "-packetsave a.pck -Extra");

    runModal([this] {
        // Appending 5 to 20 gives 205. The same keystroke rebuilds the whole line, which is where
        // -Extra disappears.
        m_user.typeAtEnd(m_controls.fps, "5");
        EXPECT_TRUE(commandLineBecomes(
            "quorvane.exe -fps 205 -human 1 -sessions 1.2.3.4:5 -packetsave a.pck"));
        m_user.focus(m_controls.human);
        // Selecting after the focus has settled lets 3 replace the 1 instead of joining it.
        m_controls.human->SelectAll();
        m_user.type("3");
        EXPECT_TRUE(commandLineBecomes(
            "quorvane.exe -fps 205 -human 3 -sessions 1.2.3.4:5 -packetsave a.pck"));
        m_user.typeAtEnd(m_controls.sessions, ";6.7.8.9:10");
        EXPECT_TRUE(commandLineBecomes(
            "quorvane.exe -fps 205 -human 3 -sessions 1.2.3.4:5;6.7.8.9:10 -packetsave a.pck"));
        m_user.typeAtEnd(m_controls.packetFile, "x");
        EXPECT_TRUE(commandLineBecomes(
            "quorvane.exe -fps 205 -human 3 -sessions 1.2.3.4:5;6.7.8.9:10 -packetsave a.pckx"));
        m_user.press(WXK_ESCAPE);
    });
}

// One row of keystrokes for a field and the text it must hold afterwards. boxLabel names the group
// box through which the field is found.
struct TypingCase
{
    // Used as the test's name, so it must be unique and hold only letters, digits or underscores.
    const char* name;
    const char* boxLabel;
    const char* typed;
    const char* accepted;
};

void PrintTo(const TypingCase& test, std::ostream* out)
{
    *out << test.name;
}

class Validators : public CommandOptionsDialog, public testing::WithParamInterface<TypingCase>
{
};

// The last character typed is always accepted, so once it shows, every earlier keystroke has
// been dealt with.
TEST_P(Validators, RefuseWhatTheFieldDoesNotPermit)
{
    const TypingCase& test = GetParam();
    wxTextCtrl* field = fieldIn(m_dialog, test.boxLabel);

    runModal([&] {
        // Empties the field, so that the accepted text is its whole content. ChangeValue sends no
        // text event, unlike SetValue.
        field->ChangeValue("");
        m_user.typeAtEnd(field, test.typed);
        EXPECT_TRUE(yieldUntil([&] { return field->GetValue() == test.accepted; }))
            << "typed \"" << test.typed << "\", the field holds \"" << field->GetValue() << "\"";
        m_user.press(WXK_ESCAPE);
    });
}

// Each character is judged on its own as it is typed. "-6x4" loses the minus, the 6 and the x,
// which leaves 4. "100001" grows to 10000, and the last 1 is refused because it would exceed the
// limit. The peers field drops blanks and the letters g, G, x and Z but keeps F and a, which are
// hexadecimal digits.
INSTANTIATE_TEST_SUITE_P(
    Fields, Validators,
    testing::Values(TypingCase{"TurnsRefuseMinusLettersAndBlanks", "Game speed", "-a 7", "7"},
                    TypingCase{"TurnsStopAtTenThousand", "Game speed", "100001", "10000"},
                    TypingCase{"HumanIdRefusesMinusAndPastFive", "Controlled players", "-6x4", "4"},
                    TypingCase{"PeersTakeHexDigitsAndSeparators", "Multiplayer peers",
                               "1.2 g;G/x-_F:aZ9", "1.2;/-_F:a9"},
                    TypingCase{"PacketFileRefusesBlanksAndPunctuation", "Packet files",
                               "a b!*,~\\[];+Z:/_-.9", "ab\\[];+Z:/_-.9"}),
    [](const auto& info) { return info.param.name; });

TEST_F(CommandOptionsDialog, StoreIsNeverRefusedWhateverTheFieldsHold)
{
    // These values contain characters or numbers that the fields refuse when typed. They come from
    // the script instead, and Store must write them back without validating them.
    const std::string line = "quorvane.exe -fps abc -human 9 -sessions gamehost:1234 "
                             "-packetload my*file.pck";
    m_folder.write(scriptName, "#!/bin/sh\r\n" + line);

    const int result =
        runModal([this] { m_user.click(windowLabelled<wxButton>(m_dialog, "&Store")); });

    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(m_folder.read(scriptName), "#!/bin/sh\r\n" + line);
}

// The temporary folder holds at most the script, so a status check in these tests ends with this
// text.
const wxString missingPackage =
    "Files which are supposed to be included in Quorvane package are not present.";

class MainWindowRunOptions : public testing::Test
{
protected:
    // The frame is created but not shown, because showing it is what makes the options dialog;
    // each test picks that moment after preparing the script.
    MainWindowRunOptions()
        : m_workingDirectory(m_folder.path()), m_frame(new LauncherFrame("Quorvane Launcher"))
    {
    }
    ~MainWindowRunOptions() override
    {
        // Null once a test has destroyed the window itself, which prevents a second Destroy.
        if (m_frame)
            m_frame->Destroy();
    }

    // A dialog is a top-level window but is still listed among its parent's children, so the type
    // test finds each one made so far.
    std::vector<CommandOptions*> dialogs() const
    {
        std::vector<CommandOptions*> found;
        for (wxWindow* child : m_frame->GetChildren())
            if (auto dialog = dynamic_cast<CommandOptions*>(child))
                found.push_back(dialog);
        return found;
    }

    // Takes the first text control directly under the frame as the log panel. The dialog's text
    // fields are not direct children of the frame and cannot be mistaken for it.
    wxString panelText() const
    {
        for (wxWindow* child : m_frame->GetChildren())
            if (auto panel = dynamic_cast<wxTextCtrl*>(child))
                return panel->GetValue();
        return "";
    }

    TempFolder m_folder;
    ScopedWorkingDirectory m_workingDirectory;
    LauncherFrame* m_frame;
    User m_user;
};

TEST_F(MainWindowRunOptions, FirstShowMakesAHiddenDialogHoldingTheScript)
{
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -nocd");
    EXPECT_TRUE(dialogs().empty());

    m_frame->Show();

    // Stops the test if the count is wrong, since front() on an empty vector is undefined.
    ASSERT_EQ(dialogs().size(), 1u);
    CommandOptions* dialog = dialogs().front();
    EXPECT_FALSE(dialog->IsShown());
    const CommandOptionsControls controls(dialog);
    EXPECT_EQ(controls.commandLine->GetValue(), "quorvane.exe -nocd");
    EXPECT_EQ(controls.checkedFlags(), std::vector<wxString>{"Music files instead of CD"});
    EXPECT_FALSE(panelText().Contains("launch.sh")) << panelText();
}

TEST_F(MainWindowRunOptions, FirstShowLogsTheStatusCheckThenTheMissingScript)
{
    m_frame->Show();

    // Three logged lines give four parts, because the text ends with a line break and the part
    // after it is empty.
    const wxArrayString lines = wxSplit(panelText(), '\n');
    ASSERT_EQ(lines.size(), 4u) << panelText();
    EXPECT_EQ(lines[0], "Initializing...");
    // Only the ending is compared, which leaves whatever stands before the colon free to vary.
    EXPECT_TRUE(lines[1].EndsWith(": " + missingPackage)) << lines[1];
    EXPECT_TRUE(lines[2].EndsWith(
        ": Error: can't open file 'launch.sh' (error 2: No such file or directory)"))
        << lines[2];
    EXPECT_EQ(lines[3], "");
    // Failing to read the script must not create it.
    EXPECT_FALSE(m_folder.exists(scriptName));
}

TEST_F(MainWindowRunOptions, EveryShowEventMakesADialogAndTheWindowDestroysThemAll)
{
    m_frame->Show();
    m_frame->Hide();
    m_frame->Show();
    const std::vector<CommandOptions*> made = dialogs();
    // Hiding sends a show event too, so Show, Hide and Show make three dialogs.
    ASSERT_EQ(made.size(), 3u);
    // A weak reference turns null when its window is destroyed; a raw pointer could not be tested
    // after that.
    std::vector<wxWeakRef<CommandOptions>> alive(made.begin(), made.end());

    // Clears m_frame so that the fixture's destructor leaves the window alone. Destroying a
    // top-level window is deferred, hence the polling below.
    std::exchange(m_frame, nullptr)->Destroy();
    EXPECT_TRUE(yieldUntil([&] {
        return std::none_of(alive.begin(), alive.end(), [](const auto& dialog) { return dialog; });
    }));
    EXPECT_FALSE(m_folder.exists(scriptName)) << "the hidden dialogs stored nothing";
}

class RunOptionsButton : public MainWindowRunOptions, public testing::WithParamInterface<CloseWay>
{
};

TEST_P(RunOptionsButton, ShowsTheDialogModallyThenAppendsOneStatusLine)
{
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -nocd");
    m_frame->Show();
    // The button can be clicked only where the window is really on the screen.
    ASSERT_TRUE(yieldUntil([this] { return m_frame->IsShownOnScreen(); }));
    CommandOptions* dialog = dialogs().front();
    const wxString before = panelText();
    // The button's handler calls ShowModal itself, so runModal cannot be used and its two guards
    // are set up here instead.
    AllowRealModal allow;
    OnlyThisDialog hook(dialog);
    bool wasModal = false;
    wxString whileShown;
    dialog->Bind(wxEVT_SHOW, [&](wxShowEvent& event) {
        // Passes the event on, so that the dialog's own handling of it still takes place. The
        // event also comes on hiding, which is why IsShown is tested before the steps are queued.
        event.Skip();
        if (event.IsShown())
            whenShown(dialog, [&] {
                // The states are recorded inside the loop and compared after the dialog has
                // closed.
                wasModal = dialog->IsModal();
                whileShown = panelText();
                closeDialog(m_user, dialog, GetParam());
            });
    });

    m_user.click(windowLabelled<wxButton>(m_frame, "Run &options"));

    // The click is only queued at this point. Polling dispatches it, which runs the entire modal
    // loop, and the status line is appended after that loop ends.
    EXPECT_TRUE(yieldUntil([&] { return wasModal && panelText() != before; }));
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(whileShown, before) << "nothing logged before the dialog closes";
    // Cuts off the text from before the click; a single line break in the rest means that exactly
    // one line was added.
    const wxString added = panelText().Mid(before.length());
    EXPECT_EQ(added.Freq('\n'), 1) << added;
    EXPECT_TRUE(added.EndsWith(": " + missingPackage + "\n")) << added;
    EXPECT_EQ(m_folder.read(scriptName), "#!/bin/sh\r\nquorvane.exe -nocd");
}

INSTANTIATE_TEST_SUITE_P(CloseWays, RunOptionsButton,
                         testing::Values(CloseWay::Store, CloseWay::Cancel, CloseWay::Escape),
                         [](const auto& info) { return testing::PrintToString(info.param); });

} // namespace
