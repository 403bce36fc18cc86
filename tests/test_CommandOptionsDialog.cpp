#include "CommandOptions.h"
#include "CommandOptionsControls.h"
#include "TempFolder.h"
#include "WxTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>

namespace {

const char scriptName[] = "launch.sh";

// While alive, lets this one dialog run a real modal loop; any other modal dialog (a message
// box) fails the test and is cancelled instead of waiting for a user.
class OnlyThisDialog : public wxModalDialogHook
{
public:
    explicit OnlyThisDialog(wxDialog* dialog) : m_dialog(dialog) { Register(); }
    ~OnlyThisDialog() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dialog == m_dialog)
            return wxID_NONE;
        ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    wxDialog* m_dialog;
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
    ~CommandOptionsDialog() override { m_parent->Destroy(); }

    // Shows the dialog modally for real and runs the steps inside its loop; they must end it.
    int runModal(const std::function<void()>& steps)
    {
        AllowRealModal allow;
        OnlyThisDialog hook(m_dialog);
        m_dialog->CallAfter([this, steps] {
            if (yieldUntil([this] { return m_dialog->IsShownOnScreen(); }))
                steps();
            else
                ADD_FAILURE() << "the dialog was not shown";
            if (!yieldUntil([this] { return !m_dialog->IsModal(); })) {
                ADD_FAILURE() << "the dialog is still open";
                m_dialog->EndModal(wxID_ABORT);
            }
        });
        return m_dialog->ShowModal();
    }

    void clickAt(const wxPoint& point)
    {
        m_simulator.MouseMove(point);
        m_simulator.MouseClick();
    }

    // Check boxes and radio buttons are clicked on their indicator, at the left.
    void click(wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        clickAt(dynamic_cast<wxButton*>(window) ? rect.GetPosition() + rect.GetSize() / 2
                                                : wxPoint(rect.x + 8, rect.y + rect.height / 2));
    }

    void clickItem(wxRadioBox* box, int item)
    {
        const wxRect rect = box->GetScreenRect();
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
        EXPECT_TRUE(yieldUntil([window] { return window->HasFocus(); }));
    }

    // Types at the end of the focused field.
    void typeAtEnd(wxTextCtrl* field, const char* text)
    {
        focus(field);
        field->SetInsertionPointEnd();
        m_simulator.Text(text);
    }

    bool commandLineBecomes(const wxString& text)
    {
        return yieldUntil([&] { return m_controls.commandLine->GetValue() == text; });
    }

    TempFolder m_folder;
    ScopedWorkingDirectory m_workingDirectory;
    wxFrame* m_parent;
    CommandOptions* m_dialog;
    CommandOptionsControls m_controls;
    wxUIActionSimulator m_simulator;
};

enum class CloseWay
{
    Store,
    Cancel,
    Escape
};

void PrintTo(CloseWay way, std::ostream* out)
{
    *out << (way == CloseWay::Store ? "Store" : way == CloseWay::Cancel ? "Cancel" : "Escape");
}

class ShowHideCycle : public CommandOptionsDialog, public testing::WithParamInterface<CloseWay>
{
protected:
    void close()
    {
        switch (GetParam()) {
        case CloseWay::Store:
            return click(windowLabelled<wxButton>(m_dialog, "&Store"));
        case CloseWay::Cancel:
            return click(windowLabelled<wxButton>(m_dialog, "&Cancel"));
        case CloseWay::Escape:
            focus(m_controls.commandLine);
            m_simulator.Char(WXK_ESCAPE);
        }
    }
};

TEST_P(ShowHideCycle, ShowingLoadsTheScriptAndHidingStoresTheFieldsText)
{
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -nocd");

    const int result = runModal([this] {
        EXPECT_EQ(m_controls.commandLine->GetValue(), "quorvane.exe -nocd");
        EXPECT_EQ(m_controls.checkedFlags(), std::vector<wxString>{"Music files instead of CD"});
        typeAtEnd(m_controls.commandLine, " -ovim");
        EXPECT_TRUE(commandLineBecomes("quorvane.exe -nocd -ovim"))
            << "typed into the field, not recomposed: " << m_controls.commandLine->GetValue();
        close();
    });

    EXPECT_EQ(result, GetParam() == CloseWay::Store ? wxID_OK : wxID_CANCEL);
    EXPECT_FALSE(m_dialog->IsShown());
    EXPECT_EQ(m_folder.read(scriptName), "#!/bin/sh\r\nquorvane.exe -nocd -ovim");
}

INSTANTIATE_TEST_SUITE_P(CloseWays, ShowHideCycle,
                         testing::Values(CloseWay::Store, CloseWay::Cancel, CloseWay::Escape),
                         [](const auto& info) { return testing::PrintToString(info.param); });

TEST_F(CommandOptionsDialog, EveryShowReadsTheScriptAsItIsNow)
{
    auto closeWithStore = [this] { click(windowLabelled<wxButton>(m_dialog, "&Store")); };
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -nocd");
    runModal(closeWithStore);

    m_folder.write(scriptName, "#!/bin/sh\nquorvane_hvlog.exe -nosound\n");
    runModal([&] {
        EXPECT_EQ(m_controls.commandLine->GetValue(), "quorvane_hvlog.exe -nosound");
        EXPECT_EQ(m_controls.executable->GetSelection(), 1);
        EXPECT_EQ(m_controls.checkedFlags(), std::vector<wxString>{"Disable sound"});
        closeWithStore();
    });
    EXPECT_EQ(m_folder.read(scriptName), "#!/bin/sh\r\nquorvane_hvlog.exe -nosound");
}

TEST_F(CommandOptionsDialog, OptionChangesRecomposeTheField)
{
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -Extra -vidriver 2");

    runModal([this] {
        clickItem(m_controls.executable, 1);
        EXPECT_TRUE(commandLineBecomes("quorvane_hvlog.exe"));
        click(m_controls.flag("Disable sound"));
        EXPECT_TRUE(commandLineBecomes("quorvane_hvlog.exe -nosound"));
        click(m_controls.fpsCheck);
        EXPECT_TRUE(commandLineBecomes("quorvane_hvlog.exe -nosound -fps 20"));
        click(m_controls.humanCheck);
        EXPECT_TRUE(commandLineBecomes("quorvane_hvlog.exe -nosound -fps 20 -human 0"));
        click(m_controls.packetLoad);
        EXPECT_TRUE(commandLineBecomes(
            "quorvane_hvlog.exe -nosound -fps 20 -human 0 -packetload reply.pck"));
        click(m_controls.packetSave);
        EXPECT_TRUE(commandLineBecomes(
            "quorvane_hvlog.exe -nosound -fps 20 -human 0 -packetsave reply.pck"));
        click(m_controls.packetNone);
        EXPECT_TRUE(commandLineBecomes("quorvane_hvlog.exe -nosound -fps 20 -human 0"));
        click(m_controls.sessionsCheck);
        EXPECT_TRUE(commandLineBecomes(
            "quorvane_hvlog.exe -nosound -fps 20 -human 0 -sessions 192.168.0.1:5555"));
        click(m_controls.fpsCheck);
        EXPECT_TRUE(
            commandLineBecomes("quorvane_hvlog.exe -nosound -human 0 -sessions 192.168.0.1:5555"));
        click(windowLabelled<wxButton>(m_dialog, "&Store"));
    });
    EXPECT_EQ(m_folder.read(scriptName),
              "#!/bin/sh\r\nquorvane_hvlog.exe -nosound -human 0 -sessions 192.168.0.1:5555");
}

TEST_F(CommandOptionsDialog, KeyReleasesInTheValueFieldsRecomposeTheField)
{
    m_folder.write(scriptName, "#!/bin/sh\r\nquorvane.exe -fps 20 -human 1 -sessions 1.2.3.4:5 "
                               "-packetsave a.pck -Extra");

    runModal([this] {
        typeAtEnd(m_controls.fps, "5");
        EXPECT_TRUE(commandLineBecomes(
            "quorvane.exe -fps 205 -human 1 -sessions 1.2.3.4:5 -packetsave a.pck"));
        focus(m_controls.human);
        m_controls.human->SelectAll();
        m_simulator.Text("3");
        EXPECT_TRUE(commandLineBecomes(
            "quorvane.exe -fps 205 -human 3 -sessions 1.2.3.4:5 -packetsave a.pck"));
        typeAtEnd(m_controls.sessions, ";6.7.8.9:10");
        EXPECT_TRUE(commandLineBecomes(
            "quorvane.exe -fps 205 -human 3 -sessions 1.2.3.4:5;6.7.8.9:10 -packetsave a.pck"));
        typeAtEnd(m_controls.packetFile, "x");
        EXPECT_TRUE(commandLineBecomes(
            "quorvane.exe -fps 205 -human 3 -sessions 1.2.3.4:5;6.7.8.9:10 -packetsave a.pckx"));
        m_simulator.Char(WXK_ESCAPE);
    });
}

struct TypingCase
{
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
        field->ChangeValue("");
        typeAtEnd(field, test.typed);
        EXPECT_TRUE(yieldUntil([&] { return field->GetValue() == test.accepted; }))
            << "typed \"" << test.typed << "\", the field holds \"" << field->GetValue() << "\"";
        m_simulator.Char(WXK_ESCAPE);
    });
}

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
    const std::string line = "quorvane.exe -fps abc -human 9 -sessions gamehost:1234 "
                             "-packetload my*file.pck";
    m_folder.write(scriptName, "#!/bin/sh\r\n" + line);

    const int result = runModal([this] { click(windowLabelled<wxButton>(m_dialog, "&Store")); });

    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(m_folder.read(scriptName), "#!/bin/sh\r\n" + line);
}

} // namespace
