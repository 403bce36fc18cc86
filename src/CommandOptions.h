#pragma once

#include <string>
#include <vector>
#include <wx/dialog.h>

class wxBoxSizer;
class wxCheckBox;
class wxCheckRadioBox;
class wxRadioBox;
class wxRadioButton;
class wxSizer;
class wxStaticBox;
class wxTextCtrl;
class wxValidator;

// Every unbroken run of characters that are not delimiters, in order; no empty tokens.
std::vector<std::wstring> tokenize(const std::wstring& text, const std::wstring& delimiters);

// The run-options editor: the game's command line as free text and as controls for the
// executable, the switches and the valued options. The command line is kept in "launch.sh" in
// the game folder: it is read each time the dialog is shown and written each time it is hidden.
class CommandOptions : public wxDialog
{
public:
    explicit CommandOptions(wxWindow* parent);
    ~CommandOptions() override;

    // The value fields' validators only filter keystrokes: whatever the fields hold (pasted, or
    // read from the script) is stored as it stands, so "&Store" is never refused.
    bool Validate() override { return true; }

    // Puts the stored command line into the field and sets the controls from it.
    void LoadOptions();
    // Stores the field's text as the command line.
    void SaveOptions();
    // The stored command line, read again; composed from the controls when the script has none.
    std::wstring GetGameCommandLine();

    std::wstring ComposeCommandLine() const;
    void ParseCommandLine(const std::wstring& commandLine);
    // The tokens of the last parsed command line that matched no option, each after a blank.
    const std::wstring& GetUnrecognisedArgs() const { return m_unrecognisedArgs; }

private:
    wxCheckBox* AddOptionCheck(wxStaticBox* box, wxSizer* sizer, int option, int tip);
    wxTextCtrl* AddValueField(wxStaticBox* box, wxSizer* sizer, const wxString& text, int width,
                              const wxValidator& validator, int tip);

    void ReadLaunchScript();
    void WriteLaunchScript();

    void OnShow(wxShowEvent& event);
    void OnOptionChanged(wxCommandEvent& event);
    void OnValueKeyUp(wxKeyEvent& event);
    void OnIgnoredButton(wxCommandEvent& event);

    wxBoxSizer* m_mainSizer;
    wxTextCtrl* m_commandLineText;
    wxRadioBox* m_executableBox;
    wxCheckRadioBox* m_flagsBox;
    wxCheckBox* m_fpsCheck;
    wxTextCtrl* m_fpsText;
    wxCheckBox* m_humanCheck;
    wxTextCtrl* m_humanText;
    wxCheckBox* m_sessionsCheck;
    wxTextCtrl* m_sessionsText;
    wxRadioButton* m_packetNoneButton;
    wxRadioButton* m_packetLoadButton;
    wxRadioButton* m_packetSaveButton;
    wxTextCtrl* m_packetFileText;
    std::wstring m_commandLine;
    std::wstring m_unrecognisedArgs;

    wxDECLARE_EVENT_TABLE();
};
