/*
 * Gives a test its own throwaway folders on disk and takes them away when the owning object goes.
 * One type holds just a folder. The other also points two environment variables at its folders, so
 * code that reads them works on the test's files. The environment belongs to the whole process, so
 * the old values are saved before they are replaced and put back in the destructor.
 */
#include "platform/testprefix.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace brikx::test {

TempFolder::TempFolder(const std::string& name)
{
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string;
    // afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

TempPrefix::TempPrefix()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brikx-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary prefix folder");
    m_root = pattern;
    std::string dataPattern = (std::filesystem::temp_directory_path() / "brikx-test-data-XXXXXX").string();
    if (!mkdtemp(dataPattern.data()))
        throw std::runtime_error("cannot make a temporary data folder");
    m_dataHome = dataPattern;
    // The value is copied before setenv can invalidate the pointer. The flag tells a variable set
    // to nothing from one not set at all.
    if (const char* old = std::getenv("BRIKX_PREFIX")) {
        m_hadPrevious = true;
        m_previous = old;
    }
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
        m_hadPreviousData = true;
        m_previousData = old;
    }
    setenv("BRIKX_PREFIX", m_root.c_str(), 1);
    // Links saved below the Programs folder reach the desktop's menu: never the user's own.
    setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
}

TempPrefix::~TempPrefix()
{
    if (m_hadPrevious)
        setenv("BRIKX_PREFIX", m_previous.c_str(), 1);
    else
        unsetenv("BRIKX_PREFIX");
    if (m_hadPreviousData)
        setenv("XDG_DATA_HOME", m_previousData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(m_dataHome, ignored);
    // Tests make folders read-only to provoke refusals; give them back their rights first.
    for (auto it = std::filesystem::recursive_directory_iterator(m_root, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_root, ignored);
}

std::filesystem::path TempPrefix::hostC(const std::string& relative) const
{
    // "Brikx\\midi" becomes drive_c/Brikx/midi; nothing is created or looked up.
    std::string rel = relative;
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    return m_root / "drive_c" / rel;
}

}  // namespace brikx::test
