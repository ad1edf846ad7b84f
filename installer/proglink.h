// TProgLink: makes a program link in the user's Programs folder, one link a call.
#pragma once

#include <string>

namespace brikx {

class TProgLink {
public:
    // Full path of the program the link starts.
    const std::string& SourceName() const { return m_sourceName; }
    void SetSourceName(std::string value) { m_sourceName = std::move(value); }
    // Path of the link file relative to the user's Programs folder ("Orvel\Brikx.lnk").
    const std::string& LinkName() const { return m_linkName; }
    void SetLinkName(std::string value) { m_linkName = std::move(value); }

    // The link file's full path: the Programs folder (registration::programsFolder()), a
    // backslash and LinkName.
    std::string linkPath() const;

    // Saves a Shell Link file at linkPath() that starts SourceName, maximised, in SourceName's
    // folder (with its trailing backslash), described as "No description available"; an
    // existing link of that name is overwritten. The link's own folder is created first (one
    // level, its result ignored). Throws EInOutError when the link file cannot be written, so
    // that a missing link is never taken for a finished installation; ERegistryException when
    // the Programs value is not text.
    void CreateLink();

private:
    std::string m_sourceName;
    std::string m_linkName;
};

}  // namespace brikx
