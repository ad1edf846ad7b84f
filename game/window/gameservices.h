// What the game window asks of the program around it: the settings reloaded, its two media
// players and the other screens. The program's main routine wires it, so the game window's
// library needs nothing of the shell's windows. Every call may throw; the game window's
// handlers let the error reach the handler guard.
#pragma once

namespace brikx {

class GameServices {
public:
    virtual ~GameServices() = default;

    // The settings loaded again into the game model, as the Options window's show step loads
    // them, and saved back as its hide step does; each part reports its own failure.
    virtual void reloadSettings() = 0;

    // The music player: Open; Play, on the track the last load set.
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

}  // namespace brikx
