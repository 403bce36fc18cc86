/*
 * Sets up the conditions that file tests need and observes the results. The file size limit, its
 * signal handler and the umask belong to the whole process, so they are put back after use. The
 * run without privileges either calls the action directly or forks a child, whose log text returns
 * through a pipe and whose outcome returns as the exit status.
 */
#include "FileTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/log.h>

namespace fs = std::filesystem;

WorkingFolderTest::WorkingFolderTest() : m_workingDirectory(m_folder.path())
{
    fs::permissions(m_folder.path(), fs::perms(0755));
}

std::set<std::string> contentOf(const TempFolder& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
        names.insert(entry.path().lexically_relative(folder.path()).string());
    return names;
}

std::string randomBytes(size_t size)
{
    // Seeding with the size gives the same bytes on every run.
    std::mt19937 generator(size);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

unsigned permissionsOf(const std::string& path)
{
    struct stat status;
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

unsigned currentUmask()
{
    // The mask can be read only by setting it, so the old value is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

PlainLog::PlainLog()
{
    wxLog::DisableTimestamp();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &m_previous);
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays as it was, so that the destructor may raise the soft limit again
    // without privileges.
    const rlimit limit{bytes, m_previous.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}

wxString withoutPrivileges(const std::function<bool()>& action, bool& result)
{
    if (geteuid() != 0) {
        PlainLog log;
        result = action();
        return log.text();
    }
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        PlainLog log;
        // The group changes first, because after setuid the process has no right to change it.
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        const bool done = dropped && action();
        const std::string text = log.text().utf8_string();
        const bool written = write(channel[1], text.data(), text.size()) >= 0;
        // _exit skips the exit handlers and stdio buffers copied from the parent. Codes 0 and 1
        // carry the action's result.
        _exit(!dropped ? 2 : !written ? 3 : done ? 0 : 1);
    }
    // While the parent holds a write end open, read would never report the end of the data.
    close(channel[1]);
    std::string text;
    char buffer[256];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, count);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << "status " << status;
    result = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return wxString::FromUTF8(text);
}
