/*
 * Starts a program from stored settings and turns a failed start into an exception with a French
 * message. The setters keep the path and the show command in a form Execute can hand on directly.
 * Execute stores the failure number first, and the message is then looked up from that stored
 * number. Texts stay in the 8-bit character set until errorMessage converts them to UTF-8.
 */
#include "uninstall/appexec.h"

#include "archive/ansi.h"
#include "platform/winpath.h"

#include <string_view>

namespace brikx {

namespace {

// One row per number, searched from the top, so order is free but a repeated code would never be
// reached. Texts are split after an escape when the next letter is a to f, because a hex escape
// swallows every hex digit that follows.
struct ErrorRow {
    std::int32_t code;
    std::string_view text;  // Western 8-bit character set
};

// The messages of the older program-start service whose numbers the table keeps.
constexpr ErrorRow kErrorTable[] = {
    {-1, "Pas d'ex\xE9" "cution"},
    {0, "Syst\xE8me d\xE9pass\xE9 en capacit\xE9 m\xE9moire, ex\xE9" "cutable corrompu, ou r\xE9" "allocations invalides"},
    {2, "Fichier non trouv\xE9"},
    {3, "Chemin non trouv\xE9"},
    {5, "Tentative de liaison dynamique \xE0 une t\xE2" "che, ou erreur de partage, ou erreur de protection r\xE9seau"},
    {6, "Librairie n\xE9" "cessitant des segments de donn\xE9" "es s\xE9par\xE9s pour chaque t\xE2" "che"},
    {8, "M\xE9moire insuffisante pour d\xE9marrer l'application"},
    {10, "Version de Windows incorrecte"},
    {11, "Ex\xE9" "cutable invalide, application non Windows, ou erreur dans l'image du fichier .EXE"},
    {12, "Application \xE9" "crite pour un syst\xE8me d'exploitation diff\xE9rent"},
    {13, "Application \xE9" "crite pour MS-DOS 4.0"},
    {14, "Type d'ex\xE9" "cutable inconnu"},
    {15, "Tentative de chargement d'une application en mode r\xE9" "el (d\xE9velopp\xE9" "e pour une version ant\xE9rieure de Windows)"},
    {16, "Tentative de chargement d'une seconde instance d'un ex\xE9" "cutable contenant plusieurs segments de donn\xE9" "es non marqu\xE9s en lecture seule"},
    {19, "Tentative de chargement d'un ex\xE9" "cutable compress\xE9. Le fichier doit \xEAtre d\xE9" "compress\xE9 avant de pouvoir \xEAtre charg\xE9"},
    {20, "Fichier Dynamic-link library (DLL) invalide. Une des DLLs requises pour ex\xE9" "cuter cette application est corrompue"},
    {21, "Application n\xE9" "cessitant des extensions 32-bit"},
};

// That service's numbers from 32 up meant success, so no row can describe such a failure:
// the number is given instead.
constexpr std::int32_t kFirstUntabled = 32;
// In the same 8-bit set as the table, since both go through one conversion.
constexpr std::string_view kSystemErrorPrefix = "Erreur syst\xE8me ";

}  // namespace

void TAppExec::SetExePath(const std::string& value)
{
    if (value == m_exePath)
        return;
    m_exePath = value;
    // "C:\" must keep its backslash, because "C:" alone means the current folder of that drive.
    // "C:\Games\" becomes "C:\Games".
    const bool driveRoot = m_exePath.size() == 3 && m_exePath[1] == ':' && m_exePath[2] == '\\';
    if (m_exePath.size() > 1 && m_exePath.back() == '\\' && !driveRoot)
        m_exePath.pop_back();
}

void TAppExec::SetWindowState(FormState value)
{
    if (value == m_windowState)
        return;
    // The show command changes only here, so it stays in step with the state; the early return
    // relies on both starting as Normal.
    switch (value) {
    case FormState::Normal: m_showCommand = ShowCommand::Normal; break;
    case FormState::Minimized: m_showCommand = ShowCommand::Minimized; break;
    case FormState::Maximized: m_showCommand = ShowCommand::Maximized; break;
    }
    m_windowState = value;
}

std::string TAppExec::commandLine() const
{
    // Blanks inside a parameter are not protected: "a b" reaches the program as two words unless
    // it brings its own quotes.
    std::string line = m_exeName;
    for (const std::string& param : m_exeParams) {
        line += ' ';
        line += param;
    }
    return line;
}

void TAppExec::Execute()
{
    const std::string line = commandLine();
    // The folder is changed before the start and is not changed back afterwards, even when the
    // start fails.
    if (m_changeDir && !m_exePath.empty()) {
        try {
            winpath::setCurrentDirectory(m_exePath);
        } catch (const Exception& e) {
            throw EAppExecChDir(e.message());
        }
    }
    const int code = process::start(line, m_showCommand, m_wait);
    if (code != 0) {
        // Must be stored before the throw, since errorMessage reads it.
        m_errNo = code;
        throw EAppExecWinExec(errorMessage());
    }
    // A successful start without waiting leaves the earlier number in place.
    if (m_wait)
        m_errNo = 0;
}

std::string TAppExec::ErrorText() const
{
    // 31 without a row gives an empty text, while 32 gives the prefix and "32".
    if (m_errNo >= kFirstUntabled)
        return std::string(kSystemErrorPrefix) + std::to_string(m_errNo);
    for (const ErrorRow& row : kErrorTable)
        if (row.code == m_errNo)
            return std::string(row.text);
    return {};
}

std::string TAppExec::errorMessage() const
{
    return ansi::toUtf8(ErrorText());
}

}  // namespace brikx
