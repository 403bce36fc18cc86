#pragma once

#include <vector>
#include <wx/panel.h>
#include <wx/statbox.h>

class wxCheckBox;
class wxTextCtrl;

// A captioned group of check boxes, three to a row, of which at most a given number may be
// checked: at the limit the unchecked entries are disabled. The last entries may be custom ones,
// a check box with a free-text field whose text is the entry's value. Every toggle by the user
// reaches the parent as one wxEVT_RADIOBOX command event carrying the group's own id.
//
// The owner places m_panel, the inner panel holding the entries, in a wxStaticBoxSizer made on
// the group.
class wxCheckRadioBox : public wxStaticBox
{
public:
    // keys and captions hold n strings (null when n is 0); the last c entries (all of them when
    // c is more than n) are custom.
    wxCheckRadioBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxString* keys,
                    const wxString* captions, unsigned n, unsigned c,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = 0, const wxString& name = wxStaticBoxNameStr);
    ~wxCheckRadioBox() override;

    void Populate(const wxString* keys, const wxString* captions, unsigned n, unsigned c);
    void ClearItems();
    // Checks the entries the values name (ignoring case); other values fill the free custom
    // entries in order, and what is left over is dropped.
    void SetChecked(int limit, const wxString* values, int count);
    // On entry *count is the capacity of values; on return, the number of strings stored.
    void GetChecked(wxString* values, int* count) const;
    void SetToolTips(const wxString& presetTip, const wxString& customTip);
    void EnableUnchecked(bool enable);
    int IndexOfKey(const wxString& value) const;

private:
    void OnCheckBox(wxCommandEvent& event);
    void SendChangeEvent();
    size_t presetCount() const { return m_checkBoxes.size() - m_customTexts.size(); }

    std::vector<wxCheckBox*> m_checkBoxes;
    std::vector<wxTextCtrl*> m_customTexts;
    std::vector<wxString> m_captions;
    std::vector<wxString> m_keys;

public:
    wxPanel* m_panel;

private:
    int m_maxChecked;
    int m_checkedCount;

    wxDECLARE_EVENT_TABLE();
};
