// Pictures loaded from bitmap files at run time (block pictures, by a Windows path).
#pragma once

#include <QPixmap>

#include <cstddef>
#include <string>

namespace brikx {

// The largest bitmap file loadPicture takes: 8 MiB holds a 1448 x 1448 picture at 32 bits a
// pixel, far beyond any block or window picture.
inline constexpr std::size_t kMaxPictureFileSize = 8u << 20;

// The picture in the bitmap file PATH. Throws Exception "Cannot open file %s" (PATH in place of
// %s) when the file is missing or unreadable, not a plain file or larger than
// kMaxPictureFileSize, "Bitmap image is not valid" when it holds no picture.
QPixmap loadPicture(const std::string& path);

}  // namespace brikx
