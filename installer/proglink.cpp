#include "installer/proglink.h"

#include "installer/registration.h"
#include "platform/files.h"
#include "platform/shelllink.h"
#include "platform/winpath.h"

namespace brikx {

namespace {

// The folder part of PATH without its last separator: what "create this one folder" names.
std::string folderOf(const std::string& path)
{
    std::string folder = winpath::directoryPart(path);
    if (!folder.empty())
        folder.pop_back();
    return folder;
}

}  // namespace

std::string TProgLink::linkPath() const
{
    return registration::programsFolder() + "\\" + m_linkName;
}

void TProgLink::CreateLink()
{
    const std::string link = linkPath();
    const std::string folder = folderOf(link);
    // The group usually exists already; a failure here shows as the save's own error.
    if (!folder.empty())
        tryCreateDir(folder);

    ShellLink shellLink;
    shellLink.setPath(m_sourceName);
    shellLink.setDescription("No description available");
    shellLink.setWorkingDirectory(winpath::directoryPart(m_sourceName));
    shellLink.setShowCommand(ShowCommand::Maximized);
    shellLink.save(link);
}

}  // namespace brikx
