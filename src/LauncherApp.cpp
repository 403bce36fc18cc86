#include "LauncherApp.h"

#include "CommandOptions.h"
#include "FilelistChecker.h"
#include "GameSettings.h"
#include "platform/CommandInterpreter.h"

#include <algorithm>
#include <optional>
#include <string>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#ifndef wxHAS_IMAGES_IN_RESOURCES
#include "../res/quorvane.xpm"
#endif

wxIMPLEMENT_APP_NO_MAIN(LauncherApp);

bool LauncherApp::OnInit()
{
    if (!wxApp::OnInit())
        return false;
    wxInitAllImageHandlers();
    m_frame = new LauncherFrame("Quorvane Launcher");
    m_frame->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    m_frame->Show(true);
    return true;
}

wxBEGIN_EVENT_TABLE(LauncherFrame, wxImageFrame)
    EVT_SHOW(LauncherFrame::onShow)
    EVT_LEFT_DOWN(LauncherFrame::onLeftDown)
    EVT_LEFT_UP(LauncherFrame::onLeftUp)
    EVT_MOTION(LauncherFrame::onMouseMove)
    EVT_MOUSE_CAPTURE_LOST(LauncherFrame::onCaptureLost)
    EVT_BUTTON(wxID_EXIT, LauncherFrame::onExit)
    EVT_BUTTON(wxID_ABOUT, LauncherFrame::onAbout)
    EVT_BUTTON(wxID_OPEN, LauncherFrame::onStartGame)
    EVT_BUTTON(wxID_SETUP, LauncherFrame::onInstall)
    EVT_BUTTON(wxID_PROPERTIES, LauncherFrame::onSettings)
    EVT_BUTTON(wxID_PREFERENCES, LauncherFrame::onRunOptions)
    EVT_BUTTON(wxID_HELP, LauncherFrame::onReadme)
    EVT_BUTTON(wxID_INDEX, LauncherFrame::onLogFile)
wxEND_EVENT_TABLE()

namespace {

const wxSize buttonSize(96, 30);

// The toolkit draws a label in the control's one foreground colour whatever its state, so a
// disabled button is dimmed by hand.
wxColour labelColour(bool enabled)
{
    return wxColour(enabled ? "white" : "grey");
}

// The first failed names of the checker's last walk, one a line, and a closing line when there
// are more than the limit.
wxString problematicFiles(const FilelistChecker& checker, int limit)
{
    wxString list;
    for (int i = 0; i < std::min(checker.failedCount(), limit); ++i)
        list << checker.failedItem(i) << "\n";
    if (checker.failedCount() > limit)
        list << "... (more files are on the list)\n";
    return list;
}

// Appends the text in the C library's character set; false when a character has no form there.
bool appendInLibcCharset(std::string& narrow, const wxString& text)
{
    if (text.empty())
        return true;
    const wxScopedCharBuffer converted = text.mb_str(wxConvLibc);
    narrow.append(converted.data(), converted.length());
    return converted.length() > 0;
}

// A byte of launch.sh that is no UTF-8 is read as one private-use character, which this
// converter encodes back to that byte alone; it encodes a real character >= 0x80 to several.
std::optional<char> keptByte(wxUniChar character)
{
    static const wxMBConvUTF8 keepingBytes(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    const wxString text(character); // the encoded bytes live in it
    const wxScopedCharBuffer encoded = text.mb_str(keepingBytes);
    if (encoded.length() == 1 && static_cast<unsigned char>(encoded[0]) >= 0x80)
        return encoded[0];
    return std::nullopt;
}

// The command in the C library's character set, with the kept bytes given back as they were
// read; nothing when another character has no form there.
std::optional<std::string> narrowCommand(const wxString& command)
{
    std::string narrow;
    wxString pending;
    for (const wxUniChar character : command) {
        const std::optional<char> byte = keptByte(character);
        if (!byte) {
            pending += character;
            continue;
        }
        if (!appendInLibcCharset(narrow, pending))
            return std::nullopt;
        narrow += *byte;
        pending.clear();
    }
    if (!appendInLibcCharset(narrow, pending))
        return std::nullopt;
    return narrow;
}

} // namespace

LauncherFrame::LauncherFrame(const wxString& title)
    : wxImageFrame(nullptr, wxID_ANY, title, "launchermn.jpg", wxBITMAP_TYPE_JPEG),
      m_dragOffset(0, 0)
{
    wxBusyCursor busy;
    SetIcon(wxICON(quorvane));

    auto makeButton = [this](const wxString& label, wxWindowID id, const wxPoint& position) {
        return new wxButton(this, id, label, position, buttonSize, wxBORDER_NONE);
    };
    m_exitButton = makeButton("E&xit", wxID_EXIT, wxPoint(360, 320));
    m_startButton = makeButton("Sta&rt game", wxID_OPEN, wxPoint(24, 320));
    m_startButton->Enable(false);
    m_installButton = makeButton("In&stallation", wxID_SETUP, wxPoint(192, 320));
    m_runOptionsButton = makeButton("Run &options", wxID_PREFERENCES, wxPoint(320, 40));
    m_settingsButton = makeButton("Se&ttings", wxID_PROPERTIES, wxPoint(320, 80));
    m_readmeButton = makeButton("R&eadme", wxID_HELP, wxPoint(60, 40));
    m_logFileButton = makeButton("&Log file", wxID_INDEX, wxPoint(60, 80));

    m_messagePanel = new wxTextCtrl(this, wxID_ANY, "Initializing...\n", wxPoint(96, 180),
                                    wxSize(288, 120), wxTE_MULTILINE);
    m_previousLogTarget = wxLog::SetActiveTarget(new wxLogTextCtrl(m_messagePanel));

    const std::initializer_list<wxWindow*> coloured = {
        m_startButton,  m_exitButton,    m_runOptionsButton, m_settingsButton,
        m_readmeButton, m_logFileButton, m_installButton,    m_messagePanel};
    for (wxWindow* control : coloured) {
        control->SetBackgroundColour(wxColour("black"));
        control->SetForegroundColour(labelColour(control->IsThisEnabled()));
    }

    m_sourceFolder = wxGetHomeDir();
    m_gameFolder = wxGetCwd();
    m_fileChecker = std::make_unique<FilelistChecker>();
}

LauncherFrame::~LauncherFrame()
{
    // Before the panel goes, so that nothing is appended to it while it is being destroyed.
    delete wxLog::SetActiveTarget(m_previousLogTarget);
    if (m_commandOptions)
        m_commandOptions->Destroy();
}

// Runs on every show event, shown or hidden alike; a dialog made by an earlier one stays a
// hidden child until the frame goes.
void LauncherFrame::onShow(wxShowEvent&)
{
    m_commandOptions = new CommandOptions(this);
    recheckBasicFiles();
    m_commandOptions->LoadOptions();
}

void LauncherFrame::onLeftDown(wxMouseEvent& event)
{
    // A press can come while the frame still holds the capture, when its release was missed.
    if (!HasCapture())
        CaptureMouse();
    m_dragOffset = ClientToScreen(event.GetPosition()) - GetPosition();
}

void LauncherFrame::onMouseMove(wxMouseEvent& event)
{
    if (event.Dragging() && event.LeftIsDown() && HasCapture())
        Move(ClientToScreen(event.GetPosition()) - m_dragOffset);
}

void LauncherFrame::onLeftUp(wxMouseEvent&)
{
    if (HasCapture())
        ReleaseMouse();
}

// A drag ends with the capture, however it was lost: onMouseMove moves the frame only while the
// frame holds the capture.
void LauncherFrame::onCaptureLost(wxMouseCaptureLostEvent&) {}

void LauncherFrame::onExit(wxCommandEvent&)
{
    Close(true);
}

void LauncherFrame::onSettings(wxCommandEvent&)
{
    GameSettings settings(this);
    settings.ShowModal();
    // Destroy queues the dialog for deletion and its destructor, at the end of this scope, takes
    // it off the queue again: nothing in between may run an event loop. A stored
    // configuration was written when the dialog closed, before the status check.
    settings.Destroy();
    recheckBasicFiles();
}

void LauncherFrame::onRunOptions(wxCommandEvent&)
{
    m_commandOptions->ShowModal();
    recheckBasicFiles();
}

void LauncherFrame::recheckBasicFiles()
{
    m_fileChecker->clearResults();
    if (!m_fileChecker->verifyList(m_gameFolder.wc_str(), packageFiles)) {
        wxLogMessage(
            "Files which are supposed to be included in Quorvane package are not present.");
        enableStartButton(false);
        return;
    }
    m_fileChecker->clearResults();
    if (!m_fileChecker->verifyList(m_gameFolder.wc_str(), basicGameFiles)) {
        wxLogMessage("Game files which have to be copied from original Qz are not present.");
        enableStartButton(false);
        return;
    }
    enableStartButton(true);
    wxLogMessage("Ready to start the game.");
}

void LauncherFrame::enableStartButton(bool enable)
{
    m_startButton->Enable(enable);
    m_startButton->SetForegroundColour(labelColour(enable));
}

void LauncherFrame::onInstall(wxCommandEvent&)
{
    if (chooseSourceFolder() && sourceFolderHoldsGameFiles() && copyConfirmed())
        copyGameFiles();
    recheckBasicFiles();
}

bool LauncherFrame::chooseSourceFolder()
{
    wxDirDialog dialog(this, "Select \"vorgan\" folder with original Tarnhollow files",
                       m_sourceFolder, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    m_sourceFolder = dialog.GetPath();
    return true;
}

bool LauncherFrame::sourceFolderHoldsGameFiles()
{
    m_fileChecker->clearResults();
    if (m_fileChecker->verifyList(m_sourceFolder.wc_str(), gameFilesToCopy))
        return true;
    wxMessageBox("The folder you've selected doesn't seem to contain files needed by Quorvane.\n"
                 "Please select the proper folder, or try with another release of Tarnhollow.\n"
                 "When you use the CD you should select the \"VORGAN\" folder; for digital "
                 "releases files installed to disk should be enough.\n\n"
                 "List of problematic files:\n" +
                     problematicFiles(*m_fileChecker, 6),
                 "Tarnhollow folder not correct", wxOK | wxICON_EXCLAMATION, this);
    return false;
}

bool LauncherFrame::copyConfirmed()
{
    const int answer = wxMessageBox(
        "The files in selected folder have been checked and are correct.\n"
        "When copied into Quorvane folder, they will allow you to play the game. Do you want to "
        "copy the files from selected folder?",
        "Quorvane files installation", wxYES_NO | wxICON_QUESTION, this);
    if (answer == wxYES)
        return true;
    wxLogMessage("Files copy operation canceled.");
    return false;
}

void LauncherFrame::copyGameFiles()
{
    m_fileChecker->clearResults();
    if (m_fileChecker->copyList(m_gameFolder.wc_str(), gameFilesToCopy, m_sourceFolder.wc_str(),
                                gameFilesToCopy)) {
        wxLogMessage("Installation complete.");
        return;
    }
    wxMessageBox("Some files couldn't be copied. Installation failed.\n\n"
                 "List of problematic files:\n" +
                     problematicFiles(*m_fileChecker, 11),
                 "Failed to copy files", wxOK | wxICON_ERROR, this);
    wxLogMessage("Installation failed.");
}

std::wstring LauncherFrame::startCommandPrefix() const
{
    return L"start /b /i";
}

// The result is deliberately ignored: whatever goes wrong is reported by the interpreter itself.
void LauncherFrame::handOver(const wxString& commandLine)
{
    const std::optional<std::string> command =
        narrowCommand(startCommandPrefix() + L" " + commandLine);
    if (!command) {
        wxLogError("Cannot start \"%s\": the system's character set cannot hold all of its "
                   "characters.",
                   commandLine);
        return;
    }
    CommandInterpreter::run(command->c_str());
}

void LauncherFrame::onStartGame(wxCommandEvent&)
{
    handOver(m_commandOptions->GetGameCommandLine());
}

void LauncherFrame::onReadme(wxCommandEvent&)
{
    handOver("notepad.exe quorvane_readme.txt");
}

void LauncherFrame::onLogFile(wxCommandEvent&)
{
    handOver("notepad.exe quorvane.log");
}

void LauncherFrame::onAbout(wxCommandEvent&)
{
    wxMessageBox(wxString::Format("Welcome to %s!\n\nThis simple application helps to properly "
                                  "execute Quorvane\nrunning under %s.",
                                  wxVERSION_STRING, wxGetOsDescription()),
                 "About Quorvane Launcher", wxOK | wxICON_INFORMATION, this);
}
