// The two narrow interfaces between the game window and the rest of the game program. The
// program's main routine creates the windows and wires them through these, so the game window's
// library needs nothing of the shell's and the shell's windows need nothing of the game window
// but what is listed here.
#pragma once

#include <QString>

namespace brikx {

class Form;

// What the game window asks of the program around it: the live settings on the Options window,
// its two media players and the other screens. Every call may throw; the game window's handlers
// let the error reach the handler guard.
class GameShell {
public:
    virtual ~GameShell() = default;

    // Shows the Options window and hides it again at once: the settings are reloaded, both
    // players' block-set indices are written into the game window and the settings are saved.
    virtual void reloadSettings() = 0;
    // The Options window's hidden drive text followed by its directory text.
    virtual QString installPath() const = 0;
    // The Options window's music and sound switches ("Music On", "Sound On").
    virtual bool musicOn() const = 0;
    virtual bool soundOn() const = 0;

    // The music player: Open; Play, on the track the last Options show step set.
    virtual void playGameMusic() = 0;
    // The music player: Stop.
    virtual void stopMusic() = 0;
    // The effect player: Open.
    virtual void openEffectPlayer() = 0;
    // The effect player: Play (a sound still playing goes on, it is not cut off).
    virtual void playRowClear() = 0;

    // Shows the Options window, or the main menu (the game window has hidden itself first).
    virtual void showOptions() = 0;
    virtual void showMainMenu() = 0;
};

// What the other windows ask of the game window.
class GameWindowPort {
public:
    virtual ~GameWindowPort() = default;

    // The window itself, for the screen changes (Show, Hide).
    virtual Form& form() = 0;
    // Writes a block-set index text into both players' hidden set fields.
    virtual void setBlockSetIndex(const QString& index) = 0;
    // True while a game runs or is paused (the "Game Type" item is disabled then).
    virtual bool gameInProgress() const = 0;
};

}  // namespace brikx
