// Reaches the controls of the run-options dialog through its window tree, the way a user finds
// them: by their labels and by the boxes they stand in.
#pragma once

#include "wxCheckRadioBox.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

// Searches depth first: a child is tested before its own descendants, and those before its next
// sibling. The first window of type T that the predicate accepts ends the search. The root itself
// is not tested, and null means no match.
template <class T, class Match> T* findWindow(wxWindow* root, const Match& match)
{
    for (wxWindow* child : root->GetChildren()) {
        if (auto window = dynamic_cast<T*>(child); window && match(window))
            return window;
        if (T* found = findWindow<T>(child, match))
            return found;
    }
    return nullptr;
}

// A missing label is recorded as a non-fatal test failure, and null is returned.
template <class T> T* windowLabelled(wxWindow* root, const wxString& label)
{
    T* window = findWindow<T>(root, [&](T* candidate) { return candidate->GetLabel() == label; });
    EXPECT_NE(window, nullptr) << "no window labelled \"" << label << "\"";
    return window;
}

// The text field standing in the static box of that label.
inline wxTextCtrl* fieldIn(wxWindow* root, const wxString& boxLabel)
{
    // The predicate accepts any text field, so the first one in tree order is taken when a box
    // holds several.
    return findWindow<wxTextCtrl>(windowLabelled<wxStaticBox>(root, boxLabel),
                                  [](wxTextCtrl*) { return true; });
}

struct CommandOptionsControls
{
    // The lookups run once, here, so the dialog must already have its controls, and the pointers
    // are good only while those controls live.
    explicit CommandOptionsControls(wxWindow* dialog)
        : commandLine(fieldIn(dialog, "Command line")),
          executable(windowLabelled<wxRadioBox>(dialog, "Executable file")),
          flags(findWindow<wxCheckRadioBox>(dialog, [](wxWindow*) { return true; })),
          fpsCheck(windowLabelled<wxCheckBox>(dialog, "Set turns/sec.")),
          fps(fieldIn(dialog, "Game speed")),
          humanCheck(windowLabelled<wxCheckBox>(dialog, "Set human id")),
          human(fieldIn(dialog, "Controlled players")),
          sessionsCheck(windowLabelled<wxCheckBox>(dialog, "Set TCP/IP sessions")),
          sessions(fieldIn(dialog, "Multiplayer peers")),
          packetNone(windowLabelled<wxRadioButton>(dialog, "None")),
          packetLoad(windowLabelled<wxRadioButton>(dialog, "Load")),
          packetSave(windowLabelled<wxRadioButton>(dialog, "Save")),
          packetFile(fieldIn(dialog, "Packet files"))
    {
    }

    // The search starts at the group, so a check box with the same caption elsewhere in the dialog
    // is not found.
    wxCheckBox* flag(const wxString& caption) const
    {
        return windowLabelled<wxCheckBox>(flags, caption);
    }

    // The captions of the checked flags, in the group's order.
    std::vector<wxString> checkedFlags() const
    {
        std::vector<wxString> captions;
        // The predicate never accepts, which turns the search into a walk over every check box in
        // the group. The captions are gathered on the way and the null result is dropped.
        findWindow<wxCheckBox>(flags, [&](wxCheckBox* box) {
            if (box->IsChecked())
                captions.push_back(box->GetLabel());
            return false;
        });
        return captions;
    }

    wxString packetMode() const
    {
        // The first pressed button wins, and an empty text means that none of the three is
        // pressed.
        for (wxRadioButton* button : {packetNone, packetLoad, packetSave})
            if (button->GetValue())
                return button->GetLabel();
        return "";
    }

    wxTextCtrl* commandLine;
    wxRadioBox* executable;
    wxCheckRadioBox* flags;
    wxCheckBox* fpsCheck;
    wxTextCtrl* fps;
    wxCheckBox* humanCheck;
    wxTextCtrl* human;
    wxCheckBox* sessionsCheck;
    wxTextCtrl* sessions;
    wxRadioButton* packetNone;
    wxRadioButton* packetLoad;
    wxRadioButton* packetSave;
    wxTextCtrl* packetFile;
};
