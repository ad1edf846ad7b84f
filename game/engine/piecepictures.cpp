/*
 * Reads the block bitmaps from disk and keeps them by path, so that a lookup during play need not
 * touch a file. Preloading and lookup share one step: it returns the stored entry or reads the
 * file and stores the result. A failed read is stored too, as an error text beside an empty image,
 * so the file is not tried again until the store is emptied.
 */
#include "game/engine/piecepictures.h"

#include "common/names.h"
#include "game/engine/pieces.h"
#include "platform/exception.h"
#include "platform/files.h"

#include <QByteArray>

namespace brikx::engine {

std::string blockPicturePath(const QString& installPath, const QString& setIndex, char letter, int rotation)
{
    // Set index 2, letter a and rotation 3 give a path ending in "2a3.bmp". The digit comes out
    // right only for rotations 0 to 9.
    return installPath.toStdString() + names::kBlocsDir + setIndex.toStdString() + letter
        + char('0' + rotation) + ".bmp";
}

QImage loadBitmap(const std::string& path)
{
    QByteArray bytes;
    try {
        File file = File::openRead(path);
        bytes.resize(qsizetype(file.size()));
        file.readExact(bytes.data(), std::size_t(bytes.size()));
    } catch (const Exception&) {
        // The platform's code says why; the picture's own message names the file instead.
        throw Exception("Cannot open file " + path);
    }
    QImage image;
    if (!image.loadFromData(bytes, "BMP") || image.isNull())
        throw Exception("Bitmap image is not valid");
    return image;
}

const PiecePictures::Entry& PiecePictures::entry(const std::string& path)
{
    auto found = m_pictures.find(path);
    if (found != m_pictures.end())
        return found->second;
    Entry e;
    try {
        e.image = loadBitmap(path);
    } catch (const Exception& error) {
        e.error = QString::fromStdString(error.message());
    }
    return m_pictures.emplace(path, std::move(e)).first->second;
}

void PiecePictures::preload(const QString& installPath, const QString& setIndex)
{
    for (int i = 0; i < kLetterCount; ++i)
        for (int rotation = 1; rotation <= 4; ++rotation)
            entry(blockPicturePath(installPath, setIndex, letterFromIndex(i), rotation));
}

QImage PiecePictures::picture(const QString& installPath, const QString& setIndex, char letter, int rotation,
                              QString* error)
{
    const Entry& e = entry(blockPicturePath(installPath, setIndex, letter, rotation));
    if (error)
        *error = e.error;
    // The error text is written on success as well, where it is empty, so a caller can test it
    // without clearing its string first.
    return e.image;
}

}  // namespace brikx::engine
