// Stands in for the C runtime's system() handing a command line to the Windows command
// interpreter, for the one command the launcher gives it: "start /b /i program arguments...",
// which starts the program detached and returns without waiting for it.
#pragma once

#include <functional>

namespace CommandInterpreter {

using Runner = std::function<int(const char* command)>;

// Hands the command to the current runner, the interpreter unless replaced; returns its result.
int run(const char* command);

// Puts another runner in place of the interpreter (an empty one puts the interpreter back) and
// returns the one it replaces.
Runner setRunner(Runner runner);

// The interpreter itself. The command is split at blanks and tabs, with no quoting: "start",
// then any of the switches /b and /i, then the program and its arguments. A relative program
// name is looked for in the working directory first, whatever the case of its letters, and one
// without a '/' then along PATH. A Windows program that the system cannot start itself is
// started through the "wine" found along PATH. "notepad.exe", when there is none, is replaced
// by the desktop's opener, once the files it is to open are found whatever their case. The
// program runs with the launcher's environment, in a session of its own, with its standard input
// from the null device, every signal at its default disposition and none blocked.
//
// Returns 0 when the program was started or there was nothing to start, and 1 when it could not
// be started, which is reported in an error box and on standard error. Like system(), a null
// command returns nonzero: the interpreter is there.
int execute(const char* command);

} // namespace CommandInterpreter
