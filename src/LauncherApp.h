#pragma once

#include "wxImageFrame.h"

#include <memory>
#include <string>
#include <wx/app.h>

class CommandOptions;
class FilelistChecker;

class wxButton;
class wxLog;
class wxTextCtrl;

// The launcher's only window: the background picture with seven buttons and the message panel
// that shows every log message while the window exists. It has no caption, so it is moved by
// dragging the picture.
class LauncherFrame : public wxImageFrame
{
public:
    explicit LauncherFrame(const wxString& title);
    ~LauncherFrame() override;

private:
    void onShow(wxShowEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onMouseMove(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onExit(wxCommandEvent& event);
    void onSettings(wxCommandEvent& event);
    void onRunOptions(wxCommandEvent& event);
    void onStartGame(wxCommandEvent& event);
    void onReadme(wxCommandEvent& event);
    void onLogFile(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);

    // The command interpreter's detached start, with which every started command begins.
    std::wstring startCommandPrefix() const;
    // Starts the command line through the interpreter, in the C library's character set; a line
    // that cannot be given in it is reported and not started.
    void handOver(const wxString& commandLine);

    // Enables "Sta&rt game" only when the package's files and the basic Tarnhollow files are
    // present in the game folder, and says so in the message panel.
    void recheckBasicFiles();
    void enableStartButton(bool enable);

    // Installs the Tarnhollow files from a folder that the user chooses, after verifying them
    // there and asking for confirmation.
    void onInstall(wxCommandEvent& event);
    bool chooseSourceFolder();
    bool sourceFolderHoldsGameFiles();
    bool copyConfirmed();
    void copyGameFiles();

    wxButton* m_exitButton;
    wxButton* m_startButton;
    wxButton* m_installButton;
    wxButton* m_settingsButton;
    wxButton* m_runOptionsButton;
    wxButton* m_readmeButton;
    wxButton* m_logFileButton;
    wxTextCtrl* m_messagePanel;
    wxLog* m_previousLogTarget;
    wxPoint m_dragOffset;
    wxString m_sourceFolder;
    wxString m_gameFolder;
    std::unique_ptr<FilelistChecker> m_fileChecker;
    CommandOptions* m_commandOptions = nullptr;

    wxDECLARE_EVENT_TABLE();
};

class LauncherApp : public wxApp
{
public:
    bool OnInit() override;

private:
    LauncherFrame* m_frame = nullptr;
};

wxDECLARE_APP(LauncherApp);
