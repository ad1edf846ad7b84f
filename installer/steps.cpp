#include "installer/steps.h"

#include "archive/package.h"
#include "common/names.h"
#include "installer/proglink.h"
#include "installer/registration.h"
#include "platform/exception.h"
#include "platform/files.h"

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

}  // namespace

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

void unpackPackage(const Target& target)
{
    const std::string archive = target.sourceDir + names::kArchive;
    // A bare drive ("C:", from choosing a drive's root) means its root, where the settings and
    // the links point; left alone it would mean the current directory on that drive.
    const bool bareDrive = target.dir.size() == 2 && target.dir[1] == ':';
    std::string entry;
    try {
        ExtractPackage(target.sourceDir, bareDrive ? target.dir + "\\" : target.dir, &entry);
    } catch (const Exception& e) {
        if (entry.empty())
            throw Exception(e.message() + " (reading " + archive + ")");
        throw Exception(e.message() + " (unpacking " + target.dir + "\\" + entry + " from " + archive + ")");
    }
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
    writeSettings(target);
    writeUninstallEntry(target);
    makeProgramGroup();
    unpackPackage(target);
    makeGameLink(target);
    makeUninstallLink(target);
}

}  // namespace brikx::install
