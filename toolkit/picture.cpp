#include "toolkit/picture.h"

#include "platform/exception.h"
#include "platform/files.h"

#include <QImage>

#include <vector>

namespace brikx {

QPixmap loadPicture(const std::string& path)
{
    const auto fail = [&] { return Exception("Cannot open file " + path); };
    std::vector<unsigned char> bytes;
    try {
        File file = File::openRead(path);
        bytes.resize(static_cast<std::size_t>(file.size()));
        file.readExact(bytes.data(), bytes.size());
    } catch (const Exception&) {
        throw fail();
    }
    QImage image;
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size())))
        throw Exception("Bitmap image is not valid");
    return QPixmap::fromImage(image);
}

}  // namespace brikx
