// What the Options window does without its controls: its create step (the number of block sets
// the install holds), its show step (the settings loaded into the model, the two media players
// opened on what they name, the block-set preview's pictures loaded), the music of the screens
// and the rule that repeats the game music. The program's two media players are here.
//
// It is made at start-up and runs those steps in their places, so their errors come at the
// same moments and in the same order whether or not the Options window has been made; the
// window, made after the main menu is on screen or when first shown, is a view of it.
#pragma once

#include <QObject>
#include <QPixmap>

#include <array>
#include <functional>

namespace brikx {

class GameModel;
class MediaPlayer;

class OptionsCore : public QObject {
    Q_OBJECT

public:
    // PARENT must outlive every view of the players (the Options window's button bar).
    OptionsCore(GameModel& model, QObject* parent);

    MediaPlayer& musicPlayer() { return *m_musicPlayer; }
    MediaPlayer& effectPlayer() { return *m_effectPlayer; }

    // The create step: reads "setnumber" and tells the model how many sets the list holds.
    // Throws a conversion error, or the cap's error, and then the model keeps a count of 0.
    void create();

    // The show step, also run as a routine by the main menu's show step and (with the hide
    // step's save) by the game window's: the settings loaded into the model, the two players
    // opened on the track and the row-clear sound, the block-set preview loaded. Errors reach
    // the caller and abandon the steps after the failing one.
    void loadSettings();

    // Loads the rotation-1 pictures of the set chosen in the model, from the install directory
    // of the settings. Stops at the first picture that cannot be loaded ("Cannot open file
    // %s"); the pictures after it keep what they held.
    void showBlockPreview();
    // Pieces a to g of the preview, as last loaded (empty pictures before any load).
    const std::array<QPixmap, 7>& previewPictures() const { return m_preview; }
    // Called after every preview load, whole or cut short; one listener, the Options window.
    void setPreviewListener(std::function<void()> listener) { m_previewListener = std::move(listener); }

    // A screen's own music: when music is on, the music player opens the install path followed
    // by SUBPATH ("\midi\intro.mid") and plays it once. Errors reach the caller.
    void playScreenMusic(const char* subPath);
    // Stops the music player when it is open; a player whose Open failed has nothing to stop,
    // and its failure was reported then.
    void stopMusic();

    // The music player's completion notice (the designed MediaPlayer1Notify): while a game is
    // in progress the track plays again.
    void musicPlayerNotify();

private:
    GameModel& m_model;
    MediaPlayer* m_musicPlayer;
    MediaPlayer* m_effectPlayer;
    std::array<QPixmap, 7> m_preview;
    std::function<void()> m_previewListener;
};

}  // namespace brikx
