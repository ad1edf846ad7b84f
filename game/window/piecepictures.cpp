/*
 * Loads block pictures on first use and keeps them by path, so preload and picture share one cache
 * through entry().
 */
#include "game/window/piecepictures.h"

#include "game/rules/pieces.h"
#include "game/store/blocksets.h"
#include "platform/exception.h"
#include "toolkit/picture.h"

namespace brikx::engine {

std::string blockPicturePath(const QString& installPath, const QString& setIndex, char letter, int rotation)
{
    return blocksets::imagePath(installPath.toStdString(), setIndex.toStdString(), letter, rotation);
}

const PiecePictures::Entry& PiecePictures::entry(const std::string& path)
{
    auto found = m_pictures.find(path);
    if (found != m_pictures.end())
        return found->second;
    // A failed load is kept too, with its message and no image, so the same path is not tried
    // again.
    Entry e;
    try {
        e.image = loadPicture(path);
    } catch (const Exception& error) {
        e.error = QString::fromStdString(error.message());
    }
    return m_pictures.emplace(path, std::move(e)).first->second;
}

void PiecePictures::preload(const QString& installPath, const QString& setIndex)
{
    // Four rotations of each letter. Errors are not reported here; they wait in the entries for
    // picture().
    for (int i = 0; i < kLetterCount; ++i)
        for (int rotation = 1; rotation <= 4; ++rotation)
            entry(blockPicturePath(installPath, setIndex, letterFromIndex(i), rotation));
}

QPixmap PiecePictures::picture(const QString& installPath, const QString& setIndex, char letter, int rotation,
                              QString* error)
{
    const Entry& e = entry(blockPicturePath(installPath, setIndex, letter, rotation));
    // Written on success as well, which clears a message left from an earlier call.
    if (error)
        *error = e.error;
    return e.image;
}

}  // namespace brikx::engine
