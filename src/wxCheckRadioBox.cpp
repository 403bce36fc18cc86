/*
 * Builds the group's entries and keeps the number of checked ones within a limit by disabling the
 * rest. Presets come first in m_checkBoxes and custom entries last, so box i belongs to text field
 * i - presetCount(), a pairing that most methods rely on. A user's click reaches OnCheckBox, which
 * updates the count, enables or disables the unchecked entries and then notifies the parent.
 * SetChecked sets the limit and the checks from code, and GetChecked reads the values back.
 */
#include "wxCheckRadioBox.h"

#include <algorithm>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

// Shared by all the boxes, so one event table entry catches every toggle as it travels up from the
// inner panels.
const wxWindowID entryCheckBoxId = 6000;
const wxString customLabel = "cust:";

} // namespace

wxBEGIN_EVENT_TABLE(wxCheckRadioBox, wxStaticBox)
    EVT_CHECKBOX(entryCheckBoxId, wxCheckRadioBox::OnCheckBox)
wxEND_EVENT_TABLE()

wxCheckRadioBox::wxCheckRadioBox(wxWindow* parent, wxWindowID id, const wxString& label,
                                 const wxString* keys, const wxString* captions, unsigned n,
                                 unsigned c, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : wxStaticBox(parent, id, label, pos, size, style, name), m_panel(new wxPanel(this)),
      m_maxChecked(1), m_checkedCount(0)
{
    Populate(keys, captions, n, c);
}

wxCheckRadioBox::~wxCheckRadioBox()
{
    ClearItems();
}

void wxCheckRadioBox::Populate(const wxString* keys, const wxString* captions, unsigned n,
                               unsigned c)
{
    // Clearing also sets the limit to 0, so after a repeated Populate a call to SetChecked has to
    // supply a new one.
    if (!m_checkBoxes.empty())
        ClearItems();
    m_checkedCount = 0;
    m_keys.assign(keys, keys + n);
    m_captions.assign(captions, captions + n);
    // Keeps n - c from wrapping below zero, as both are unsigned.
    c = std::min(c, n);

    auto grid = new wxGridSizer(3, 2, 2);
    for (unsigned i = 0; i < n - c; ++i) {
        auto box = new wxCheckBox(m_panel, entryCheckBoxId, m_captions[i]);
        box->SetValue(false);
        grid->Add(box, 1, wxALIGN_CENTER_VERTICAL);
        m_checkBoxes.push_back(box);
    }
    for (unsigned i = n - c; i < n; ++i) {
        wxPanel* entry = new wxPanel(m_panel);
        auto row = new wxBoxSizer(wxHORIZONTAL);
        auto box = new wxCheckBox(entry, entryCheckBoxId, customLabel);
        box->SetValue(false);
        row->Add(box, 0, wxALIGN_CENTER_VERTICAL);
        m_checkBoxes.push_back(box);
        // A custom entry's key is only the starting text of its field; its caption is not shown.
        auto text = new wxTextCtrl(entry, wxID_ANY, m_keys[i]);
        row->Add(text, 1, wxALIGN_CENTER_VERTICAL);
        m_customTexts.push_back(text);
        entry->SetSizer(row);
        grid->Add(entry, 1, wxEXPAND);
    }
    m_panel->SetSizer(grid);
    grid->SetMinSize(386, 64);
}

void wxCheckRadioBox::ClearItems()
{
    m_checkedCount = 0;
    m_maxChecked = 0;
    m_captions.clear();
    m_keys.clear();
    // Boxes and fields go before the grid is cleared, because clearing deletes the entry panels
    // and with them any children they still had, leaving these pointers dangling.
    for (wxCheckBox* box : m_checkBoxes)
        box->Destroy();
    m_checkBoxes.clear();
    for (wxTextCtrl* text : m_customTexts)
        text->Destroy();
    m_customTexts.clear();
    if (wxSizer* grid = m_panel->GetSizer()) {
        grid->Clear(true);
        // Deletes the emptied grid too, so that Populate can install a new one.
        m_panel->SetSizer(nullptr);
    }
}

void wxCheckRadioBox::SetChecked(int limit, const wxString* values, int count)
{
    for (wxCheckBox* box : m_checkBoxes)
        box->SetValue(false);
    // An entry that an earlier limit disabled must not stay disabled once checked, or the user
    // could never uncheck it.
    EnableUnchecked(true);
    m_maxChecked = limit;
    m_checkedCount = 0;

    for (int v = 0; v < count; ++v) {
        const int index = IndexOfKey(values[v]);
        if (index >= 0) {
            m_checkBoxes[index]->SetValue(true);
            continue;
        }
        // With 4 presets and 2 custom entries, the first unknown value goes to box 4 and field 0,
        // the next to box 5 and field 1, and a third finds no free box.
        for (size_t i = presetCount(); i < m_checkBoxes.size(); ++i) {
            if (!m_checkBoxes[i]->IsChecked()) {
                m_customTexts[i - presetCount()]->SetValue(values[v]);
                m_checkBoxes[i]->SetValue(true);
                break;
            }
        }
    }

    // Counts boxes, not values, since a repeated key checks one box and a dropped value none. The
    // values are not cut to the limit: with limit 2 and 3 checked, the others stay disabled until
    // the user has unchecked two.
    m_checkedCount =
        static_cast<int>(std::count_if(m_checkBoxes.begin(), m_checkBoxes.end(),
                                       [](wxCheckBox* box) { return box->IsChecked(); }));
    EnableUnchecked(m_checkedCount < m_maxChecked);
}

void wxCheckRadioBox::GetChecked(wxString* values, int* count) const
{
    const int capacity = *count;
    int stored = 0;
    for (size_t i = 0; i < m_checkBoxes.size() && stored < capacity; ++i) {
        if (!m_checkBoxes[i]->IsChecked())
            continue;
        // Values come out in entry order, not in the order given to SetChecked.
        values[stored++] =
            i < presetCount() ? m_keys[i] : m_customTexts[i - presetCount()]->GetValue();
    }
    *count = stored;
}

void wxCheckRadioBox::SetToolTips(const wxString& presetTip, const wxString& customTip)
{
    SetToolTip(presetTip);
    m_panel->SetToolTip(presetTip);
    for (size_t i = 0; i < m_checkBoxes.size(); ++i)
        m_checkBoxes[i]->SetToolTip(i < presetCount() ? presetTip : customTip);
    for (wxTextCtrl* text : m_customTexts)
        text->SetToolTip(customTip);
}

void wxCheckRadioBox::EnableUnchecked(bool enable)
{
    for (size_t i = 0; i < m_checkBoxes.size(); ++i) {
        // Checked entries are left alone so that the user can still uncheck them at the limit.
        if (m_checkBoxes[i]->IsChecked())
            continue;
        m_checkBoxes[i]->Enable(enable);
        if (i >= presetCount())
            m_customTexts[i - presetCount()]->Enable(enable);
    }
}

int wxCheckRadioBox::IndexOfKey(const wxString& value) const
{
    const auto found = std::find_if(m_keys.begin(), m_keys.end(), [&](const wxString& key) {
        return key.IsSameAs(value, false);
    });
    return found == m_keys.end() ? -1 : static_cast<int>(found - m_keys.begin());
}

void wxCheckRadioBox::OnCheckBox(wxCommandEvent& event)
{
    if (event.IsChecked()) {
        // With a limit of 2, the second check brings the count to 2 and disables the rest;
        // unchecking one gives 1 and enables them again.
        if (++m_checkedCount >= m_maxChecked)
            EnableUnchecked(false);
    } else {
        if (--m_checkedCount < m_maxChecked)
            EnableUnchecked(true);
    }
    // Sent last, so a handler finds the entries already enabled or disabled to match.
    SendChangeEvent();
}

void wxCheckRadioBox::SendChangeEvent()
{
    wxCommandEvent event(wxEVT_RADIOBOX, GetId());
    // Names this group as the event's source, so the parent sees the group and not the box that
    // was clicked.
    InitCommandEvent(event);
    event.SetString(wxEmptyString);
    Command(event);
}
