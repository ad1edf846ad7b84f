/*
 * Turns block set numbers into list texts and picture paths; the functions keep no state, and both
 * path functions take the file name from names::blockPictureName.
 */
#include "game/store/blocksets.h"

#include "common/names.h"
#include "game/store/settings.h"
#include "platform/exception.h"

namespace brikx::blocksets {

std::vector<std::string> listItems(int count)
{
    if (count > kMaxSetCount)
        throw Exception("The settings name " + std::to_string(count) + " block sets; the game lists at most "
                        + std::to_string(kMaxSetCount));
    std::vector<std::string> items;
    // The shown number is one above the file number: "Set 4" sits at index 3.
    for (int i = 1; i <= count; ++i)
        items.push_back("Set " + std::to_string(i));
    return items;
}

std::string imagePath(const std::string& installPath, const std::string& setIndex, char letter, int rotation)
{
    return installPath + names::kBlocsDir + names::blockPictureName(setIndex, letter, rotation);
}

std::string previewPath(const std::string& drive, const std::string& directory, int setIndex, char letter)
{
    constexpr std::size_t kDirectoryPartCapacity = 255;
    const std::string directoryPart =
        cutToCapacity(InstallPath(drive, directory) + names::kBlocsDir, kDirectoryPartCapacity);
    // Appended after the cut, so a long directory loses its tail but the file name stays whole.
    return directoryPart + names::blockPictureName(std::to_string(setIndex), letter, 1);
}

}  // namespace brikx::blocksets
