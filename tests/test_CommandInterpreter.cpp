/*
 * Starts small shell scripts through CommandInterpreter::execute and judges it by the files those
 * scripts leave behind. The fixture makes a temporary game folder the working directory and puts a
 * tools folder first on PATH; writeProgram plants a script under a label, execute starts it, and
 * outputOf waits for that label's output, because the program runs detached. Scoped helpers change
 * the test process's environment, standard error, standard input or signal state and put it back
 * when they are destroyed. The tests of failed starts look at the return value, the message box
 * and standard error instead.
 */
#include "MessageBoxRecorder.h"
#include "TempFolder.h"
#include "WxTestSupport.h"
#include "platform/CommandInterpreter.h"

#include <gtest/gtest.h>
#include <wx/testing.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for its lifetime. The destructor writes back the value found at
// construction, so it also undoes any setenv of the same variable made in between, which the table
// of failing starts relies on for PATH.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // may no longer hold it afterwards.
        if (const char* previous = std::getenv(name))
            m_previous = previous;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        // An empty optional means the variable did not exist, so it is removed again; setting it
        // to an empty text would leave a different environment.
        if (m_previous)
            setenv(m_name, m_previous->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_previous;
};

// Sends standard error into a file while it is alive.
class StderrCapture
{
public:
    // The duplicate made here keeps the real standard error reachable after descriptor 2 has been
    // pointed at the file.
    explicit StderrCapture(const std::string& file) : m_file(file), m_saved(dup(STDERR_FILENO))
    {
        // Text still buffered from before must reach the old destination, or it would turn up in
        // the capture.
        std::fflush(stderr);
        // Truncation lets successive captures share one file name: each starts empty.
        const int capture = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Replacing the descriptor rather than the stdio stream also catches direct writes to
        // descriptor 2 and those of child processes that inherit it.
        dup2(capture, STDERR_FILENO);
        close(capture);
    }
    ~StderrCapture() { restore(); }

    // Ends the capture before reading, so anything written to standard error later is not in the
    // text. A second call skips the restoring and reads the same file again.
    std::string text()
    {
        restore();
        std::ifstream in(m_file);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

private:
    // Runs from text() and again from the destructor. The -1 in m_saved marks the work as done, so
    // the second run does not touch a descriptor that is already closed.
    void restore()
    {
        if (m_saved < 0)
            return;
        // Flushed while descriptor 2 still leads to the file; after the switch the buffered rest
        // would go to the real standard error and be missing from text().
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    std::string m_file;
    int m_saved;
};

// Points standard input at a file while it is alive, so that what a child inherits is seen.
class ScopedStandardInput
{
public:
    explicit ScopedStandardInput(const std::string& file) : m_saved(dup(STDIN_FILENO))
    {
        // O_CREAT lets the caller name a file that does not exist yet. Standard input is then an
        // ordinary empty file, which can be told apart from /dev/null in a child.
        const int input = open(file.c_str(), O_RDONLY | O_CREAT, 0600);
        dup2(input, STDIN_FILENO);
        close(input);
    }
    ~ScopedStandardInput()
    {
        dup2(m_saved, STDIN_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

// While alive, ignores SIGPIPE (as the launcher does) and SIGHUP, and blocks SIGUSR1 and SIGTERM
// in the calling thread.
class ScopedSignalState
{
public:
    // Ignored signals and the blocked mask both survive fork and exec, so a started program would
    // inherit them unless the launcher resets them. A signal handler would not do for this,
    // because exec sets handled signals back to their default.
    ScopedSignalState()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &m_previousPipe);
        sigaction(SIGHUP, &ignore, &m_previousHangUp);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        sigaddset(&blocked, SIGTERM);
        // The mask belongs to the calling thread, so the object must be destroyed on the thread
        // that created it.
        pthread_sigmask(SIG_BLOCK, &blocked, &m_previousMask);
    }
    ~ScopedSignalState()
    {
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        sigaction(SIGHUP, &m_previousHangUp, nullptr);
        sigaction(SIGPIPE, &m_previousPipe, nullptr);
    }

private:
    struct sigaction m_previousPipe;
    struct sigaction m_previousHangUp;
    sigset_t m_previousMask;
};

// The first fields after the command name in /proc/<pid>/stat, in the order in which processStatus
// reads them. State 'Z' is a zombie: ended, but not yet waited for by its parent.
struct ProcessStatus
{
    char state;
    pid_t parent;
    pid_t group;
    pid_t session;
};

// Gives nothing when the stat file cannot be read, as when the process has ended and been reaped.
std::optional<ProcessStatus> processStatus(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    // The command name in parentheses may hold blanks; the fields after it do not.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    // Cutting two characters past the last parenthesis drops it and the blank. From "42 (a b) S 1
    // 42 42" the rest is "S 1 42 42": state S, parent 1, group 42, session 42.
    ProcessStatus status;
    fields >> status.state >> status.parent >> status.group >> status.session;
    return status;
}

// Lists the ended children that this process has not waited for, by going through all of /proc.
std::vector<pid_t> zombieChildren()
{
    std::vector<pid_t> zombies;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process folders have names of digits alone; the others, such as "self", would make stoi
        // throw.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = std::stoi(name);
        const auto status = processStatus(pid);
        // A process may vanish between the listing and the reading of its status; it then has no
        // status and is passed over.
        if (status && status->parent == getpid() && status->state == 'Z')
            zombies.push_back(pid);
    }
    return zombies;
}

class CommandInterpreterTest : public testing::Test
{
protected:
    // The working directory can change only once the folder exists, which is why inGame is an
    // optional filled here and not a member built with the others.
    void SetUp() override
    {
        fs::create_directories(game);
        fs::create_directories(tools);
        inGame.emplace(game);
    }

    // A stand-in program that runs the shell line and leaves its output in "<label>.out" of
    // the test folder, written in one step.
    void writeProgram(const std::string& path, const std::string& label, const std::string& line)
    {
        // The line is pasted in as shell code, while the output path stands in single quotes. With
        // the label "args" the script fills args.out.tmp and then renames it to args.out, so a
        // waiting test never reads half an output. The rename depends on the line's last command
        // succeeding; if that fails, no args.out appears.
        const std::string out = folder.pathOf(label + ".out");
        std::ofstream(path) << "#!/bin/sh\n{ " << line << "; } > '" << out << ".tmp' && mv '" << out
                            << ".tmp' '" << out << "'\n";
        // The stream above was a temporary and is closed by now, so the script is complete and not
        // open for writing when it is started.
        fs::permissions(path, fs::perms::owner_all);
    }

    // Records one argument a line. The quoted "$@" keeps each argument whole, blanks included;
    // without arguments printf still writes one empty line.
    void writeRecorder(const std::string& path, const std::string& label)
    {
        writeProgram(path, label, "printf '%s\\n' \"$@\"");
    }

    // The output of the stand-in, once it has written it.
    std::optional<std::string> outputOf(const std::string& label)
    {
        // Waits for the default time of yieldUntil, 5000 ms, so a program that never ran fails the
        // comparison instead of hanging the test. An output left from an earlier round would
        // satisfy the wait at once, so a label used twice needs its file removed in between.
        if (!yieldUntil([&] { return folder.exists(label + ".out"); }))
            return std::nullopt;
        return folder.read(label + ".out");
    }

    // Must stay the first member: the paths below are built from it, and being destroyed last it
    // is removed after inGame has left it.
    TempFolder folder;
    const std::string game = folder.pathOf("game");
    const std::string tools = folder.pathOf("tools");
    ScopedEnvironment path{"PATH", tools + ":" + std::getenv("PATH")};
    std::optional<ScopedWorkingDirectory> inGame;
};

} // namespace

TEST_F(CommandInterpreterTest, LooksInTheWorkingDirectoryBeforeThePath)
{
    // The two flags say where a copy is planted. Each copy prints the name of its own folder, so
    // the output tells which one ran.
    struct Case
    {
        std::string program;
        bool inGame;
        bool inTools;
        std::string expectedRunner;
    };
    const Case cases[] = {
        {"both.exe", true, true, "game"},
        {"pathonly.exe", false, true, "tools"},
        {"gameonly.exe", true, false, "game"},
        {"sub/nested.exe", true, true, "game"},
        // A program named by its whole path is that file, never one below the game folder.
        {tools + "/absolute.exe", true, true, "tools"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // "sub/nested.exe" gets the label "nested". The labels differ from case to case, so no
        // round can read another's output.
        const std::string label = fs::path(c.program).stem().string();
        if (c.inGame) {
            // For the absolute program this builds the whole path again below the game folder, a
            // decoy that would print "game" if the leading slash were ignored.
            fs::create_directories(fs::path(game + "/" + c.program).parent_path());
            writeProgram(game + "/" + c.program, label, "echo game");
        }
        if (c.inTools) {
            const bool whole = c.program.front() == '/';
            const std::string path = whole ? c.program : tools + "/" + c.program;
            fs::create_directories(fs::path(path).parent_path());
            writeProgram(path, label, "echo tools");
        }
        EXPECT_EQ(CommandInterpreter::execute(("start /b /i " + c.program).c_str()), 0);
        EXPECT_EQ(outputOf(label), c.expectedRunner + "\n");
    }
}

// Arguments are split at blanks and tabs alone: two blanks in a row separate once, and quotes do
// not group, so "two words" arrives as two arguments with a quote mark on each.
TEST_F(CommandInterpreterTest, ArgumentsReachTheProgramVerbatimWithoutAShell)
{
    writeRecorder(game + "/args.exe", "args");
    EXPECT_EQ(CommandInterpreter::execute("start /b /i args.exe a;b  c|d\te&f $(touch\tpwned) "
                                          "`touch x` >redirected \"two words\" 'q' %PATH% * ~"),
              0);
    EXPECT_EQ(outputOf("args"), "a;b\nc|d\ne&f\n$(touch\npwned)\n`touch\nx`\n>redirected\n"
                                "\"two\nwords\"\n'q'\n%PATH%\n*\n~\n");
    // A shell would have created these in the game folder: the first two through touch, the last
    // through the redirection.
    for (const char* stray : {"pwned", "x", "redirected"})
        EXPECT_FALSE(folder.exists(std::string("game/") + stray)) << stray;
}

// The switches may come in either order, singly or not at all, with blanks and tabs around them;
// none of them may reach the program as an argument.
TEST_F(CommandInterpreterTest, TheStartSwitchesAreTakenInEitherCase)
{
    const char* const prefixes[] = {"start /b /i", "START /B /I", "Start /i /B",
                                    "start",       "start /b",    " \tstart  /b\t/i "};
    int index = 0;
    for (const char* prefix : prefixes) {
        SCOPED_TRACE(prefix);
        // A new label for each prefix, from switches0 on, keeps the output of one round from
        // passing for that of the next.
        const std::string label = "switches" + std::to_string(index++);
        writeRecorder(game + "/" + label + ".exe", label);
        EXPECT_EQ(CommandInterpreter::execute(
                      (std::string(prefix) + " " + label + ".exe -nointro").c_str()),
                  0);
        EXPECT_EQ(outputOf(label), "-nointro\n");
    }
}

TEST_F(CommandInterpreterTest, ReturnsWhileTheDetachedProgramStillRuns)
{
    const std::string go = folder.pathOf("go");
    writeProgram(game + "/waiter.exe", "pid", "echo $$");
    // Appending keeps the execute permission and the first line, so pid.out is there while the
    // script still waits. The loop gives up after 500 rounds of 0.02 s, about 10 s, so a failed
    // test leaves no program running for good.
    std::ofstream(game + "/waiter.exe", std::ios::app)
        << "i=0; while [ ! -e '" << go << "' ] && [ $i -lt 500 ]; do sleep 0.02; i=$((i+1)); "
        << "done\necho finished > '" << folder.pathOf("finished") << "'\n";

    // With a regular file as the launcher's input, finding /dev/null in the program below proves
    // that the launcher replaced it.
    ScopedStandardInput input(folder.pathOf("input"));
    ASSERT_EQ(CommandInterpreter::execute("start /b /i waiter.exe"), 0);
    const auto pidText = outputOf("pid");
    ASSERT_TRUE(pidText);
    const pid_t pid = std::stoi(*pidText);
    const auto status = processStatus(pid);
    ASSERT_TRUE(status);
    EXPECT_NE(status->state, 'Z');
    EXPECT_FALSE(folder.exists("finished"));
    // The program is no longer the launcher's child, and it leads its own group and session, so
    // signals sent to the launcher's group do not reach it.
    EXPECT_NE(status->parent, getpid());
    EXPECT_EQ(status->group, pid);
    EXPECT_EQ(status->session, pid);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/0"), "/dev/null");

    // Creating the file releases the script. Waiting for its last line shows that it outlived the
    // call, and lets it end before the folder is removed.
    std::ofstream(go).flush();
    EXPECT_TRUE(yieldUntil([&] { return folder.exists("finished"); }));
}

TEST_F(CommandInterpreterTest, LeavesNoZombieBehind)
{
    writeProgram(game + "/quick.exe", "quick", "echo $$");
    ASSERT_EQ(CommandInterpreter::execute("start /b /i quick.exe"), 0);
    const auto pidText = outputOf("quick");
    ASSERT_TRUE(pidText);
    const pid_t pid = std::stoi(*pidText);
    // The program must have ended before the search means anything; a process still running would
    // not show up as a zombie.
    EXPECT_TRUE(yieldUntil([&] {
        const auto status = processStatus(pid);
        return !status || status->state == 'Z';
    }));
    // The search covers all children of this process, so a helper process left unreaped between
    // launcher and program would be found too.
    EXPECT_EQ(zombieChildren(), std::vector<pid_t>());
}

TEST_F(CommandInterpreterTest, TheProgramGetsTheLaunchersEnvironment)
{
    ScopedEnvironment mark("QUORVANE_TEST_MARK", "passed on");
    writeProgram(game + "/env.exe", "env", "echo \"$QUORVANE_TEST_MARK\"");
    ASSERT_EQ(CommandInterpreter::execute("start /b /i env.exe"), 0);
    EXPECT_EQ(outputOf("env"), "passed on\n");
}

// The program is cp, copying its own status: a shell would change its mask while it runs.
TEST_F(CommandInterpreterTest, TheProgramStartsWithDefaultSignalsAndNoneBlocked)
{
    // Must be in force before execute, since the program takes over the signal state at its start.
    ScopedSignalState launcherSignals;
    const std::string copy = folder.pathOf("status");
    ASSERT_EQ(CommandInterpreter::execute(("start /b /i cp /proc/self/status " + copy).c_str()), 0);
    // cp writes straight to its target without a rename, so the file's existence is not enough.
    // The awaited word comes after the signal lines, which are then complete.
    ASSERT_TRUE(yieldUntil(
        [&] { return folder.read("status").find("nonvoluntary") != std::string::npos; }));
    std::istringstream status(folder.read("status"));
    std::string signalLines;
    // Asking rfind for a match at position 0 tests for a prefix. Both masks are bit sets, so all
    // zeros means that no signal is blocked or ignored.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0)
            signalLines += line + "\n";
    EXPECT_EQ(signalLines, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

// The opener gets each file as the game folder spells it, as Notepad would find it there.
TEST_F(CommandInterpreterTest, WithoutNotepadTheDesktopOpenerOpensTheFileWhateverItsCase)
{
    writeRecorder(tools + "/xdg-open", "opener");
    // The command's spelling and the one on disk. For docs/readme.txt with DOCS/ReadMe.txt on
    // disk, the opener must receive the latter, folder included.
    struct Case
    {
        const char* command;
        const char* file;
    };
    const Case cases[] = {
        {"start /b /i notepad.exe quorvane_readme.txt", "quorvane_readme.txt"},
        {"start /b /i notepad.exe quorvane_readme.txt", "QUORVANE_README.TXT"},
        {"start /b /i notepad.exe quorvane.log", "Quorvane.Log"},
        {"start /b /i notepad.exe docs/readme.txt", "DOCS/ReadMe.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = game + "/" + c.file;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "text\n";
        ASSERT_EQ(CommandInterpreter::execute(c.command), 0);
        EXPECT_EQ(outputOf("opener"), std::string(c.file) + "\n");
        // Both must go before the next round: a leftover file could match the next command in the
        // wrong spelling, and a leftover output would end the wait early.
        fs::remove(file);
        fs::remove(folder.pathOf("opener.out"));
    }
}

// No quorvane.log is created here, so the test also shows that a real notepad.exe is started with
// the name as given, whether or not the file exists.
TEST_F(CommandInterpreterTest, ANotepadFoundOnThePathGetsTheCommandsFiles)
{
    writeRecorder(tools + "/xdg-open", "opener");
    writeRecorder(tools + "/notepad.exe", "notepad");
    ASSERT_EQ(CommandInterpreter::execute("start /b /i notepad.exe quorvane.log"), 0);
    EXPECT_EQ(outputOf("notepad"), "quorvane.log\n");
    EXPECT_FALSE(folder.exists("opener.out"));
}

// The opener is a stand-in for xdg-open, which only writes on the terminal when the file is not
// there.
TEST_F(CommandInterpreterTest, TheDesktopOpenerIsNotStartedForAFileThatIsNotThere)
{
    writeRecorder(tools + "/xdg-open", "opener");
    // A longer name that begins with the wanted one must not count as a match.
    std::ofstream(game + "/quorvane.log.txt") << "not the log\n";
    LogCapture log;
    StderrCapture stderrText(folder.pathOf("stderr"));
    MessageBoxSeen seen;
    int result = 0;
    // The macro runs the call and fails the test if no message box appears; the expectation
    // answers it with OK and fills in seen.
    wxTEST_DIALOG(result = CommandInterpreter::execute("start /b /i notepad.exe quorvane.log"),
                  ExpectMessageBox(&seen));
    const std::string message = "Cannot open \"quorvane.log\": No such file or directory";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(seen.message, message);
    EXPECT_TRUE(seen.style & wxICON_ERROR);
    EXPECT_EQ(stderrText.text(), message + "\n");
    EXPECT_EQ(log.text(), "");
    // An opener started by mistake would run detached and need a moment to leave its output, so
    // checking at once would prove nothing.
    yieldFor(300);
    EXPECT_FALSE(folder.exists("opener.out"));
}

class CommandInterpreterWineTest : public CommandInterpreterTest
{
protected:
    void SetUp() override
    {
        CommandInterpreterTest::SetUp();
        writeProgram(tools + "/wine", "wine", recordArgumentsAndFolder);
    }

    // What the stand-ins record: one argument a line, then the folder they run in.
    std::string recorded(const std::string& arguments)
    {
        // The path is made canonical because the scripts print theirs with pwd -P, which resolves
        // links; otherwise a temporary folder reached through a link would not compare equal.
        return arguments + "in " + fs::canonical(game).string() + "\n";
    }

    // Writes 64 bytes, three and then 61 zeros, that start with the MZ signature of Windows
    // programs and hold nothing that could run.
    static void writeWindowsProgram(const std::string& path, fs::perms permissions)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << "MZ\x90" << std::string(61, '\0');
        fs::permissions(path, permissions);
    }

    const char* const recordArgumentsAndFolder = "printf '%s\\n' \"$@\"; echo \"in $(pwd -P)\"";
};

TEST_F(CommandInterpreterWineTest, AWindowsProgramTheSystemCannotStartRunsThroughWine)
{
    const auto withoutExecuteBit = fs::perms::owner_read | fs::perms::owner_write;
    // The file may lack the execute bit or have it; both must end up at Wine. A program in the
    // game folder is passed as "./" and its spelling on disk, one found on PATH by its full path.
    struct Case
    {
        const char* command;
        std::string file;
        fs::perms permissions;
        std::string wineArguments;
    };
    const Case cases[] = {
        {"start /b /i copied.exe -nointro -fps 25", game + "/copied.exe", withoutExecuteBit,
         "./copied.exe\n-nointro\n-fps\n25\n"},
        {"start /b /i marked.exe -nointro", game + "/marked.exe", fs::perms::owner_all,
         "./marked.exe\n-nointro\n"},
        {"start /b /i quorvane.exe -nointro", game + "/QUORVANE.EXE", withoutExecuteBit,
         "./QUORVANE.EXE\n-nointro\n"},
        {"start /b /i bin/quorvane.exe", game + "/Bin/Quorvane.Exe", withoutExecuteBit,
         "./Bin/Quorvane.Exe\n"},
        {"start /b /i onpath.exe -nocd", tools + "/onpath.exe", withoutExecuteBit,
         tools + "/onpath.exe\n-nocd\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        writeWindowsProgram(c.file, c.permissions);
        EXPECT_EQ(CommandInterpreter::execute(c.command), 0);
        EXPECT_EQ(outputOf("wine"), recorded(c.wineArguments));
        // The cases share the label "wine", so the output has to go before the next wait.
        fs::remove(folder.pathOf("wine.out"));
    }
}

// The files are shell scripts despite their .exe names, so neither the ending nor a different case
// may send them to Wine.
TEST_F(CommandInterpreterWineTest,
       AProgramTheSystemStartsItselfIsStartedDirectlyWhateverTheCaseOfItsName)
{
    struct Case
    {
        const char* command;
        const char* file;
        const char* label;
    };
    const Case cases[] = {
        {"start /b /i quorvane.exe -nointro", "QUORVANE.EXE", "upper"},
        {"start /b /i bin/quorvane.exe -nointro", "BIN/Quorvane.exe", "nested"},
        {"start /b /i Mixed.exe -nointro", "mIXED.exe", "mixed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string path = game + "/" + c.file;
        fs::create_directories(fs::path(path).parent_path());
        writeProgram(path, c.label, recordArgumentsAndFolder);
        EXPECT_EQ(CommandInterpreter::execute(c.command), 0);
        EXPECT_EQ(outputOf(c.label), recorded("-nointro\n"));
    }
    // No extra wait is needed: the output of each program has arrived by now, so the choice
    // between it and Wine was already made.
    EXPECT_FALSE(folder.exists("wine.out"));
}

TEST_F(CommandInterpreterTest, AProgramThatCannotBeStartedIsReportedInABoxAndOnStandardError)
{
    struct Case
    {
        const char* command;
        // Runs right before its own round. A PATH changed here stays changed for the rounds after
        // it, until the fixture's path member restores it, so the cases that need the full PATH
        // stand first.
        std::function<void()> prepare;
        const char* message;
    };
    const Case cases[] = {
        {"start /b /i missing.exe -nointro", [] {},
         "Cannot start \"missing.exe\": No such file or directory"},
        {"start /b /i plain.exe", [&] { std::ofstream(game + "/plain.exe") << "#!/bin/sh\n"; },
         "Cannot start \"plain.exe\": Permission denied"},
        {"start /b /i mail.exe", [&] { std::ofstream(game + "/mail.exe") << "Mail of the team\n"; },
         "Cannot start \"mail.exe\": Permission denied"},
        {"start /b /i folder.exe", [&] { fs::create_directory(game + "/folder.exe"); },
         "Cannot start \"folder.exe\": Permission denied"},
        {"start /b /i broken.exe",
         [&] {
             // The script exists and may be executed, but its interpreter is missing; the system
             // reports that with the same error as a missing program.
             std::ofstream(game + "/broken.exe") << "#!/nonexistent/interpreter\n";
             fs::permissions(game + "/broken.exe", fs::perms::owner_all);
         },
         "Cannot start \"broken.exe\": No such file or directory"},
        {"start /b /i garbage.exe",
         [&] {
             // With the execute bit set and no known format the start fails as such; the expected
             // message shows that the text is not handed to a shell instead.
             std::ofstream(game + "/garbage.exe") << "not a program\n";
             fs::permissions(game + "/garbage.exe", fs::perms::owner_all);
         },
         "Cannot start \"garbage.exe\": Exec format error"},
        {"start /b /i notepad.exe quorvane.log", [&] { setenv("PATH", tools.c_str(), 1); },
         "Cannot start \"xdg-open\": No such file or directory"},
        {"start /b /i quorvane.exe -nointro",
         [&] {
             // The tools folder is empty in this test, so with PATH reduced to it no wine can be
             // found, even where one is installed.
             setenv("PATH", tools.c_str(), 1);
             std::ofstream(game + "/QUORVANE.EXE") << "MZ\x90";
         },
         "Cannot start \"quorvane.exe\": it is a Windows program, and Wine is not installed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        c.prepare();
        // Must stay empty: the box and standard error already carry the message, and a log entry
        // would report it again.
        LogCapture log;
        StderrCapture stderrText(folder.pathOf("stderr"));
        MessageBoxSeen seen;
        int result = 0;
        wxTEST_DIALOG(result = CommandInterpreter::execute(c.command), ExpectMessageBox(&seen));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(seen.message, c.message);
        EXPECT_EQ(seen.caption, "Start");
        EXPECT_TRUE(seen.style & wxICON_ERROR);
        EXPECT_EQ(stderrText.text(), std::string(c.message) + "\n");
        EXPECT_EQ(log.text(), "");
    }
}

// A start with no program after it counts as success. A command without the word start is refused
// with 1, and a null command gives a nonzero value, as std::system does where a command processor
// exists.
TEST_F(CommandInterpreterTest, ACommandWithNothingToStartDoesNothing)
{
    writeRecorder(game + "/run.exe", "run");
    for (const char* command : {"", " \t ", "start", "start /b /i", "START /B"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(CommandInterpreter::execute(command), 0);
    }
    StderrCapture stderrText(folder.pathOf("stderr"));
    EXPECT_EQ(CommandInterpreter::execute("run.exe -nointro"), 1);
    EXPECT_NE(CommandInterpreter::execute(nullptr), 0);
    yieldFor(300);
    EXPECT_FALSE(folder.exists("run.out"));
}
