// Helpers shared by the tests of file reading, writing and copying.
#pragma once

#include "TempFolder.h"
#include "WxTestSupport.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <wx/string.h>

// A test in a temporary folder that every user may enter, which is its working directory.
class WorkingFolderTest : public testing::Test
{
protected:
    WorkingFolderTest();

    TempFolder m_folder;
    ScopedWorkingDirectory m_workingDirectory;
};

// Every file, folder and link below the folder, as relative paths.
std::set<std::string> contentOf(const TempFolder& folder);

// Bytes that differ from one size to another and repeat nowhere inside.
std::string randomBytes(size_t size);

// The permission bits of the file (a link's target).
unsigned permissionsOf(const std::string& path);

unsigned currentUmask();

// Log lines without the time of day, so that they can be compared whole.
class PlainLog
{
public:
    PlainLog();
    wxString text() const { return m_capture.text(); }

private:
    LogCapture m_capture;
};

// Lets no file of this process grow past the given size, as a full disk would: a write beyond
// it fails instead of raising the signal, which holds for every user, root included.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();

private:
    rlimit m_previous;
    void (*m_previousHandler)(int);
};

// Runs the action where permission refusals happen: in this process for a normal user, and in a
// child process under the "nobody" account when the tests run as root, which permissions do not
// stop. Returns what the action logged, and sets its result. The folders that the action uses
// must be open to every user.
wxString withoutPrivileges(const std::function<bool()>& action, bool& result);
