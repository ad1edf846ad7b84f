// Test support: a fresh prefix in a temporary folder, made the current prefix through
// BRIKX_PREFIX for the life of the object and removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace brikx::test {

class TempPrefix {
public:
    TempPrefix();
    ~TempPrefix();
    TempPrefix(const TempPrefix&) = delete;
    TempPrefix& operator=(const TempPrefix&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    // Host path of a Windows path below drive C:, e.g. hostC("Brikx\\midi").
    std::filesystem::path hostC(const std::string& relative) const;

private:
    std::filesystem::path m_root;
    std::string m_previous;
    bool m_hadPrevious = false;
};

}  // namespace brikx::test
