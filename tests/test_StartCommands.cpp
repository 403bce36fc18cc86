#include "LauncherApp.h"
#include "TempFolder.h"
#include "WxTestSupport.h"
#include "platform/CommandInterpreter.h"

#include <gtest/gtest.h>
#include <wx/testing.h>

#include <string>
#include <vector>

namespace {

struct MessageBoxSeen
{
    wxString message;
    wxString caption;
    long style = 0;
    wxWindow* parent = nullptr;
};

// Answers a message box with OK and keeps what it showed.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox>
{
public:
    explicit ExpectMessageBox(MessageBoxSeen* seen) : m_seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_seen->message = dialog->GetMessage();
        m_seen->caption = dialog->GetTitle();
        m_seen->style = dialog->GetMessageDialogStyle();
        m_seen->parent = dialog->GetParent();
        return wxID_OK;
    }

private:
    MessageBoxSeen* m_seen;
};

// The launcher's main window in a game folder, with the commands it hands to the command
// interpreter caught instead of run.
class StartCommandsTest : public testing::Test
{
protected:
    StartCommandsTest()
        : m_previousRunner(CommandInterpreter::setRunner([this](const char* command) {
              handedOver.push_back(command);
              return 1;
          }))
    {
    }
    ~StartCommandsTest() override
    {
        frame->Destroy();
        CommandInterpreter::setRunner(m_previousRunner);
    }

    void click(wxWindowID id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    TempFolder game;
    ScopedWorkingDirectory inGame{game.path()};
    std::vector<std::string> handedOver;
    LauncherFrame* frame = new LauncherFrame("Quorvane Launcher");

private:
    CommandInterpreter::Runner m_previousRunner;
};

} // namespace

TEST_F(StartCommandsTest, TheViewerButtonsOpenTheirFileInNotepadAndLogNothing)
{
    struct Case
    {
        wxWindowID button;
        std::string command;
    };
    const Case cases[] = {
        {wxID_HELP, "start /b /i notepad.exe quorvane_readme.txt"},
        {wxID_INDEX, "start /b /i notepad.exe quorvane.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        handedOver.clear();
        LogCapture log;
        click(c.button);
        click(c.button);
        EXPECT_EQ(handedOver, std::vector<std::string>(2, c.command));
        EXPECT_EQ(log.text(), "");
    }
}

TEST_F(StartCommandsTest, TheAboutBoxNamesTheFrameworkFirstAndTheSystemSecond)
{
    frame->Show();
    MessageBoxSeen seen;
    wxTEST_DIALOG(click(wxID_ABOUT), ExpectMessageBox(&seen));
    EXPECT_EQ(seen.message, wxString("Welcome to ") + wxVERSION_STRING +
                                "!\n\nThis simple application helps to properly execute "
                                "Quorvane\nrunning under " +
                                wxGetOsDescription() + ".");
    EXPECT_EQ(seen.caption, "About Quorvane Launcher");
    EXPECT_TRUE(seen.style & wxICON_INFORMATION);
    EXPECT_TRUE(seen.style & wxOK);
    EXPECT_EQ(seen.parent, frame);
    EXPECT_TRUE(handedOver.empty());
}
