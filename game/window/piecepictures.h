// The block pictures of the game window: one file a letter and rotation of a block set, named
// InstallPath + "\blocs\" + set index + letter + rotation + ".bmp". The pictures are read from
// disk when a game starts and kept, so that no step of the game and no refresh waits on a file;
// a picture asked for later than that (a turn of a piece whose set was not loaded) is read then.
#pragma once

#include <QPixmap>
#include <QString>

#include <map>
#include <string>

namespace brikx::engine {

// The file name of a block picture.
std::string blockPicturePath(const QString& installPath, const QString& setIndex, char letter, int rotation);

class PiecePictures {
public:
    // Reads the 28 pictures of one block set that are not held yet. A file that fails is
    // remembered with its error; nothing is thrown.
    void preload(const QString& installPath, const QString& setIndex);
    // Forgets every picture, so that the next start reads the files again.
    void clear() { m_pictures.clear(); }

    // The picture of a letter and rotation. A picture not read yet is read now. When the file
    // failed, returns a null picture and sets ERROR to the load's message; never throws.
    QPixmap picture(const QString& installPath, const QString& setIndex, char letter, int rotation,
                   QString* error = nullptr);

private:
    struct Entry {
        QPixmap image;
        QString error;
    };
    const Entry& entry(const std::string& path);

    std::map<std::string, Entry> m_pictures;
};

}  // namespace brikx::engine
