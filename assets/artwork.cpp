#include "assets/artwork.h"

#include "assets/artwork_data.h"
#include "platform/exception.h"

#include <string>

namespace brikx::artwork {

QImage image(std::string_view name)
{
    for (const data::Picture& picture : data::kPictures) {
        if (picture.name != name)
            continue;
        QImage result;
        // The bytes are PNG made by our own tool at build time: a failure here is a broken
        // build, reported like any other unusable picture.
        if (!result.loadFromData(picture.bytes, static_cast<int>(picture.size), "PNG"))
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
