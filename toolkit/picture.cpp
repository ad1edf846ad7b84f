/*
 * Reads the whole bitmap file into memory under a size cap, then decodes it from there, so a file
 * that can't be read and data that is no picture end in different exceptions.
 */
#include "toolkit/picture.h"

#include "platform/exception.h"
#include "platform/files.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <vector>

namespace brikx {

QPixmap loadPicture(const std::string& path)
{
    const auto fail = [&] { return Exception("Cannot open file " + path); };
    std::vector<unsigned char> bytes;
    try {
        bytes = readWholeFile(path, kMaxPictureFileSize);
    } catch (const Exception&) {
        throw fail();
    }
    // Shares the storage of bytes without copying it, so bytes must stay alive and unchanged until
    // read() is done.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    // Only Qt's own bitmap reader: letting Qt guess would load every image plugin first.
    QImageReader reader(&buffer, "BMP");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        throw Exception("Bitmap image is not valid");
    return QPixmap::fromImage(image);
}

}  // namespace brikx
