// Program links in the public Shell Link binary format (".lnk"), the files that the Start
// menu holds: the program a link starts, its description, the working directory and the show
// command for the program's first window. Paths inside a link are Windows paths
// ("C:\Games\Brikx\Brikxgame.exe"), as Windows itself reads them.
#pragma once

#include "platform/showcommand.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace brikx {

// The largest link file load() takes. A link's texts are counted in 16 bits (at most 128 KiB
// each in UTF-16); 1 MiB holds all five of them at their largest, with the item list.
inline constexpr std::size_t kMaxLinkFileSize = 1u << 20;

class ShellLink {
public:
    void setPath(const std::string& path) { m_path = path; }
    const std::string& path() const { return m_path; }
    void setArguments(const std::string& arguments) { m_arguments = arguments; }
    const std::string& arguments() const { return m_arguments; }
    void setDescription(const std::string& description) { m_description = description; }
    const std::string& description() const { return m_description; }
    void setWorkingDirectory(const std::string& directory) { m_workingDirectory = directory; }
    const std::string& workingDirectory() const { return m_workingDirectory; }
    // A link holds Normal, Maximized or MinNoActive, as Windows keeps them: the minimised
    // commands become MinNoActive, every other one Normal.
    void setShowCommand(ShowCommand show);
    ShowCommand showCommand() const { return m_show; }

    // The link as the bytes of a ".lnk" file. The target is described by a LinkInfo: a local
    // base path, or for a "\\server\share\..." path the share and the rest. Texts are
    // stored as UTF-16. Never throws.
    std::vector<unsigned char> toBytes() const;
    // Reads a ".lnk" file's bytes. The target comes from the LinkInfo; a link that has only
    // a relative path gives that instead, and one with only an item list gives an empty path.
    // Throws Exception "The file is not a shell link" when the header is wrong or any part
    // reaches past the bytes. Never reads outside BYTES.
    static ShellLink fromBytes(std::span<const unsigned char> bytes);

    // Writes the link to LINKPATH (a Windows path), replacing a file of that name. Throws
    // EInOutError when the file cannot be written.
    void save(const std::string& linkPath) const;
    // Reads the link file LINKPATH. A relative path inside it is taken from the link's own
    // folder. Throws EInOutError when it cannot be read (5 when it is not a plain file, 223
    // when it is larger than kMaxLinkFileSize), Exception when it is not a link.
    static ShellLink load(const std::string& linkPath);

private:
    std::string m_path;
    std::string m_arguments;
    std::string m_description;
    std::string m_workingDirectory;
    ShowCommand m_show = ShowCommand::Normal;
};

}  // namespace brikx
