// Pictures loaded from bitmap files at run time (block pictures, by a Windows path).
#pragma once

#include <QPixmap>

#include <string>

namespace brikx {

// The picture in the bitmap file PATH. Throws Exception "Cannot open file %s" (PATH in place of
// %s) when the file is missing or unreadable, "Bitmap image is not valid" when it holds no
// picture.
QPixmap loadPicture(const std::string& path);

}  // namespace brikx
