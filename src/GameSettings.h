#pragma once

#include <memory>
#include <wx/dialog.h>

class wxBoxSizer;
class wxCheckBox;
class ConfigFile;
class wxCheckRadioBox;
class wxComboBox;
class wxPanel;
class wxRadioBox;
class wxSizer;
class wxStaticBoxSizer;
class wxTextCtrl;

// The modal editor of the game's configuration file "quorvane.cfg". It reads the file into its
// controls each time it is shown and writes the values back only when the user confirms.
class GameSettings : public wxDialog
{
public:
    explicit GameSettings(wxWindow* parent);
    ~GameSettings() override;

    int ConstantTwo() const { return 2; }

private:
    void AddIngameGroup();
    void AddFrontendPanel();
    wxStaticBoxSizer* AddResolutionBox(wxSizer* row, const wxString& label, const wxString& tip,
                                       int orientation);
    void AddOtherSettings();
    void AddAtmosphericSounds();
    void AddButtonRow();

    void ReadConfig();
    void ReadResolutions();
    void WriteConfig();
    void SetScreenMode(int mode);
    wxComboBox* RebuildCombo(wxComboBox* old, wxStaticBoxSizer* sizer, const wxString* list,
                             const wxString& tip, int mode);

    void OnClose(wxCloseEvent& event);
    void OnShow(wxShowEvent& event);
    void OnScreenMode(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxBoxSizer* m_mainSizer;
    wxRadioBox* m_languageBox;
    wxRadioBox* m_screenshotBox;
    wxRadioBox* m_screenModeBox;
    wxRadioBox* m_atmosFrequencyBox;
    wxRadioBox* m_atmosVolumeBox;
    wxTextCtrl* m_sensitivityText;
    wxCheckBox* m_censorshipCheck;
    wxCheckBox* m_resizeMoviesCheck;
    wxCheckBox* m_atmosSoundsCheck;
    wxComboBox* m_failureResCombo = nullptr;
    wxComboBox* m_moviesResCombo = nullptr;
    wxComboBox* m_menuResCombo = nullptr;
    wxCheckRadioBox* m_ingameResBox;
    wxPanel* m_frontendPanel;
    wxStaticBoxSizer* m_menuResSizer;
    wxStaticBoxSizer* m_moviesResSizer;
    wxStaticBoxSizer* m_failureResSizer;
    wxStaticBoxSizer* m_ingameResSizer;
    wxString m_installPath;
    wxString m_installType;
    wxString m_keyboard;
    std::unique_ptr<ConfigFile> m_config;

    wxDECLARE_EVENT_TABLE();
};

// The index of the first of the count entries equal to the value ignoring case, or -1.
int findIndexNoCase(const wxString* table, int count, const wxString& value);
