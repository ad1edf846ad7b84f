// Test support: a fresh prefix in a temporary folder, made the current prefix through
// BRIKX_PREFIX for the life of the object and removed afterwards; likewise a fresh desktop
// data folder through XDG_DATA_HOME, where menu entries land.
#pragma once

#include <filesystem>
#include <string>

namespace brikx::test {

// A fresh, empty temporary folder whose name begins with NAME, removed with all it holds when
// the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class TempPrefix {
public:
    TempPrefix();
    ~TempPrefix();
    TempPrefix(const TempPrefix&) = delete;
    TempPrefix& operator=(const TempPrefix&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& dataHome() const { return m_dataHome; }
    // Host path of a Windows path below drive C:, e.g. hostC("Brikx\\midi").
    std::filesystem::path hostC(const std::string& relative) const;

private:
    std::filesystem::path m_root;
    std::filesystem::path m_dataHome;
    std::string m_previous;
    std::string m_previousData;
    bool m_hadPrevious = false;
    bool m_hadPreviousData = false;
};

}  // namespace brikx::test
