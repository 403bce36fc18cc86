#include "LauncherApp.h"
#include "WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

namespace {

template <class T> T* child(wxWindow* parent, wxWindowID id)
{
    return dynamic_cast<T*>(parent->FindWindow(id));
}

wxTextCtrl* messagePanel(wxWindow* frame)
{
    for (wxWindow* window : frame->GetChildren())
        if (auto text = dynamic_cast<wxTextCtrl*>(window))
            return text;
    return nullptr;
}

} // namespace

TEST(LauncherFrame, BeforeTheFirstShowStartIsDisabledAndThePanelHoldsOnlyTheGreeting)
{
    auto frame = new LauncherFrame("Quorvane Launcher");
    auto start = child<wxButton>(frame, wxID_OPEN);
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->IsEnabled());
    ASSERT_NE(messagePanel(frame), nullptr);
    EXPECT_EQ(messagePanel(frame)->GetValue(), "Initializing...\n");
    frame->Destroy();
}
