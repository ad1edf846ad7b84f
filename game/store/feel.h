// How the game feels in the hands: the choices of the Extras menu that change play (each off
// by default but the pause on focus loss) and the players' controls (keys and joystick buttons
// for each action). Kept as values of the Extras subkey of the settings key; plain data, no
// widgets. Keys are Qt key codes, kept as numbers.
#pragma once

#include "game/rules/game.h"

#include <array>
#include <cstdint>
#include <string>

namespace brikx {

// The actions a player binds are the rules' own (KeyAction: turn, right, left, down, turn the
// other way, hard drop), kept by their numbers.
inline constexpr int kBoundActions = int(engine::KeyAction::HardDrop) + 1;
inline constexpr int kTurnAction = int(engine::KeyAction::Turn);
inline constexpr int kRightAction = int(engine::KeyAction::Right);
inline constexpr int kLeftAction = int(engine::KeyAction::Left);
inline constexpr int kDownAction = int(engine::KeyAction::Down);
inline constexpr int kTurnBackAction = int(engine::KeyAction::TurnBack);
inline constexpr int kHardDropAction = int(engine::KeyAction::HardDrop);

// One action's key: matched by its key code whatever Caps Lock and Shift say, or (player 2's
// keys as they come) by the lower-case character typed, which Caps Lock and Shift silence.
struct KeyBinding {
    int key = 0;         // a Qt key code; 0 with no character: unbound
    char32_t typed = 0;  // the character typed, when the key is matched that way

    bool bound() const { return key != 0 || typed != 0; }
    bool operator==(const KeyBinding&) const = default;
};

struct Controls {
    std::array<std::array<KeyBinding, kBoundActions>, 2> keys{};  // [player][action]
    std::array<std::array<int, kBoundActions>, 2> buttons{};      // a stick's button 1 to 4, 0: none

    bool operator==(const Controls&) const = default;
};

// The keys as they always were: player 1 on the arrows (Up turns), player 2 on "s", "d", "a",
// "x" by character; the new actions on keys of their own (player 1: Space drops, End turns
// back; player 2: "q" and "w" by character), used only when their choice is on. Button 1 of
// each stick turns.
Controls defaultControls();

// The limits of the controls, for the Controls window and for load() alike: what a window
// offers is what the store takes back.
inline constexpr int kMinRepeatDelayMs = 50, kMaxRepeatDelayMs = 1000;
inline constexpr int kMinRepeatRateMs = 10, kMaxRepeatRateMs = 500;

// Keys no action may take, with what they do instead (Qt key codes).
struct ReservedKey {
    int key;
    const char* use;
};
inline constexpr ReservedKey kReservedKeys[] = {
    {0x01000030, "Help (F1)"},          {0x01000031, "1 Player (F2)"}, {0x01000039, "the menu bar (F10)"},
    {0x0100003a, "Full screen (F11)"},  {0x01000000, "Escape"},        {0x01000001, "Tab"},
};

struct FeelChoices {
    bool ownRepeat = false;  // the game's own repeat of held moves instead of the desktop's
    int repeatDelayMs = 170;
    int repeatRateMs = 50;
    bool hardDrop = false;
    bool turnBack = false;
    bool shadow = false;
    bool holdingPause = false;  // a pause holds the pieces: no key acts on them
    bool resizable = false;
    bool focusPause = true;  // a local game pauses when its window loses the focus
    bool fullScreen = false;
    Controls controls = defaultControls();

    bool operator==(const FeelChoices&) const = default;
};

namespace feel {

// What a reserved key does, or nullptr when an action may take it.
const char* reservedUse(int key);
// The key code a binding stands for: a character typed is the key that types it.
int keyCode(const KeyBinding& binding);
// CONTROLS with every binding the limits refuse (a reserved key, a key or a stick's button
// taken by an earlier action) put back to its default, or unbound when the default is taken
// too; the other bindings stay as they are.
Controls withinLimits(const Controls& controls);

// The choices from the store; whatever is missing, unreadable or outside the limits above keeps
// its default (a player's keys or buttons that do not read whole keep theirs; a single binding
// the limits refuse goes back to its own default alone). Never throws.
FeelChoices load();
// Writes every choice. Throws what extras::write throws (the settings key missing included).
void save(const FeelChoices& choices);

// A player's keys and buttons as stored, and back; parse gives false (and leaves OUT alone)
// for any text it would not have written.
std::string formatKeys(const std::array<KeyBinding, kBoundActions>& keys);
bool parseKeys(const std::string& text, std::array<KeyBinding, kBoundActions>& out);
std::string formatButtons(const std::array<int, kBoundActions>& buttons);
bool parseButtons(const std::string& text, std::array<int, kBoundActions>& out);

}  // namespace feel
}  // namespace brikx
