/*
 * These tests send button events to the launcher's window and compare the command strings that
 * reach the command interpreter, the message box and the log text with exact expectations. The
 * fixture replaces the interpreter's runner with one that records each string in handedOver, so a
 * click leaves its result there for the test to read. The window works in a temporary game folder,
 * where a test writes launch.sh before it clicks. The runner and the C locale are process-wide
 * state, so both are put back when their guards go.
 */
#include "CommandOptions.h"
#include "CommandOptionsControls.h"
#include "LauncherApp.h"
#include "MessageBoxRecorder.h"
#include "TempFolder.h"
#include "WxTestSupport.h"
#include "platform/CommandInterpreter.h"

#include <gtest/gtest.h>
#include <wx/testing.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

class ScopedCharacterSet
{
public:
    // Calling setlocale with a null pointer only asks for the current name. The name is copied
    // into a string because a later setlocale call may overwrite the buffer it came from.
    explicit ScopedCharacterSet(const char* locale) : m_previous(std::setlocale(LC_CTYPE, nullptr))
    {
        std::setlocale(LC_CTYPE, locale);
    }
    ~ScopedCharacterSet() { std::setlocale(LC_CTYPE, m_previous.c_str()); }

private:
    std::string m_previous;
};

// The launcher's main window in a game folder, with the commands it hands to the command
// interpreter caught instead of run.
class StartCommandsTest : public testing::Test
{
protected:
    // Members are built in declaration order, so the recording runner goes in last, after
    // handedOver and the frame exist.
    StartCommandsTest()
        : m_previousRunner(CommandInterpreter::setRunner([this](const char* command) {
              handedOver.push_back(command);
              return 1;
          }))
    {
    }
    ~StartCommandsTest() override
    {
        // A wxWidgets window is released through Destroy(), not delete. The runner captures this
        // fixture, so the previous one must return before handedOver is gone.
        frame->Destroy();
        CommandInterpreter::setRunner(m_previousRunner);
    }

    void click(wxWindowID id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(frame);
        // The handler runs before this call returns, so handedOver can be checked straight after a
        // click.
        frame->ProcessWindowEvent(event);
    }

    void writeLaunchScript(const std::string& commandLine)
    {
        game.write("launch.sh", "#!/bin/sh\r\n" + commandLine);
    }

    wxTextCtrl* panel() const
    {
        return findWindow<wxTextCtrl>(frame, [](wxTextCtrl* text) { return text->IsMultiLine(); });
    }

    // The order matters: the folder must exist before it becomes the working directory, and that
    // must happen before the frame is constructed.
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
    // The hook answers the modal box; without it the click would wait for a user.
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

TEST_F(StartCommandsTest, StartGameRunsTheLaunchScriptsCommandLineAsItIsAtEachClick)
{
    writeLaunchScript("quorvane.exe -nointro");
    frame->Show();
    LogCapture log;
    click(wxID_OPEN);
    // Rewriting the script between clicks shows that it is read at each click and not kept from
    // the first.
    writeLaunchScript("quorvane_hvlog.exe -fps 25 -nocd");
    click(wxID_OPEN);
    click(wxID_OPEN);
    EXPECT_EQ(handedOver,
              (std::vector<std::string>{"start /b /i quorvane.exe -nointro",
                                        "start /b /i quorvane_hvlog.exe -fps 25 -nocd",
                                        "start /b /i quorvane_hvlog.exe -fps 25 -nocd"}));
    EXPECT_EQ(log.text(), "");
}

// The packet file's name goes into the command line that the run-options dialog composes when
// launch.sh holds none. A byte of launch.sh that is no UTF-8 comes as one private-use character,
// as the lossless reading gives it.
TEST_F(StartCommandsTest, TheCommandGoesOverInTheCharacterSetAndKeptBytesAsTheyWere)
{
    const wxMBConvUTF8 keepingBytes(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    // The byte E9 starts a longer UTF-8 sequence, but the p after it cannot continue one, so E9
    // alone becomes a private-use character.
    const wxString latin1Name("r\xe9play.pck", keepingBytes);
    const wxString utf8Name = wxString::FromUTF8("Zo\xc3\xab.pkt");
    struct Case
    {
        const char* locale;
        wxString packetFile;
        std::vector<std::string> handedOver;
    };
    // An empty list means that nothing may be handed over. In "C" the ë of utf8Name has no
    // encoding, so the command is refused, while the kept byte E9 passes in both locales. The last
    // case joins the two names, and the ë alone is enough to refuse it.
    const Case cases[] = {
        {"C.UTF-8", utf8Name, {"start /b /i quorvane.exe -packetload Zo\xc3\xab.pkt"}},
        {"C", utf8Name, {}},
        {"C", latin1Name, {"start /b /i quorvane.exe -packetload r\xe9play.pck"}},
        {"C.UTF-8",
         latin1Name + utf8Name,
         {"start /b /i quorvane.exe -packetload r\xe9play.pckZo\xc3\xab.pkt"}},
        {"C", latin1Name + utf8Name, {}},
    };
    writeLaunchScript("");
    frame->Show();
    const CommandOptionsControls options(
        findWindow<CommandOptions>(frame, [](CommandOptions*) { return true; }));
    options.packetLoad->SetValue(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packetFile.utf8_string() + " in " + c.locale);
        ScopedCharacterSet characterSet(c.locale);
        // An unavailable locale leaves the old one in force, so the test stops here instead of
        // checking the wrong character set. The guard's destructor still runs on that early
        // return.
        ASSERT_TRUE(std::setlocale(LC_CTYPE, nullptr) == std::string(c.locale));
        options.packetFile->ChangeValue(c.packetFile);
        handedOver.clear();
        // The panel keeps its text from case to case; cutting at this length stops an earlier
        // report from counting for this one.
        const size_t panelBefore = panel()->GetValue().length();
        click(wxID_OPEN);
        EXPECT_EQ(handedOver, c.handedOver);
        const wxString report = "Cannot start \"quorvane.exe -packetload " + c.packetFile +
                                "\": the system's character set cannot hold all of its "
                                "characters.\n";
        // This checks both directions: the report must end the new text when no command is
        // expected, and must not when one is.
        EXPECT_EQ(panel()->GetValue().Mid(panelBefore).EndsWith(report), c.handedOver.empty())
            << panel()->GetValue().Mid(panelBefore);
    }
}
