// Reaches the settings editor's controls through the window tree, as a user sees them: by their
// labels, by the box that holds them, or by their ids.
#pragma once

#include "WxTestSupport.h"
#include "wxCheckRadioBox.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

template <class T> void collect(wxWindow* root, std::vector<T*>& found)
{
    for (wxWindow* child : root->GetChildren()) {
        if (auto window = dynamic_cast<T*>(child))
            found.push_back(window);
        collect(child, found);
    }
}

template <class T> std::vector<T*> descendants(wxWindow* root)
{
    std::vector<T*> found;
    collect(root, found);
    return found;
}

template <class T> T* labelled(wxWindow* root, const wxString& label)
{
    for (T* window : descendants<T>(root))
        if (window->GetLabel() == label)
            return window;
    return nullptr;
}

// A stand-in for the main window as the dialog's parent; it goes after the dialogs made on it.
class ParentWindow
{
public:
    ParentWindow()
        : m_frame(new wxFrame(nullptr, wxID_ANY, "Quorvane Launcher", wxPoint(100, 80),
                              wxSize(480, 360)))
    {
    }
    ~ParentWindow()
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxFrame* get() const { return m_frame; }

private:
    wxFrame* m_frame;
};

class SettingsDialogProbe
{
public:
    explicit SettingsDialogProbe(wxDialog& dialog) : m_dialog(dialog) {}

    wxRadioBox* radioBox(const wxString& label) const
    {
        return labelled<wxRadioBox>(&m_dialog, label);
    }
    wxCheckBox* checkBox(const wxString& label) const
    {
        return labelled<wxCheckBox>(&m_dialog, label);
    }
    wxButton* save() const { return dynamic_cast<wxButton*>(m_dialog.FindWindow(6020)); }
    wxButton* cancel() const { return dynamic_cast<wxButton*>(m_dialog.FindWindow(6021)); }

    // The combo box inside the resolution box of that label ("Menu resolution", ...).
    wxComboBox* combo(const wxString& boxLabel) const
    {
        for (wxComboBox* combo : descendants<wxComboBox>(&m_dialog)) {
            auto sizer = dynamic_cast<wxStaticBoxSizer*>(combo->GetContainingSizer());
            if (sizer && sizer->GetStaticBox()->GetLabel() == boxLabel)
                return combo;
        }
        return nullptr;
    }

    wxCheckRadioBox* ingameGroup() const
    {
        const auto groups = descendants<wxCheckRadioBox>(&m_dialog);
        return groups.size() == 1 ? groups.front() : nullptr;
    }

    // The values the in-game group reports as checked, in its own order.
    std::vector<std::string> checkedIngame() const
    {
        wxString values[15];
        int count = 15;
        ingameGroup()->GetChecked(values, &count);
        std::vector<std::string> result;
        for (int i = 0; i < count; ++i)
            result.push_back(values[i].utf8_string());
        return result;
    }

    // The captions of the in-game check boxes, then the texts of the custom entries.
    std::vector<std::string> ingameEntries() const
    {
        std::vector<std::string> result;
        for (wxCheckBox* box : descendants<wxCheckBox>(ingameGroup()))
            if (box->GetLabel() != "cust:")
                result.push_back(box->GetLabel().utf8_string());
        for (wxTextCtrl* text : descendants<wxTextCtrl>(ingameGroup()))
            result.push_back("cust:" + text->GetValue().utf8_string());
        return result;
    }

    wxTextCtrl* sensitivity() const
    {
        wxStaticText* label = labelled<wxStaticText>(&m_dialog, "Mouse sensitivity");
        const auto fields = descendants<wxTextCtrl>(label->GetParent());
        return fields.size() == 1 ? fields.front() : nullptr;
    }

    // Picks a screen mode as a click on the radio box does.
    void chooseScreenMode(const wxString& caption) const
    {
        wxRadioBox* box = radioBox("Screen control");
        box->SetStringSelection(caption);
        wxCommandEvent event(wxEVT_RADIOBOX, box->GetId());
        event.SetInt(box->GetSelection());
        event.SetString(caption);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }

    // Every value the dialog shows, by the name of its control.
    std::map<std::string, std::string> state() const
    {
        auto onOff = [](wxCheckBox* box) { return box->GetValue() ? "on" : "off"; };
        auto selected = [this](const char* label) {
            return radioBox(label)->GetStringSelection().utf8_string();
        };
        std::string ingame;
        for (const std::string& value : checkedIngame())
            ingame += (ingame.empty() ? "" : " ") + value;
        return {
            {"language", selected("Language")},
            {"screenshots", selected("Screenshots")},
            {"screen control", selected("Screen control")},
            {"menu", combo("Menu resolution")->GetValue().utf8_string()},
            {"movies", combo("Movies resolution")->GetValue().utf8_string()},
            {"failure", combo("Failure resolution")->GetValue().utf8_string()},
            {"in-game", ingame},
            {"sensitivity", sensitivity()->GetValue().utf8_string()},
            {"censorship", onOff(checkBox("Censorship (limit amount of blood and flesh)"))},
            {"resize movies", onOff(checkBox("Resize Movies (fit to screen)"))},
            {"atmospheric sounds", onOff(checkBox("Enable"))},
            {"frequency", selected("Frequency")},
            {"volume", selected("Volume")},
        };
    }

private:
    wxDialog& m_dialog;
};

// Clicks a button as the framework reports a click.
inline void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Answers the message boxes shown while it lives, in order, and fails the test for any
// unexpected box or an answer that was never asked for.
class MessageBoxAnswers
{
public:
    explicit MessageBoxAnswers(std::vector<int> answers)
    {
        for (int answer : answers)
            m_answers.push_back(std::make_unique<wxExpectModal<wxMessageDialog>>(answer));
        for (const auto& answer : m_answers)
            m_hook.AddExpectation(*answer);
    }
    ~MessageBoxAnswers() { m_hook.CheckUnmetExpectations(); }

private:
    std::vector<std::unique_ptr<wxExpectModal<wxMessageDialog>>> m_answers;
    wxTestingModalHook m_hook{__FILE__, __LINE__, "MessageBoxAnswers"};
};

// While it lives, the given dialog is shown for real; any other modal dialog that no answer
// expects fails the test and is cancelled instead of waiting for a user.
class RealModal : public wxModalDialogHook
{
public:
    explicit RealModal(wxDialog& dialog) : m_dialog(dialog) { Register(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dialog == &m_dialog)
            return wxID_NONE;
        ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle() << "\"";
        return wxID_CANCEL;
    }

private:
    AllowRealModal m_allow;
    wxDialog& m_dialog;
};

// Shows the dialog modally for real, so that it gets its show event, and runs the steps inside
// its modal loop; they must end the display. Returns the code the display ended with.
inline int showModal(wxDialog& dialog, const std::function<void()>& steps)
{
    RealModal real(dialog);
    dialog.CallAfter([&] {
        steps();
        if (dialog.IsModal()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog.EndModal(-1);
        }
    });
    return dialog.ShowModal();
}
