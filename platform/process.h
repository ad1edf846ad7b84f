// Starting programs the way the Windows process service does. The program is the command
// line's first word (double quotes group it), found in the caller's own folder, then the
// current folder, then the Windows folder, then the host's PATH; a name without an extension
// is tried with ".exe" first. The child's arguments are the rest of the line split at blanks
// and control characters, double-quoted sections kept whole and without their quotes; nothing
// escapes a quote, so a trailing backslash stays a backslash. The child gets the show command
// for its first window and runs in a session of its own, so it outlives its starter.
#pragma once

#include "platform/showcommand.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brikx::process {

// The words of a command line as the started program receives them (its first word first).
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The host file the first word of COMMANDLINE names after the search, or a Windows system
// error code: 2 not found, 3 a folder on its path missing, 123 a name Windows cannot hold.
struct Resolved {
    std::string hostPath;
    int error = 0;
};
Resolved resolveProgram(const std::string& commandLine);

// Starts COMMANDLINE. With WAIT, returns only when the program has ended. Returns 0 on
// success, else a Windows system error code (2 file not found, 3 path not found, 5 access
// denied, 8 not enough memory, 11 not a program). Never throws.
int start(const std::string& commandLine, ShowCommand show, bool wait);

// Starts the program PATH with ARGUMENTS (the rest of a command line), PATH kept one word
// whatever blanks it holds. A double quote cannot be part of a Windows name and would end the
// program's word early, so a PATH holding one is refused with 123. Otherwise as start().
int startProgram(const std::string& path, const std::string& arguments, ShowCommand show, bool wait);

// The show command this process's starter asked for, handed over once: the first call takes
// it, later calls and children see none.
std::optional<ShowCommand> takeStartupShowCommand();

}  // namespace brikx::process
