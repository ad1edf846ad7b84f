#include "installer/steps.h"

#include "common/names.h"
#include "installer/proglink.h"
#include "installer/registration.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/folderhandle.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"
#include "platform/targettree.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace brikx::install {

namespace {

// Runs WORK; its error leaves with the step named after the cause, so that the user learns
// which part of the installation failed and on what.
template <class F>
void step(const std::string& what, F&& work)
{
    try {
        work();
    } catch (const Exception& e) {
        throw Exception(e.message() + " (" + what + ")");
    }
}

void makeLink(const std::string& program, const char* linkName)
{
    TProgLink link;
    link.SetSourceName(program);
    link.SetLinkName(linkName);
    step("making the link " + link.linkPath(), [&] { link.CreateLink(); });
}

std::string linkStarterCopy()
{
    return sysinfo::windowsDirectory() + "\\" + names::kLinkStarter;
}

// A key of the local machine as it was before the installation wrote it: its values, or
// nothing when it did not exist.
using KeyValues = std::optional<std::vector<std::pair<std::string, RegValue>>>;

KeyValues keyBefore(const char* key)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    if (!reg.openKeyReadOnly(key))
        return std::nullopt;
    std::vector<std::pair<std::string, RegValue>> values;
    for (const std::string& name : reg.valueNames())
        if (std::optional<RegValue> value = reg.readValue(name))
            values.emplace_back(name, *value);
    return values;
}

// Puts KEY back as BEFORE has it, writing only what differs: the hive that refused a value may
// refuse it again, and a value left as it was needs no write.
void putKeyBack(const char* key, const KeyValues& before)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    if (!before) {
        reg.deleteKey(key);
        return;
    }
    if (!reg.openKey(key, true))
        return;
    for (const std::string& name : reg.valueNames()) {
        const bool kept = std::any_of(before->begin(), before->end(), [&](const auto& v) { return v.first == name; });
        if (!kept)
            reg.deleteValue(name);
    }
    for (const auto& [name, value] : *before) {
        const std::optional<RegValue> now = reg.readValue(name);
        if (!now || now->type != value.type || now->data != value.data)
            reg.writeValue(name, value);
    }
    reg.closeKey();
}

// What a run has written so far, taken back newest first when a later step fails.
class Undo {
public:
    void add(std::function<void()> action) { m_actions.push_back(std::move(action)); }
    void run() noexcept
    {
        for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
            try {
                (*it)();
            } catch (const std::exception&) {
                // What cannot be taken back stays; the step's own error is what the user sees.
            }
        }
    }

private:
    std::vector<std::function<void()>> m_actions;
};

}  // namespace

ExtractedItems unpackPackage(const Target& target)
{
    const std::string archive = target.sourceDir + names::kArchive;
    // A bare drive ("C:", from choosing a drive's root) means its root, where the settings and
    // the links point; left alone it would mean the current directory on that drive.
    const bool bareDrive = target.dir.size() == 2 && target.dir[1] == ':';
    std::string entry;
    ExtractedItems made;
    try {
        ExtractPackage(target.sourceDir, bareDrive ? target.dir + "\\" : target.dir, &entry, &made);
    } catch (const EPathObstacle& e) {
        throw Exception("A file is in the way of the folder " + target.dir + "\\" + e.obstacle() + " (unpacking "
                        + target.dir + "\\" + entry + " from " + archive + ")");
    } catch (const Exception& e) {
        if (entry.empty())
            throw Exception(e.message() + " (reading " + archive + ")");
        throw Exception(e.message() + " (unpacking " + target.dir + "\\" + entry + " from " + archive + ")");
    }
    return made;
}

bool copyLinkStarter(const Target& target)
{
    const std::string source = target.sourceDir + names::kLinkStarter;
    bool wasNone = false;
    step("copying " + source + " to " + linkStarterCopy(), [&] {
        File in = File::openRead(source);
        const FolderHandle windows = FolderHandle::open(sysinfo::windowsDirectory());
        PendingFile copy = windows.createPending(names::kLinkStarter, true);
        std::vector<unsigned char> buffer(64 * 1024);
        while (const std::size_t n = in.read(buffer.data(), buffer.size()))
            copy.file().writeExact(buffer.data(), n);
        in.close();
        wasNone = copy.put();
    });
    return wasNone;
}

void writeSettings(const Target& target)
{
    step("writing the settings key HKEY_LOCAL_MACHINE\\" + std::string(names::kSettingsKey),
         [&] { registration::writeSettingsDefaults(target.dir); });
}

void writeUninstallEntry(const Target& target)
{
    step("writing the uninstall entry HKEY_LOCAL_MACHINE\\" + std::string(names::kUninstallKey),
         [&] { registration::writeUninstallEntry(target.dir); });
}

std::string makeProgramGroup()
{
    std::string group;
    step("reading the Programs folder from HKEY_CURRENT_USER\\" + std::string(names::kShellFoldersKey),
         [&] { group = registration::programGroupFolder(); });
    // At a second installation the group is there already.
    tryCreateDir(group);
    return group;
}

void makeGameLink(const Target& target)
{
    makeLink(target.dir + "\\" + names::kGameExe, names::kGameLink);
}

void makeUninstallLink(const Target& target)
{
    makeLink(target.dir + "\\" + names::kUninstallExe, names::kUninstallLink);
}

void run(const Target& target)
{
    Undo undo;
    try {
        // A Programs value that is not text stops the installation before it writes anything.
        std::string group;
        step("reading the Programs folder from HKEY_CURRENT_USER\\" + std::string(names::kShellFoldersKey),
             [&] { group = registration::programGroupFolder(); });

        const ExtractedItems made = unpackPackage(target);
        const bool bareDrive = target.dir.size() == 2 && target.dir[1] == ':';
        undo.add([made, dir = bareDrive ? target.dir + "\\" : target.dir] { removeExtracted(dir, made); });

        if (copyLinkStarter(target))
            undo.add([] { tryDeleteFile(linkStarterCopy()); });

        const KeyValues settingsBefore = keyBefore(names::kSettingsKey);
        undo.add([settingsBefore] { putKeyBack(names::kSettingsKey, settingsBefore); });
        writeSettings(target);
        const KeyValues entryBefore = keyBefore(names::kUninstallKey);
        undo.add([entryBefore] { putKeyBack(names::kUninstallKey, entryBefore); });
        writeUninstallEntry(target);

        if (!directoryExists(group))
            undo.add([group] { tryRemoveDir(group); });
        makeProgramGroup();
        for (const auto& [linkName, make] : {std::pair{names::kGameLink, &makeGameLink},
                                             std::pair{names::kUninstallLink, &makeUninstallLink}}) {
            const std::string link = registration::programsFolder() + "\\" + linkName;
            if (!fileExists(link))
                undo.add([link] { tryDeleteFile(link); });
            make(target);
        }
    } catch (...) {
        undo.run();
        throw;
    }
}

}  // namespace brikx::install
