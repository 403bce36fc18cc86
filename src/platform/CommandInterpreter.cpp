#include "CommandInterpreter.h"
#include "NameCase.h"

#include <wx/log.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace CommandInterpreter {

namespace {

using Words = std::vector<std::string>;

Runner& currentRunner()
{
    static Runner runner = execute;
    return runner;
}

Words splitAtBlanks(const std::string& command)
{
    const char* const blanks = " \t";
    Words words;
    for (auto start = command.find_first_not_of(blanks); start != std::string::npos;
         start = command.find_first_not_of(blanks, start)) {
        const auto end = command.find_first_of(blanks, start);
        words.push_back(command.substr(start, end - start));
        start = end;
    }
    return words;
}

bool sameWord(const std::string& word, const char* keyword)
{
    return strcasecmp(word.c_str(), keyword) == 0;
}

bool isStartSwitch(const std::string& word)
{
    return sameWord(word, "/b") || sameWord(word, "/i");
}

// The game folder, like Windows, finds a relative name whatever the case of its components.
Words candidatePaths(const std::string& name, bool workingDirectoryFirst)
{
    if (name.front() == '/')
        return {name};
    if (name.find('/') != std::string::npos)
        return {NameCase::findPath(".", name)};
    Words paths;
    if (workingDirectoryFirst)
        paths.push_back(NameCase::findPath(".", name));
    const char* searchPath = std::getenv("PATH");
    std::istringstream folders(searchPath ? searchPath : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty())
            paths.push_back(folder + "/" + name);
    return paths;
}

struct Lookup
{
    std::string path;
    int error;
};

bool isWindowsProgram(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[2];
    return file.read(magic, sizeof magic) && magic[0] == 'M' && magic[1] == 'Z';
}

// The first candidate that is an executable file, or a Windows program, which Wine runs even
// without the execute bit that a copy from a Windows medium lacks; or the reason why none can be
// run.
Lookup findProgram(const Words& candidates)
{
    int error = ENOENT;
    for (const std::string& candidate : candidates) {
        struct stat status;
        if (stat(candidate.c_str(), &status) != 0)
            continue;
        if (S_ISREG(status.st_mode) &&
            (access(candidate.c_str(), X_OK) == 0 || isWindowsProgram(candidate)))
            return {candidate, 0};
        error = EACCES;
    }
    return {std::string(), error};
}

[[noreturn]] void reportToParentAndExit(int report)
{
    const int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

// The launcher ignores some signals and its thread may block others; exec keeps both, so the
// program would start with them.
void restoreDefaultSignals()
{
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Runs in the forked child, so it calls only what is safe there.
[[noreturn]] void becomeProgram(const char* path, char* const* argv, int report)
{
    restoreDefaultSignals();
    setsid();
    const int nullDevice = open("/dev/null", O_RDONLY);
    if (nullDevice < 0 || dup2(nullDevice, STDIN_FILENO) < 0)
        reportToParentAndExit(report);
    if (nullDevice != STDIN_FILENO)
        close(nullDevice);
    execve(path, argv, environ);
    reportToParentAndExit(report);
}

// Runs in the intermediate child: starts the program and leaves at once.
[[noreturn]] void forkProgramAndExit(const char* path, char* const* argv, int report)
{
    const pid_t program = fork();
    if (program == 0)
        becomeProgram(path, argv, report);
    if (program < 0)
        reportToParentAndExit(report);
    _exit(0);
}

// The program is started by an intermediate child that exits at once, so the launcher reaps
// that child here and the program is never its child: nothing is left to reap later, and the
// program lives on after the launcher. A close-on-exec pipe carries an exec failure back.
// Returns 0 or the error number of the failure.
int startDetached(const std::string& path, const Words& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t intermediate = fork();
    if (intermediate == 0)
        forkProgramAndExit(path.c_str(), argv.data(), report[1]);
    const int forkError = intermediate < 0 ? errno : 0;
    close(report[1]);
    if (intermediate > 0)
        while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
        }
    int error = forkError;
    while (read(report[0], &error, sizeof error) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return error;
}

int report(const wxString& text)
{
    std::fprintf(stderr, "%s\n", static_cast<const char*>(text.mb_str()));
    wxMessageBox(text, "Start", wxOK | wxICON_ERROR);
    return 1;
}

int reportFailure(const std::string& program, int error)
{
    return report(wxString::Format("Cannot start \"%s\": %s", wxString(program.c_str()),
                                   wxSysErrorMsgStr(error)));
}

int startOrReport(const std::string& name, const Lookup& program, const Words& arguments)
{
    const int error = program.error == 0 ? startDetached(program.path, arguments) : program.error;
    return error == 0 ? 0 : reportFailure(name, error);
}

int startThroughWine(const std::string& path, Words arguments)
{
    const Lookup wine = findProgram(candidatePaths("wine", false));
    if (wine.error == ENOENT)
        return report(wxString::Format(
            "Cannot start \"%s\": it is a Windows program, and Wine is not installed.",
            wxString(arguments.front().c_str())));
    arguments.front() = path;
    arguments.insert(arguments.begin(), "wine");
    return startOrReport("wine", wine, arguments);
}

// The file's name as the game folder spells it, whatever the case of its letters.
std::string spelledInGameFolder(const std::string& name)
{
    return name.front() == '/' ? name : NameCase::findPath(".", name).substr(2);
}

// Notepad finds its files whatever the case of their names and tells the user about a missing
// one; the desktop's opener only writes on the terminal.
int openWithDesktop(Words arguments)
{
    arguments.front() = "xdg-open";
    const Lookup viewer = findProgram(candidatePaths(arguments.front(), false));
    for (auto file = arguments.begin() + 1; viewer.error == 0 && file != arguments.end(); ++file) {
        const std::string found = spelledInGameFolder(*file);
        struct stat status;
        if (stat(found.c_str(), &status) != 0) {
            const int error = errno;
            return report(wxString::Format("Cannot open \"%s\": %s", wxString(file->c_str()),
                                           wxSysErrorMsgStr(error)));
        }
        *file = found;
    }
    return startOrReport(arguments.front(), viewer, arguments);
}

int start(Words arguments)
{
    const std::string name = arguments.front();
    const Lookup program = findProgram(candidatePaths(name, true));
    // There is no Notepad here; the desktop opens the file with its own viewer.
    if (program.error == ENOENT && name == "notepad.exe")
        return openWithDesktop(std::move(arguments));
    if (program.error != 0)
        return reportFailure(name, program.error);
    const int error = startDetached(program.path, arguments);
    // Without the execute bit, or where the system is not set up to run Windows programs.
    if ((error == EACCES || error == ENOEXEC) && isWindowsProgram(program.path))
        return startThroughWine(program.path, std::move(arguments));
    return error == 0 ? 0 : reportFailure(name, error);
}

} // namespace

int run(const char* command)
{
    return currentRunner()(command);
}

Runner setRunner(Runner runner)
{
    Runner previous = std::move(currentRunner());
    currentRunner() = runner ? std::move(runner) : Runner(execute);
    return previous;
}

int execute(const char* command)
{
    if (!command)
        return 1;
    const Words words = splitAtBlanks(command);
    if (words.empty())
        return 0;
    if (!sameWord(words.front(), "start")) {
        std::fprintf(stderr, "Not a start command: %s\n", command);
        return 1;
    }
    const auto program = std::find_if_not(words.begin() + 1, words.end(), isStartSwitch);
    return program == words.end() ? 0 : start(Words(program, words.end()));
}

} // namespace CommandInterpreter
