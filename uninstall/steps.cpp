#include "uninstall/steps.h"

#include "common/names.h"
#include "archive/installlog.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/folderhandle.h"
#include "platform/registry.h"
#include "platform/winpath.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace brikx::uninstall {

namespace {

// The subfolders the package fills, removed once the log has emptied them.
constexpr const char* kDataFolders[] = {"Waves", "Midi", "Blocs"};

std::string below(const std::string& installDir, const std::string& name)
{
    return installDir + "\\" + name;
}

// A component Windows reads as the parent folder: two or more dots once trailing dots and
// blanks are dropped from it.
bool climbs(const std::string& component)
{
    return std::count(component.begin(), component.end(), '.') >= 2
        && component.find_first_not_of(". ") == std::string::npos;
}

// Whether the Windows paths A and B name the same existing folder, links and letter case aside.
// A path that names nothing, or that no Windows path can be, names no folder.
bool sameFolder(const std::string& a, const std::string& b)
{
    try {
        std::error_code ec;
        return std::filesystem::equivalent(winpath::toHost(a), winpath::toHost(b), ec);
    } catch (const EInOutError&) {
        return false;
    }
}

}  // namespace

bool removeProgramLinks(Registry& registry)
{
    registry.setRootKey(RootKey::CurrentUser);
    registry.openKey(names::kShellFoldersKey, false);
    const bool gameLinkGone = tryDeleteFile(registry.readString(names::kPrograms) + "\\" + names::kGameLink);
    const std::string uninstallLink = registry.readString(names::kPrograms) + "\\" + names::kUninstallLink;
    const bool uninstallLinkGone = tryDeleteFile(uninstallLink);
    // Other programs of the maker may still have links in the group: then it stays.
    tryRemoveDir(winpath::directoryPart(uninstallLink));
    registry.closeKey();
    return gameLinkGone && uninstallLinkGone;
}

std::string registeredInstallDirectory(Registry& registry)
{
    registry.setRootKey(RootKey::LocalMachine);
    if (registry.openKeyReadOnly(names::kSettingsKey)) {
        const std::string installDir = registry.readString(names::kDrive) + registry.readString(names::kDirectory);
        registry.closeKey();
        if (!installDir.empty())
            return installDir;
    }
    if (!registry.openKeyReadOnly(names::kUninstallKey))
        return {};
    const std::string command = registry.readString(names::kUninstallString);
    registry.closeKey();
    const std::string suffix = std::string("\\") + names::kUninstallExe;
    if (command.size() > suffix.size() && command.ends_with(suffix))
        return command.substr(0, command.size() - suffix.size());
    return {};
}

void requireRunningFrom(const std::string& installDir, const std::string& programFolder)
{
    if (installDir.empty())
        throw Exception("No installation of Brikx is registered: nothing was removed");
    // A bare drive ("C:") is the drive's root, as the installer put it there.
    const std::string registered = installDir.back() == ':' ? installDir + "\\" : installDir;
    if (!sameFolder(registered, programFolder)) {
        std::string own = programFolder;
        if (own.size() > 3 && own.back() == '\\')
            own.pop_back();
        throw Exception("Brikx is registered in " + installDir + ", but this uninstaller runs from " + own
                        + ": nothing was removed");
    }
}

std::string takeInstallDirectory(Registry& registry)
{
    const std::string installDir = registeredInstallDirectory(registry);
    registry.setRootKey(RootKey::LocalMachine);
    registry.deleteKey(names::kSettingsKey);
    return installDir;
}

void copyPurger(const std::string& installDir, const std::string& windowsDir)
{
    if (installDir.empty())
        throw EInOutError(ioerr::kFileNotFound);
    const std::string target = below(windowsDir, names::kPurgerExe);
    const FolderHandle dir = FolderHandle::open(installDir);
    const std::string source = dir.match(names::kPurgerExe);
    if (dir.kind(source) == EntryKind::None && fileExists(target))
        return;
    // Never through a link or from a FIFO planted in the install directory.
    File in = dir.openRead(source);
    File out = File::create(target);
    std::vector<char> bytes(static_cast<std::size_t>(in.size()));
    in.readExact(bytes.data(), bytes.size());
    out.writeExact(bytes.data(), bytes.size());
    out.close();
    in.close();
}

bool staysInside(const std::string& logLine)
{
    if (logLine.find(':') != std::string::npos)
        return false;
    if (!logLine.empty() && (logLine.front() == '\\' || logLine.front() == '/'))
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = logLine.find_first_of("\\/", start);
        if (climbs(logLine.substr(start, end - start)))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

bool deleteInstalledFiles(const std::string& installDir, const Progress& progress)
{
    const std::string logPath = below(installDir, names::kInstallLog);
    if (!fileExists(logPath))
        return false;
    // Every deletion goes through the directory's handle: a link planted inside it (a folder
    // link in a line's way, say) is never followed out of it.
    const FolderHandle dir = FolderHandle::open(installDir);
    InstallLogReader log(logPath);
    std::string line;
    while (log.readLine(line)) {
        // The log is outside input: a line that would reach beyond the directory is skipped.
        if (!staysInside(line))
            continue;
        dir.tryDeleteFileBelow(line);
        progress(below(installDir, line));
    }
    dir.tryDeleteFileBelow(names::kHelpIndex);
    log.close();
    dir.tryDeleteFileBelow(names::kInstallLog);
    for (const char* folder : kDataFolders)
        dir.tryRemoveFolderBelow(folder);
    return true;
}

void deleteUninstallEntry(Registry& registry)
{
    registry.setRootKey(RootKey::LocalMachine);
    registry.deleteKey(names::kUninstallKey);
}

}  // namespace brikx::uninstall
