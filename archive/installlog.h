// The install log "Brikx.log" that the package carries into the install directory and the
// uninstaller walks to delete what was installed.
//
// Format: plain text in code page 1252, one installed file per line, its path below the
// install directory without a leading backslash ("Brikxgame.exe", "midi\orvel1.mid"). A line
// ends at a carriage return; a line feed directly after it belongs to the line end, a line
// feed alone does not end a line. The last line needs no line end. A byte 26 (Ctrl-Z) ends
// the file. For the install directory to be emptied, the log names every file the package
// puts there, "Purger.exe" included; it need not name itself or "Brikx.gid".
#pragma once

#include "platform/files.h"

#include <string>
#include <string_view>
#include <vector>

namespace brikx {

// Reads a log line by line, the way the uninstaller deletes: one line, one deletion.
class InstallLogReader {
public:
    // Opens the log (a Windows or host path). Throws EInOutError: 2 when it is missing.
    explicit InstallLogReader(const std::string& path);

    // The next line in UTF-8, without its line end. False at the end of the file or at a
    // Ctrl-Z byte. Throws EInOutError when reading fails.
    bool readLine(std::string& line);

    // Closes the log, reporting a failure.
    void close();

private:
    // The next byte without taking it; -1 at the end of the file.
    int peek();

    File m_file;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

// The lines of a whole log held in memory, by the same rules as InstallLogReader.
std::vector<std::string> parseInstallLog(std::string_view bytes);

// The bytes of a log listing NAMES (UTF-8), each line ended by CR LF. Throws
// brikx::Exception naming the first name that code page 1252 cannot hold or that holds a
// line end or Ctrl-Z, since the log could not give it back.
std::string formatInstallLog(const std::vector<std::string>& names);

}  // namespace brikx
