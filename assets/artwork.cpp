#include "assets/artwork.h"

#include "assets/artwork_data.h"
#include "platform/exception.h"

#include <QBuffer>
#include <QImageReader>

#include <string>

namespace brikx::artwork {

QImage image(std::string_view name)
{
    for (const data::Picture& picture : data::kPictures) {
        if (picture.name != name)
            continue;
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(picture.bytes), qsizetype(picture.size));
        QBuffer buffer(&bytes);
        // Qt's own PNG reader only: letting Qt look for another would load every image plugin.
        QImageReader reader(&buffer, "PNG");
        reader.setAutoDetectImageFormat(false);
        QImage result = reader.read();
        // The bytes are PNG made by our own tool at build time: a failure here is a broken
        // build, reported like any other unusable picture.
        if (result.isNull())
            throw Exception("Bitmap image is not valid");
        return result;
    }
    throw Exception("Unknown picture '" + std::string(name) + "'");
}

std::vector<std::string_view> names()
{
    std::vector<std::string_view> result;
    for (const data::Picture& picture : data::kPictures)
        result.push_back(picture.name);
    return result;
}

}  // namespace brikx::artwork
