// Block sets: how the installed sets are numbered, listed and named on disk. Set i (from 0) is
// listed as "Set " followed by i + 1; its picture for piece letter L ("a" to "g") in rotation R
// (1 to 4) is the file i + L + R + ".bmp" in the install directory's "\blocs\" folder.
#pragma once

#include <string>
#include <vector>

namespace brikx::blocksets {

inline constexpr char kLetters[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g'};

// The most block sets an install may say it holds ("setnumber"). Each set is 28 picture
// files; a count beyond this is a damaged value, and listing it would stall the start.
inline constexpr int kMaxSetCount = 1000;

// The list's items for COUNT installed sets: "Set 1" to "Set COUNT"; none when COUNT < 1.
// Throws Exception naming COUNT when it is above kMaxSetCount, before listing anything.
std::vector<std::string> listItems(int count);

// INSTALLPATH + "\blocs\" + names::blockPictureName(...): the path the game window loads a piece from.
std::string imagePath(const std::string& installPath, const std::string& setIndex, char letter, int rotation);

// The path the Options preview loads for LETTER of set SETINDEX (-1 for no selection): the
// directory part DRIVE + DIRECTORY + "\blocs\" is built in a text of at most 255 characters and
// cut there, then the rotation-1 file name is appended.
std::string previewPath(const std::string& drive, const std::string& directory, int setIndex, char letter);

}  // namespace brikx::blocksets
