// The status check and the installation, driven through the main window's buttons as a user
// would, with the folder dialog and the message boxes answered by wxTEST_DIALOG expectations.
#include "FilelistChecker.h"
#include "LauncherApp.h"
#include "TempFolder.h"
#include "WxTestSupport.h"

#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/log.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

namespace fs = std::filesystem;

namespace {

// The files that SetUp puts into the game folder, so that the status check gets past the package
// files and reports on the copied ones. Two of them lie in data/, which is why a test that removes
// that folder ends with the packageMissing status.
const char* const packageNames[] = {"data/trovamen.rmz",  "data/sulvane.dat",  "ldata/oskaveth.dat",
                                    "qvdata/lorimbe.dat", "sound/belvara.dat", "quorvane.exe"};

// The list has no length of its own: an entry with a null fileName ends it, so a list passed here
// must have that last entry.
std::vector<std::string> namesOf(const FilelistItem* list)
{
    std::vector<std::string> names;
    for (; list->fileName; ++list)
        names.push_back(wxString(list->fileName).ToStdString());
    return names;
}

// Tests address these names by position, so the order of gameFilesToCopy matters to them, and
// dataNames below must stay after this line because it is built from it.
const std::vector<std::string> tarnhollowNames = namesOf(gameFilesToCopy);

std::string contentFor(const std::string& name)
{
    // The text carries the name and its length grows with it, so a truncated file or one copied
    // under a wrong name compares unequal. For "sound/marshlin.vxq", 18 characters, it is the
    // prefix and the name followed by 5000 + 18 * 37 = 5666 signs.
    return "Tarnhollow " + name + std::string(5000 + name.size() * 37, '#');
}

// The folder dialog on GTK is the toolkit's file chooser, and what it shows and returns lives
// there: the folder it opens in, and the folder the user went to before pressing its button.
// The toolkit is already loaded by wx; its few functions needed here are looked up by name.
class FileChooser
{
public:
    // Keeps the dialog's native widget without owning it, so an object of this class must not
    // outlive the dialog.
    explicit FileChooser(wxDirDialog* dialog) : m_widget(dialog->GetHandle()) {}

    wxString currentFolder() const
    {
        return take(gtkFunction<char*(void*)>("gtk_file_chooser_get_current_folder")(m_widget));
    }
    wxString chosenFile() const
    {
        return take(gtkFunction<char*(void*)>("gtk_file_chooser_get_filename")(m_widget));
    }
    void goTo(const wxString& folder) const
    {
        gtkFunction<int(void*, const char*)>("gtk_file_chooser_set_current_folder")(
            m_widget, folder.utf8_str());
    }

private:
    // The caller supplies the function type and nothing checks it against the real one, so it must
    // match the C signature exactly. A name that isn't found throws instead of leaving a null
    // pointer to be called.
    template <class Function> static Function* gtkFunction(const char* name)
    {
        auto function = reinterpret_cast<Function*>(dlsym(RTLD_DEFAULT, name));
        if (!function)
            throw std::runtime_error(std::string("no ") + name);
        return function;
    }
    // Takes over a string that the toolkit allocated: the text is copied into the result first and
    // freed afterwards. Null, which the chooser returns when it has no folder or file, becomes an
    // empty string, and g_free accepts null.
    static wxString take(char* text)
    {
        const wxString result = wxString::FromUTF8(text ? text : "");
        gtkFunction<void(void*)>("g_free")(text);
        return result;
    }

    void* m_widget;
};

// Answers the folder dialog: checks its text and the folder it opens in, and chooses a folder
// (the answer wxID_OK) or cancels.
class ExpectFolderDialog : public wxExpectModalBase<wxDirDialog, ExpectFolderDialog>
{
public:
    // With any answer other than wxID_OK the chosen folder is never used, so tests that cancel
    // pass an empty one.
    ExpectFolderDialog(const wxString& startFolder, const wxString& chosen, int answer = wxID_OK)
        : m_startFolder(startFolder), m_chosen(chosen), m_answer(answer)
    {
    }

protected:
    int OnInvoked(wxDirDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), "Select \"vorgan\" folder with original Tarnhollow files");
        EXPECT_TRUE(dialog->HasFlag(wxDD_DIR_MUST_EXIST));
        EXPECT_FALSE(dialog->HasFlag(wxDD_CHANGE_DIR));
        const FileChooser chooser(dialog);
        // The chooser changes folder through the event loop and not at once, so the value is
        // polled while events are processed. The same holds for the choice made below.
        EXPECT_TRUE(yieldUntil([&] { return chooser.currentFolder() == m_startFolder; }))
            << "opens in \"" << chooser.currentFolder() << "\"";
        if (m_answer != wxID_OK)
            return m_answer;
        chooser.goTo(m_chosen);
        EXPECT_TRUE(yieldUntil([&] { return chooser.chosenFile() == m_chosen; }));
        // Runs the dialog's own accept step, as its button would, so that the dialog picks up the
        // path from the chooser. Returning wxID_OK alone would not give it the chosen folder.
        dialog->GTKOnAccept();
        return wxID_OK;
    }

private:
    wxString m_startFolder;
    wxString m_chosen;
    int m_answer;
};

// Answers a message box after checking its caption, text and style; whileShown runs while the
// box is up.
class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox>
{
public:
    ExpectBox(const wxString& caption, const wxString& message, long style, int answer,
              std::function<void()> whileShown = {})
        : m_caption(caption), m_message(message), m_style(style), m_answer(answer),
          m_whileShown(std::move(whileShown))
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetCaption(), m_caption);
        EXPECT_EQ(dialog->GetMessage(), m_message);
        // Only the buttons and the icon are compared; other style bits, such as wxCENTRE, are
        // masked out.
        EXPECT_EQ(dialog->GetMessageDialogStyle() & (wxOK | wxYES_NO | wxICON_MASK), m_style);
        // Called before the answer is returned, so it sees the state at a moment when the code
        // that opened the box is still waiting for it.
        if (m_whileShown)
            m_whileShown();
        return m_answer;
    }

private:
    wxString m_caption;
    wxString m_message;
    long m_style;
    int m_answer;
    std::function<void()> m_whileShown;
};

const wxString verificationHeading =
    "The folder you've selected doesn't seem to contain files needed by Quorvane.\n"
    "Please select the proper folder, or try with another release of Tarnhollow.\n"
    "When you use the CD you should select the \"VORGAN\" folder; for digital releases files "
    "installed to disk should be enough.\n\nList of problematic files:\n";
const wxString copyFailureHeading =
    "Some files couldn't be copied. Installation failed.\n\nList of problematic files:\n";
// Ends a list that was cut short. The verification box names at most 6 files and the copy failure
// box at most 11; this line appears from the 7th and the 12th problem on.
const wxString moreFiles = "... (more files are on the list)\n";

ExpectBox verificationBox(const wxString& list)
{
    return ExpectBox("Tarnhollow folder not correct", verificationHeading + list,
                     wxOK | wxICON_EXCLAMATION, wxID_OK);
}

ExpectBox confirmationBox(int answer)
{
    return ExpectBox("Quorvane files installation",
                     "The files in selected folder have been checked and are correct.\nWhen "
                     "copied into Quorvane folder, they will allow you to play the game. Do you "
                     "want to copy the files from selected folder?",
                     wxYES_NO | wxICON_QUESTION, answer);
}

// Every name gets its own line end, the last one too, so moreFiles can be appended directly.
wxString lines(const std::vector<std::string>& names)
{
    wxString text;
    for (const std::string& name : names)
        text << name << "\n";
    return text;
}

const wxString packageMissing =
    "Files which are supposed to be included in Quorvane package are not present.";
const wxString basicMissing =
    "Game files which have to be copied from original Qz are not present.";
const wxString ready = "Ready to start the game.";

class Installation : public testing::Test
{
protected:
    // Starts each test from a complete package, a complete source folder and no copied game files.
    // Timestamps are switched off because the tests compare whole panel lines.
    void SetUp() override
    {
        wxLog::DisableTimestamp();
        for (const char* name : packageNames)
            game.write(name, std::string("package ") + name);
        for (const std::string& name : tarnhollowNames)
            tarnhollow.write(name, contentFor(name));
        frame = new LauncherFrame("Quorvane Launcher");
    }

    void TearDown() override { frame->Destroy(); }

    // The event is processed synchronously: the handler and the dialogs it opens are finished when
    // this returns, as wxTEST_DIALOG needs. The button only has to exist; no pointer is moved.
    void clickInstall()
    {
        auto button = dynamic_cast<wxButton*>(frame->FindWindow(wxID_SETUP));
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_SETUP);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }

    // Finds the panel by type, as the first text control among the frame's direct children.
    wxTextCtrl* panel() const
    {
        for (wxWindow* window : frame->GetChildren())
            if (auto text = dynamic_cast<wxTextCtrl*>(window))
                return text;
        return nullptr;
    }

    // The panel's lines since the previous call.
    std::vector<wxString> newLines()
    {
        const wxString text = panel()->GetValue();
        // wxTOKEN_STRTOK drops empty tokens, so the line end after the last message yields no
        // extra empty line.
        const wxArrayString added = wxStringTokenize(text.Mid(m_seen), "\n", wxTOKEN_STRTOK);
        m_seen = text.length();
        return {added.begin(), added.end()};
    }

    bool startEnabled() const { return frame->FindWindow(wxID_OPEN)->IsEnabled(); }

    // Compares contents and not mere presence, so a file that was emptied or cut counts as not
    // installed.
    bool installedWhole() const
    {
        for (const std::string& name : tarnhollowNames)
            if (game.read(name) != contentFor(name))
                return false;
        return true;
    }

    // Works only as the first choice of a folder in a test, since it expects the dialog to open in
    // the home folder. Afterwards the dialog opens in the source folder, and the closing
    // newLines() call discards the lines logged so far.
    void installEverything()
    {
        wxTEST_DIALOG(clickInstall(), ExpectFolderDialog(wxGetHomeDir(), tarnhollow.path()),
                      confirmationBox(wxID_YES));
        newLines();
    }

    // Members are built in this order and destroyed in reverse: inGame needs the path of game, and
    // its destructor runs while that folder object still exists.
    TempFolder game;
    TempFolder tarnhollow;
    ScopedWorkingDirectory inGame{game.path()};
    LauncherFrame* frame = nullptr;

private:
    // Length of the panel's text at the last newLines() call; this works because the panel's text
    // is only expected to grow.
    size_t m_seen = 0;
};

// The second click shows that cancelling stored no folder: the dialog opens in the home folder
// again.
TEST_F(Installation, ACancelledFolderDialogOnlyChecksAgainAndKeepsTheStartFolder)
{
    newLines();
    wxTEST_DIALOG(clickInstall(), ExpectFolderDialog(wxGetHomeDir(), "", wxID_CANCEL));
    EXPECT_EQ(newLines(), std::vector<wxString>{basicMissing});
    EXPECT_FALSE(startEnabled());

    wxTEST_DIALOG(clickInstall(), ExpectFolderDialog(wxGetHomeDir(), "", wxID_CANCEL));
    EXPECT_EQ(newLines(), std::vector<wxString>{basicMissing});
}

// Names 3 to 8 are removed, exactly six, the longest list shown without the closing moreFiles
// line. File 0 is present in the source, so its absence from the game folder proves that nothing
// is copied before the whole check has passed.
TEST_F(Installation, AFolderLackingSixFilesListsThemAll)
{
    const std::vector<std::string> missing(tarnhollowNames.begin() + 3,
                                           tarnhollowNames.begin() + 9);
    for (const std::string& name : missing)
        fs::remove(tarnhollow.pathOf(name));
    newLines();

    wxTEST_DIALOG(clickInstall(), ExpectFolderDialog(wxGetHomeDir(), tarnhollow.path()),
                  verificationBox(lines(missing)));
    EXPECT_EQ(newLines(), std::vector<wxString>{basicMissing});
    EXPECT_FALSE(game.exists(tarnhollowNames[0]));
}

// Names from 7 on are missing; the box lists 7 to 12 and then moreFiles. The next dialog opens in
// the rejected folder, so the choice is remembered even when the check fails.
TEST_F(Installation, AFolderLackingSevenFilesListsSixAndOpensThereNextTime)
{
    for (size_t i = 7; i < tarnhollowNames.size(); ++i)
        fs::remove(tarnhollow.pathOf(tarnhollowNames[i]));
    newLines();

    wxTEST_DIALOG(
        clickInstall(), ExpectFolderDialog(wxGetHomeDir(), tarnhollow.path()),
        verificationBox(lines({tarnhollowNames.begin() + 7, tarnhollowNames.begin() + 13}) +
                        moreFiles));
    EXPECT_EQ(newLines(), std::vector<wxString>{basicMissing});

    wxTEST_DIALOG(clickInstall(), ExpectFolderDialog(tarnhollow.path(), "", wxID_CANCEL));
}

TEST_F(Installation, DecliningTheCopyCopiesNothing)
{
    newLines();
    wxTEST_DIALOG(clickInstall(), ExpectFolderDialog(wxGetHomeDir(), tarnhollow.path()),
                  confirmationBox(wxID_NO));
    EXPECT_EQ(newLines(), (std::vector<wxString>{"Files copy operation canceled.", basicMissing}));
    for (const std::string& name : tarnhollowNames)
        EXPECT_FALSE(game.exists(name)) << name;
    EXPECT_FALSE(startEnabled());
}

TEST_F(Installation, ConfirmingCopiesEveryFileAndEnablesStarting)
{
    newLines();
    wxTEST_DIALOG(clickInstall(), ExpectFolderDialog(wxGetHomeDir(), tarnhollow.path()),
                  confirmationBox(wxID_YES));
    EXPECT_EQ(newLines(), (std::vector<wxString>{"Installation complete.", ready}));
    EXPECT_TRUE(installedWhole());
    EXPECT_TRUE(startEnabled());
}

TEST_F(Installation, TheGameFolderItselfAsTheSourceLeavesEveryFileWhole)
{
    installEverything();
    // Here each file is its own copy target. A copy that opened the target for writing first would
    // empty the source, which installedWhole() would notice.
    wxTEST_DIALOG(clickInstall(), ExpectFolderDialog(tarnhollow.path(), game.path()),
                  confirmationBox(wxID_YES));
    EXPECT_EQ(newLines(), (std::vector<wxString>{"Installation complete.", ready}));
    EXPECT_TRUE(installedWhole());
}

// A way to make copies fail and the result expected from it. Copying fails for files whose folder
// is removed from the game folder, and for files whose name is already taken there by a folder.
struct CopyFailureCase
{
    const char* name;
    std::vector<std::string> removedFolders;
    std::vector<std::string> foldersInPlaceOfFiles;
    std::vector<std::string> listed;
    bool more;
    wxString status;
};

void PrintTo(const CopyFailureCase& row, std::ostream* out)
{
    *out << row.name;
}

// The cases rely on the first eleven names being just those whose copy fails when data/ is gone.
const std::vector<std::string> dataNames(tarnhollowNames.begin(), tarnhollowNames.begin() + 11);

// "Eleven" fills the list exactly. In "Twelve" the additional sound file is not named but only
// turns on the closing line. In the last case the failed file is not one the status check looks
// for, so the game is ready although the installation failed.
const CopyFailureCase copyFailureCases[] = {
    {"Eleven", {"data"}, {}, dataNames, false, packageMissing},
    {"Twelve", {"data"}, {"sound/elcorin1.vxq"}, dataNames, true, packageMissing},
    {"OneBesideTheBasicFiles", {}, {"sound/marshlin.vxq"}, {"sound/marshlin.vxq"}, false, ready},
};

class CopyFailures : public Installation, public testing::WithParamInterface<CopyFailureCase>
{
};

TEST_P(CopyFailures, AreListedInTheFailureBoxAndThenLoggedAsAFailedInstallation)
{
    const CopyFailureCase& row = GetParam();
    for (const std::string& folder : row.removedFolders)
        fs::remove_all(game.pathOf(folder));
    for (const std::string& name : row.foldersInPlaceOfFiles)
        fs::create_directories(game.pathOf(name));
    newLines();

    // Captured while the failure box is up, to show that the failure is logged only after the user
    // has closed it.
    wxString panelAtBox;
    wxTEST_DIALOG(clickInstall(), ExpectFolderDialog(wxGetHomeDir(), tarnhollow.path()),
                  confirmationBox(wxID_YES),
                  ExpectBox("Failed to copy files",
                            copyFailureHeading + lines(row.listed) + (row.more ? moreFiles : ""),
                            wxOK | wxICON_ERROR, wxID_OK,
                            [&] { panelAtBox = panel()->GetValue(); }));
    EXPECT_FALSE(panelAtBox.Contains("Installation failed."));
    const std::vector<wxString> added = newLines();
    // Only the last two lines are fixed, so they are counted from the end and other messages may
    // come before them.
    ASSERT_GE(added.size(), 2u);
    EXPECT_EQ(added[added.size() - 2], "Installation failed.");
    EXPECT_EQ(added.back(), row.status);
    EXPECT_FALSE(panel()->GetValue().Contains("Installation complete."));
    // Starting depends on the status check alone and not on the outcome of the copy.
    EXPECT_EQ(startEnabled(), row.status == ready);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyFailures, testing::ValuesIn(copyFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
