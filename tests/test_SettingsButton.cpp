/*
 * Clicks through the launcher's settings button with simulated mouse input and checks which lines
 * the message panel gains for each way of leaving the dialog. The dialog runs its real modal loop:
 * one hook lets it through and queues the test's steps, and a second hook, made inside those
 * steps, answers the question that Save asks. Meanwhile the test waits by yielding to the event
 * loop, so the steps run nested inside its own wait.
 */
#include "GameSettings.h"
#include "LauncherApp.h"
#include "SettingsDialogProbe.h"
#include "TempFolder.h"
#include "WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/uiaction.h>

namespace {

using Lines = std::vector<std::string>;

// Remembers whether the message box it answers was asked.
class RecordedAnswer : public wxExpectModal<wxMessageDialog>
{
public:
    using wxExpectModal<wxMessageDialog>::wxExpectModal;
    bool asked() const { return m_asked; }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_asked = true;
        return wxExpectModal<wxMessageDialog>::OnInvoked(dialog);
    }

private:
    // Mutable because the overridden OnInvoked is const.
    mutable bool m_asked = false;
};

// Lets the settings editor show for real and runs the steps inside its modal loop; any other
// modal dialog fails the test and is cancelled.
class WhenSettingsShown : public wxModalDialogHook
{
public:
    // The queued steps use this object, so it must live until the dialog's loop has run them.
    explicit WhenSettingsShown(std::function<void(wxDialog&)> steps) : m_steps(std::move(steps))
    {
        Register();
    }
    bool entered() const { return m_entered; }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<GameSettings*>(dialog)) {
            ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle() << "\"";
            return wxID_CANCEL;
        }
        m_entered = true;
        // Enter is called before the dialog's loop starts, so the steps are queued and run once it
        // handles events. Returning wxID_NONE lets the dialog show as usual.
        dialog->CallAfter([this, dialog] { m_steps(*dialog); });
        return wxID_NONE;
    }

private:
    AllowRealModal m_allow;
    std::function<void(wxDialog&)> m_steps;
    bool m_entered = false;
};

void simulateClick(wxWindow* window)
{
    ASSERT_TRUE(yieldUntil([&] { return window->IsShownOnScreen(); }));
    wxUIActionSimulator simulator;
    // Aims at the middle: a button of 80 by 30 at (100, 200) is clicked at (140, 215).
    simulator.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
    simulator.MouseClick();
}

// Looks only at direct children and takes the first text control; the result is null if there is
// none.
wxTextCtrl* messagePanel(wxWindow* frame)
{
    for (wxWindow* window : frame->GetChildren())
        if (auto text = dynamic_cast<wxTextCtrl*>(window))
            return text;
    return nullptr;
}

// The panel's lines without their time stamps.
Lines panelLines(wxTextCtrl* panel)
{
    Lines lines;
    // The null escape character makes wxSplit treat backslashes as plain text. Everything up to
    // the first space of a line is cut as its time stamp.
    for (const wxString& line : wxSplit(panel->GetValue(), '\n', '\0'))
        if (!line.empty())
            lines.push_back(line.AfterFirst(' ').utf8_string());
    return lines;
}

const char* const packageMissing =
    "Files which are supposed to be included in Quorvane package are not present.";

struct DisplayCase
{
    const char* name;
    std::vector<int> answers; // to the question of "&Save", in order
    bool thenCancel;          // "&Cancel" after the answers
    Lines logged;             // by the dialog, before the status line
};

void PrintTo(const DisplayCase& display, std::ostream* out)
{
    *out << display.name;
}

class SettingsButtonTest : public testing::TestWithParam<DisplayCase>
{
protected:
    SettingsButtonTest()
    {
        m_frame->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
        m_frame->Show();
    }
    ~SettingsButtonTest() override
    {
        // Destroy only queues a frame for deletion. The idle pass carries it out now, while the
        // working directory and folder still exist.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    TempFolder m_folder;
    ScopedWorkingDirectory m_workingDirectory{m_folder.path()};
    LauncherFrame* m_frame = new LauncherFrame("Quorvane Launcher");
};

} // namespace

TEST_P(SettingsButtonTest, EachDisplayEndsWithOneStatusLine)
{
    m_folder.write("quorvane.cfg", "LANGUAGE=fre\n");
    wxTextCtrl* panel = messagePanel(m_frame);
    ASSERT_NE(panel, nullptr);
    wxWindow* settingsButton = m_frame->FindWindow(wxID_PROPERTIES);
    ASSERT_TRUE(yieldUntil([&] { return settingsButton->IsShownOnScreen(); }));
    yieldFor(50);
    // Lines logged during start-up are counted here, so that only later ones are compared.
    const size_t before = panelLines(panel).size();

    // The hook refers to the expectations it is given, so they are kept here until the final
    // check, each on the heap so that growth of the vector doesn't move them.
    std::vector<std::unique_ptr<RecordedAnswer>> answers;
    std::unique_ptr<wxTestingModalHook> answering;
    bool stepsDone = false;
    WhenSettingsShown whenShown([&](wxDialog& dialog) {
        SettingsDialogProbe probe(dialog);
        // Made only now, so that it answers the question and not the dialog itself.
        answering = std::make_unique<wxTestingModalHook>(__FILE__, __LINE__, "question of Save");
        for (int answer : GetParam().answers) {
            answers.push_back(std::make_unique<RecordedAnswer>(answer));
            // The question opens as a result of the click, so its answer must be in place first.
            // After wxCANCEL the dialog stays open and the next round clicks Save again.
            answering->AddExpectation(*answers.back());
            simulateClick(probe.save());
            EXPECT_TRUE(yieldUntil([&] { return answers.back()->asked(); }));
        }
        if (GetParam().thenCancel)
            simulateClick(probe.cancel());
        stepsDone = true;
    });

    simulateClick(settingsButton);
    Lines expected = GetParam().logged;
    expected.push_back(packageMissing);
    // Waiting for at least the expected number lets surplus lines through to the exact comparison
    // below.
    ASSERT_TRUE(yieldUntil(
        [&] { return stepsDone && panelLines(panel).size() >= before + expected.size(); }));
    // Idle time deletes what was queued for deletion; nothing more is logged.
    yieldFor(100);

    EXPECT_TRUE(whenShown.entered());
    const Lines lines = panelLines(panel);
    EXPECT_EQ(Lines(lines.begin() + before, lines.end()), expected);
    // The file was written with "fre", so "FRE" at its start shows that it was saved. That must be
    // so exactly when the panel says so.
    EXPECT_EQ(m_folder.read("quorvane.cfg").rfind("LANGUAGE=FRE\n", 0) == 0,
              GetParam().logged == Lines{"Configuration saved."});
    ASSERT_NE(answering, nullptr);
    // Fails the test if an expected question was never asked.
    answering->CheckUnmetExpectations();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SettingsButtonTest,
    testing::Values(DisplayCase{"SaveYes", {wxYES}, false, {"Configuration saved."}},
                    DisplayCase{"SaveNo", {wxNO}, false, {"Changed discarded."}},
                    DisplayCase{
                        "SaveCancelThenYes", {wxCANCEL, wxYES}, false, {"Configuration saved."}},
                    DisplayCase{"SaveCancelThenCancel", {wxCANCEL}, true, {}},
                    DisplayCase{"Cancel", {}, true, {}}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });
