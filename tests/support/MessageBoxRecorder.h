// A wxTEST_DIALOG expectation that answers a message box with OK and keeps what it showed.
#pragma once

#include <wx/msgdlg.h>
#include <wx/testing.h>

struct MessageBoxSeen
{
    wxString message;
    wxString caption;
    long style = 0;
    wxWindow* parent = nullptr;
};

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
