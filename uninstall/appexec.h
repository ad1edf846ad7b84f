// TAppExec: a non-visual component that starts a program by one call. It builds a command line
// from a program name and parameters, optionally makes a folder the current one, starts the
// program with a show state for its first window and optionally waits for its end. Failures
// raise errors whose texts come from a fixed table of French messages.
#pragma once

#include "platform/exception.h"
#include "platform/process.h"
#include "toolkit/form.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brikx {

class EAppExec : public Exception {
public:
    using Exception::Exception;
};
// The current directory could not be changed; the message is the failure's own.
class EAppExecChDir : public EAppExec {
public:
    using EAppExec::EAppExec;
};
// The program could not be started; the message is ErrorText() for the system's code.
class EAppExecWinExec : public EAppExec {
public:
    using EAppExec::EAppExec;
};

class TAppExec {
public:
    // Change the current directory to ExePath before starting (when ExePath is not empty).
    bool ChangeDir() const { return m_changeDir; }
    void SetChangeDir(bool value) { m_changeDir = value; }

    // -1 until a start fails or a waited start ends; the system's error code after a failed
    // start; 0 after a waited start.
    std::int32_t ErrNo() const { return m_errNo; }

    // The program: the first word of the command line, found by the system's search rules.
    const std::string& ExeName() const { return m_exeName; }
    void SetExeName(std::string value) { m_exeName = std::move(value); }

    // Parameters, appended in order after one blank each, neither quoted nor escaped: a
    // parameter with blanks carries its own quotes. Setting the list copies the given texts.
    const std::vector<std::string>& ExeParams() const { return m_exeParams; }
    std::vector<std::string>& ExeParams() { return m_exeParams; }
    void SetExeParams(const std::vector<std::string>& value) { m_exeParams = value; }

    // The folder to change to. One trailing backslash is dropped, except from "\" and from a
    // drive root such as "C:\".
    const std::string& ExePath() const { return m_exePath; }
    void SetExePath(const std::string& value);

    // Wait until the started program has ended (the caller's thread blocks, messages too).
    bool Wait() const { return m_wait; }
    void SetWait(bool value) { m_wait = value; }

    // The show state of the new program's first window; sets the show command with it.
    FormState WindowState() const { return m_windowState; }
    void SetWindowState(FormState value);
    // The show command handed to the system: normal 1, minimized 2, maximized 3.
    ShowCommand showCommand() const { return m_showCommand; }

    // The command line Execute starts: ExeName, then a blank and each parameter, whole: a
    // path is never cut, however long (a cut path could name a sibling of the file meant).
    std::string commandLine() const;

    // Changes the directory if asked, then starts the program, waiting for it if asked. Raises
    // EAppExecChDir when the directory cannot be changed (nothing is started, ErrNo unchanged)
    // and EAppExecWinExec with the table's text when the start fails (ErrNo = the system's code).
    void Execute();

    // The message for the current ErrNo as the table stores it, in the Western 8-bit character
    // set (é is byte 233). Empty for a number below 32 without a row; a number from 32 up
    // names itself.
    std::string ErrorText() const;
    // The same message as the programs show it, in UTF-8.
    std::string errorMessage() const;

private:
    bool m_changeDir = true;
    std::int32_t m_errNo = -1;
    std::string m_exeName;
    std::vector<std::string> m_exeParams;
    std::string m_exePath;
    bool m_wait = false;
    FormState m_windowState = FormState::Normal;
    ShowCommand m_showCommand = ShowCommand::Normal;
};

}  // namespace brikx
