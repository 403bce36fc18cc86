#include "CommandOptions.h"
#include "FilelistChecker.h"
#include "LauncherApp.h"
#include "TempFolder.h"
#include "WxTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <wx/button.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace fs = std::filesystem;

namespace {

// Asks the framework to destroy a top-level window, as closing it would.
struct DestroyWindow
{
    void operator()(wxWindow* window) const { window->Destroy(); }
};

// On the picture, clear of the buttons and of the message panel.
const wxPoint pictureSpot(240, 150);

class LauncherFrameTest : public testing::Test
{
protected:
    LauncherFrameTest() : m_workingDirectory(m_gameFolder.path())
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxInitAllImageHandlers();
        wxImage(480, 360).SaveFile(m_gameFolder.pathOf("launchermn.jpg"), wxBITMAP_TYPE_JPEG);
    }

    ~LauncherFrameTest() override { destroyFrame(); }

    LauncherFrame* makeFrame()
    {
        m_frame = new LauncherFrame("Quorvane Launcher");
        return m_frame;
    }

    // Shows a new frame at the screen position; there is no window manager to place it.
    LauncherFrame* showFrameAt(const wxPoint& position)
    {
        makeFrame()->Move(position);
        m_frame->Show();
        EXPECT_TRUE(yieldUntil([&] { return m_frame->IsShownOnScreen() && origin() == position; }));
        return m_frame;
    }

    void destroyFrame()
    {
        wxWeakRef<wxWindow> alive(m_frame);
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        yieldUntil([&] { return !alive; });
    }

    // Shows a frame there and presses the left button on its picture; true once it holds the
    // mouse capture.
    bool pressOnPictureOfFrameAt(const wxPoint& position)
    {
        showFrameAt(position);
        m_mouse.MouseMove(position + pictureSpot);
        m_mouse.MouseDown();
        return yieldUntil([&] { return m_frame->HasCapture(); });
    }

    // The frame's client origin on the screen, as the X server has it.
    wxPoint origin() const { return m_frame->ClientToScreen(wxPoint(0, 0)); }

    wxButton* button(wxWindowID id) const
    {
        return dynamic_cast<wxButton*>(m_frame->FindWindow(id));
    }

    wxTextCtrl* messagePanel() const
    {
        for (wxWindow* window : m_frame->GetChildren())
            if (auto text = dynamic_cast<wxTextCtrl*>(window))
                return text;
        return nullptr;
    }

    // Moves the pointer to the frame's client point and waits until the drag, if any, follows.
    void dragTo(const wxPoint& screenPoint, const wxPoint& grabbed)
    {
        m_mouse.MouseMove(screenPoint);
        EXPECT_TRUE(yieldUntil([&] { return origin() == screenPoint - grabbed; }))
            << "frame at " << origin().x << ", " << origin().y;
    }

    TempFolder m_gameFolder;
    ScopedWorkingDirectory m_workingDirectory;
    LauncherFrame* m_frame = nullptr;
    wxUIActionSimulator m_mouse;
};

} // namespace

TEST_F(LauncherFrameTest, BeforeTheFirstShowStartIsDisabledAndThePanelHoldsOnlyTheGreeting)
{
    makeFrame();
    ASSERT_NE(button(wxID_OPEN), nullptr);
    EXPECT_FALSE(button(wxID_OPEN)->IsEnabled());
    ASSERT_NE(messagePanel(), nullptr);
    EXPECT_EQ(messagePanel()->GetValue(), "Initializing...\n");
    EXPECT_FALSE(m_frame->IsShown());
    EXPECT_TRUE(m_frame->GetIcon().IsOk());
}

TEST_F(LauncherFrameTest, ButtonsAndPanelSitWhereTheEndToEndTestsClickThem)
{
    struct Expected
    {
        wxWindowID id;
        const char* label;
        wxPoint position;
    };
    const Expected buttons[] = {
        {wxID_EXIT, "E&xit", {360, 320}},          {wxID_OPEN, "Sta&rt game", {24, 320}},
        {wxID_SETUP, "In&stallation", {192, 320}}, {wxID_PREFERENCES, "Run &options", {320, 40}},
        {wxID_PROPERTIES, "Se&ttings", {320, 80}}, {wxID_HELP, "R&eadme", {60, 40}},
        {wxID_INDEX, "&Log file", {60, 80}},
    };
    makeFrame();
    EXPECT_EQ(m_frame->GetClientSize(), wxSize(480, 360));
    for (const Expected& expected : buttons) {
        SCOPED_TRACE(expected.label);
        wxButton* shown = button(expected.id);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetLabel(), expected.label);
        EXPECT_EQ(shown->GetRect(), wxRect(expected.position, wxSize(96, 30)));
        EXPECT_EQ(shown->GetBackgroundColour(), *wxBLACK);
        // Sta&rt game is disabled until the first status check, and dimmed.
        EXPECT_EQ(shown->GetForegroundColour(),
                  expected.id == wxID_OPEN ? wxColour(128, 128, 128) : *wxWHITE);
    }
    EXPECT_EQ(messagePanel()->GetRect(), wxRect(96, 180, 288, 120));
    EXPECT_TRUE(messagePanel()->IsMultiLine());
    EXPECT_TRUE(messagePanel()->IsEditable());
    EXPECT_EQ(messagePanel()->GetBackgroundColour(), *wxBLACK);
    EXPECT_EQ(messagePanel()->GetForegroundColour(), *wxWHITE);
}

// Every status check sets the label's colour with the state: here the one after the run-options
// dialog, with the files that it looks for put in place and taken away again.
TEST_F(LauncherFrameTest, StartGameIsDimmedExactlyWhileItIsDisabled)
{
    showFrameAt(wxPoint(100, 100));
    wxButton* start = button(wxID_OPEN);
    const auto checkAgain = [&] {
        wxTEST_DIALOG(
            {
                wxCommandEvent click(wxEVT_BUTTON, wxID_PREFERENCES);
                click.SetEventObject(m_frame);
                m_frame->ProcessWindowEvent(click);
            },
            wxExpectDismissableModal<CommandOptions>(wxID_OK));
    };
    const wxColour dimmed(128, 128, 128);
    EXPECT_FALSE(start->IsEnabled());
    EXPECT_EQ(start->GetForegroundColour(), dimmed);

    for (const FilelistItem* list : {packageFiles, basicGameFiles})
        for (; list->fileName; ++list)
            m_gameFolder.write(wxString(list->fileName).ToStdString(), "present");
    checkAgain();
    EXPECT_TRUE(start->IsEnabled());
    EXPECT_EQ(start->GetForegroundColour(), *wxWHITE);

    fs::remove(m_gameFolder.pathOf(wxString(basicGameFiles[0].fileName).ToStdString()));
    checkAgain();
    EXPECT_FALSE(start->IsEnabled());
    EXPECT_EQ(start->GetForegroundColour(), dimmed);
    EXPECT_EQ(start->GetBackgroundColour(), *wxBLACK);
}

TEST_F(LauncherFrameTest, LogLinesReachThePanelWhileTheFrameLivesAndTheEarlierTargetAfterwards)
{
    LogCapture earlier;
    makeFrame();
    wxLogMessage("first status line");
    wxLogMessage("second status line");

    const wxString panel = messagePanel()->GetValue();
    EXPECT_TRUE(panel.StartsWith("Initializing...\n")) << panel;
    EXPECT_TRUE(panel.Contains(": first status line\n")) << panel;
    EXPECT_TRUE(panel.EndsWith(": second status line\n")) << panel;
    EXPECT_FALSE(earlier.text().Contains("status line"));

    destroyFrame();
    wxLogMessage("after the frame");
    EXPECT_TRUE(earlier.text().EndsWith(": after the frame\n")) << earlier.text();
    EXPECT_FALSE(earlier.text().Contains("status line"));
}

TEST_F(LauncherFrameTest, DraggingThePictureKeepsTheGrabbedPointUnderThePointer)
{
    const wxPoint start(200, 150);
    ASSERT_TRUE(pressOnPictureOfFrameAt(start));
    for (const wxPoint& shift : {wxPoint(30, 20), wxPoint(140, -60), wxPoint(-90, 110)})
        dragTo(start + pictureSpot + shift, pictureSpot);

    m_mouse.MouseUp();
    ASSERT_TRUE(yieldUntil([&] { return !m_frame->HasCapture(); }));
    const wxPoint dropped = origin();
    m_mouse.MouseMove(wxGetMousePosition() + wxPoint(25, 25));
    yieldFor(200);
    EXPECT_EQ(origin(), dropped);
}

TEST_F(LauncherFrameTest, APressWhileTheFrameHoldsTheCaptureGoesOnWithTheSameDrag)
{
    const wxPoint start(200, 150);
    ASSERT_TRUE(pressOnPictureOfFrameAt(start));

    // A second press, as when the release of the first one never reached the frame.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(m_frame);
    press.SetLeftDown(true);
    press.SetPosition(pictureSpot);
    m_frame->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(m_frame->HasCapture());
    dragTo(start + pictureSpot + wxPoint(50, 40), pictureSpot);

    m_mouse.MouseUp();
    EXPECT_TRUE(yieldUntil([&] { return !m_frame->HasCapture(); }));
}

TEST_F(LauncherFrameTest, AReleaseOverAnotherWindowStillEndsTheDrag)
{
    const wxPoint start(100, 150);
    showFrameAt(start);
    // Shown later, so it stays above the frame: nothing restacks windows here.
    std::unique_ptr<wxFrame, DestroyWindow> other(new wxFrame(
        nullptr, wxID_ANY, "other", start + wxPoint(600, 0), wxSize(200, 200), wxBORDER_NONE));
    int releasesOnOther = 0;
    other->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent&) { ++releasesOnOther; });
    other->Show();
    ASSERT_TRUE(yieldUntil([&] { return other->IsShownOnScreen(); }));

    m_mouse.MouseMove(start + pictureSpot);
    m_mouse.MouseDown();
    ASSERT_TRUE(yieldUntil([&] { return m_frame->HasCapture(); }));
    const wxPoint overOther = other->GetScreenRect().GetPosition() + wxPoint(100, 100);
    dragTo(overOther, pictureSpot);

    m_mouse.MouseUp();
    EXPECT_TRUE(yieldUntil([&] { return !m_frame->HasCapture(); }));
    m_mouse.MouseMove(overOther + wxPoint(-30, 40));
    yieldFor(200);
    EXPECT_EQ(origin(), overOther - pictureSpot);
    EXPECT_EQ(releasesOnOther, 0);
}

TEST_F(LauncherFrameTest, APressOnAButtonOrOnThePanelStartsNoDrag)
{
    struct Press
    {
        const char* on;
        wxPoint at;
        wxPoint releasedAt; // off the control, so that no button is clicked
    };
    const Press presses[] = {
        {"Run &options", {368, 55}, {368, 140}},
        {"R&eadme", {108, 55}, {220, 60}},
        {"Sta&rt game, disabled", {72, 335}, {60, 260}},
        {"the message panel", {240, 240}, {240, 160}},
    };
    const wxPoint start(300, 200);
    showFrameAt(start);
    int pressesOnFrame = 0;
    m_frame->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
        ++pressesOnFrame;
        event.Skip();
    });
    for (const Press& press : presses) {
        SCOPED_TRACE(press.on);
        m_mouse.MouseMove(start + press.at);
        m_mouse.MouseDown();
        yieldFor(100);
        m_mouse.MouseMove(start + press.releasedAt);
        yieldFor(100);
        m_mouse.MouseUp();
        yieldFor(100);
        EXPECT_EQ(origin(), start);
        EXPECT_FALSE(m_frame->HasCapture());
        EXPECT_EQ(pressesOnFrame, 0);
    }
}

TEST_F(LauncherFrameTest, LosingTheCaptureInTheMiddleOfADragEndsTheDrag)
{
    const wxPoint start(200, 150);
    ASSERT_TRUE(pressOnPictureOfFrameAt(start));
    dragTo(start + pictureSpot + wxPoint(40, 30), pictureSpot);

    // A popup menu takes the pointer away from the frame while the button is still held.
    wxMenu menu;
    menu.Append(wxID_ANY, "item");
    wxTheApp->CallAfter([this] { m_mouse.Char(WXK_ESCAPE); });
    m_frame->PopupMenu(&menu);
    ASSERT_TRUE(yieldUntil([&] { return !m_frame->HasCapture(); }));

    // Whatever moves still reach the frame with the button held move it no more.
    const wxPoint left = origin();
    wxMouseEvent heldMove(wxEVT_MOTION);
    heldMove.SetEventObject(m_frame);
    heldMove.SetLeftDown(true);
    heldMove.SetPosition(pictureSpot + wxPoint(60, 20));
    m_frame->GetEventHandler()->ProcessEvent(heldMove);
    m_mouse.MouseMove(wxGetMousePosition() + wxPoint(30, 30));
    yieldFor(200);
    EXPECT_EQ(origin(), left);
    m_mouse.MouseUp();

    // The next press starts a fresh drag. It is made elsewhere on the picture, since a second
    // press on the same spot this soon would come as a double click.
    const wxPoint otherSpot(240, 60);
    m_mouse.MouseMove(left + otherSpot);
    m_mouse.MouseDown();
    ASSERT_TRUE(yieldUntil([&] { return m_frame->HasCapture(); }));
    dragTo(left + otherSpot + wxPoint(-20, 50), otherSpot);
    m_mouse.MouseUp();
    EXPECT_TRUE(yieldUntil([&] { return !m_frame->HasCapture(); }));
}
