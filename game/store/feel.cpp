/*
 * Stores the game window's choices as short texts through the extras functions and reads them
 * back, keeping a new FeelChoices' value where one cannot be read. load() reads each value on its
 * own, then passes both players' controls through withinLimits(), which settles clashes no single
 * text can show. save() uses the same value names, and each format function must stay in step with
 * its parser.
 */
#include "game/store/feel.h"

#include "game/store/extras.h"

#include <algorithm>
#include <charconv>
#include <vector>
#include <string_view>

namespace brikx {

namespace {

// Qt's codes of the keys the defaults use (Qt::Key_Up and so on; the game window checks that
// they agree).
constexpr int kKeyLeft = 0x01000012, kKeyUp = 0x01000013, kKeyRight = 0x01000014, kKeyDown = 0x01000015;
constexpr int kKeyEnd = 0x01000011, kKeySpace = 0x20;

// Only the exact lower-case words count; "On" or an empty text gives FALLBACK.
bool readSwitch(const char* name, bool fallback)
{
    const std::string value = extras::read(name);
    if (value == "on")
        return true;
    if (value == "off")
        return false;
    return fallback;
}

// A whole number from LOWEST to HIGHEST ms, else FALLBACK.
int readMs(const char* name, int lowest, int highest, int fallback)
{
    const std::string value = extras::read(name);
    int ms = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    // The end check turns away "150ms"; a number too large for int sets error, so ms is compared
    // only after a good read.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || ms < lowest || ms > highest)
        return fallback;
    return ms;
}

bool parseHex(std::string_view text, std::uint32_t& out)
{
    // Eight hex digits fill 32 bits; from_chars takes no sign or "0x" here.
    if (text.empty() || text.size() > 8)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return error == std::errc() && end == text.data() + text.size();
}

std::string hex(std::uint32_t value)
{
    char buffer[9];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, end);
}

}  // namespace

Controls defaultControls()
{
    Controls c;
    c.keys[0] = {KeyBinding{kKeyUp}, KeyBinding{kKeyRight}, KeyBinding{kKeyLeft}, KeyBinding{kKeyDown},
                 KeyBinding{kKeyEnd}, KeyBinding{kKeySpace}};
    c.keys[1] = {KeyBinding{0, U's'}, KeyBinding{0, U'd'}, KeyBinding{0, U'a'}, KeyBinding{0, U'x'},
                 KeyBinding{0, U'w'}, KeyBinding{0, U'q'}};
    c.buttons[0] = {1, 0, 0, 0, 0, 0};
    c.buttons[1] = {1, 0, 0, 0, 0, 0};
    return c;
}

namespace feel {

const char* reservedUse(int key)
{
    for (const ReservedKey& r : kReservedKeys)
        if (r.key == key)
            return r.use;
    return nullptr;
}

// Puts typed characters and plain keys on one scale so that clashes show: a typed 's' gives 0x53,
// the same as key 0x53. A typed character wins when both fields are set.
int keyCode(const KeyBinding& b)
{
    if (!b.typed)
        return b.key;
    // A character typed is the key that types it; Tab and Escape typed are those keys.
    if (b.typed == U'\t')
        return 0x01000001;
    if (b.typed == 0x1b)
        return 0x01000000;
    return b.typed >= U'a' && b.typed <= U'z' ? int(b.typed - U'a' + U'A') : int(b.typed);
}

// Earlier entries win: the first player's row is settled before the second's. A reserved or taken
// binding falls back to its default, or to none when that is not free either. If the first
// player's first two actions are both on Right, the first keeps it; the second's default is Right
// too, so it ends up unbound.
Controls withinLimits(const Controls& controls)
{
    const Controls defaults = defaultControls();
    Controls out;
    std::vector<int> taken;
    auto free = [&](const KeyBinding& b) {
        return !b.bound() || (!reservedUse(keyCode(b)) && std::find(taken.begin(), taken.end(), keyCode(b)) == taken.end());
    };
    for (std::size_t p = 0; p < 2; ++p)
        for (std::size_t a = 0; a < std::size_t(kBoundActions); ++a) {
            KeyBinding b = controls.keys[p][a];
            if (!free(b))
                b = free(defaults.keys[p][a]) ? defaults.keys[p][a] : KeyBinding{};
            if (b.bound())
                taken.push_back(keyCode(b));
            out.keys[p][a] = b;
        }
    for (std::size_t p = 0; p < 2; ++p) {
        // Fresh for each player, so both may use button 1.
        std::array<bool, 5> used{};
        for (std::size_t a = 0; a < std::size_t(kBoundActions); ++a) {
            int button = controls.buttons[p][a];
            // A row 2,2,0,0,0,0 becomes 2,0,0,0,0,0: the second 2 is a repeat and its default is
            // 0.
            if (button < 0 || button > 4 || (button != 0 && used[std::size_t(button)])) {
                const int fallback = defaults.buttons[p][a];
                button = fallback != 0 && used[std::size_t(fallback)] ? 0 : fallback;
            }
            // Index 0 stays false, so several actions may have no button.
            used[std::size_t(button)] = button != 0;
            out.buttons[p][a] = button;
        }
    }
    return out;
}

// Writes 'c' and a character code or 'k' and a key code, in hex, or '-' for none: the second
// player's default row becomes c73,c64,c61,c78,c77,c71.
std::string formatKeys(const std::array<KeyBinding, kBoundActions>& keys)
{
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i)
            text += ',';
        if (keys[i].typed)
            text += 'c' + hex(std::uint32_t(keys[i].typed));
        else if (keys[i].key)
            text += 'k' + hex(std::uint32_t(keys[i].key));
        else
            text += '-';
    }
    return text;
}

bool parseKeys(const std::string& text, std::array<KeyBinding, kBoundActions>& out)
{
    // Filled apart from OUT, which changes only when the whole text is good.
    std::array<KeyBinding, kBoundActions> keys{};
    std::string_view rest = text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::size_t comma = rest.find(',');
        const bool last = i + 1 == keys.size();
        // A comma must follow each token but the last, so a row with too few or too many tokens
        // fails here.
        if (last != (comma == std::string_view::npos))
            return false;
        const std::string_view token = rest.substr(0, comma);
        rest = last ? std::string_view() : rest.substr(comma + 1);
        if (token == "-")
            continue;
        std::uint32_t value = 0;
        // Zero is refused because it marks an unused field, and the upper limit keeps the value
        // inside int.
        if (token.size() < 2 || !parseHex(token.substr(1), value) || value == 0 || value > 0x7fffffff)
            return false;
        if (token[0] == 'c' && value <= 0x10ffff)
            keys[i].typed = char32_t(value);
        else if (token[0] == 'k')
            keys[i].key = int(value);
        else
            return false;
    }
    out = keys;
    return true;
}

// One character per action, so the position tells the action: the default row is "1-----".
std::string formatButtons(const std::array<int, kBoundActions>& buttons)
{
    std::string text;
    for (int b : buttons)
        text += b >= 1 && b <= 4 ? char('0' + b) : '-';
    return text;
}

bool parseButtons(const std::string& text, std::array<int, kBoundActions>& out)
{
    if (text.size() != std::size_t(kBoundActions))
        return false;
    std::array<int, kBoundActions> buttons{};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (text[i] >= '1' && text[i] <= '4')
            buttons[i] = text[i] - '0';
        else if (text[i] != '-')
            return false;
    }
    out = buttons;
    return true;
}

FeelChoices load()
{
    FeelChoices c;
    c.ownRepeat = readSwitch("ownrepeat", c.ownRepeat);
    c.repeatDelayMs = readMs("repeatdelay", kMinRepeatDelayMs, kMaxRepeatDelayMs, c.repeatDelayMs);
    c.repeatRateMs = readMs("repeatrate", kMinRepeatRateMs, kMaxRepeatRateMs, c.repeatRateMs);
    c.hardDrop = readSwitch("harddrop", c.hardDrop);
    c.turnBack = readSwitch("turnback", c.turnBack);
    c.shadow = readSwitch("shadow", c.shadow);
    c.holdingPause = readSwitch("holdingpause", c.holdingPause);
    c.resizable = readSwitch("resizable", c.resizable);
    c.focusPause = readSwitch("focuspause", c.focusPause);
    c.fullScreen = readSwitch("fullscreen", c.fullScreen);
    for (int p = 0; p < 2; ++p) {
        const std::string n = std::to_string(p + 1);
        // The result is ignored because a row that fails to parse is left unchanged.
        parseKeys(extras::read(("keys" + n).c_str()), c.controls.keys[std::size_t(p)]);
        parseButtons(extras::read(("buttons" + n).c_str()), c.controls.buttons[std::size_t(p)]);
    }
    // Must come after both rows are read, since the second player's keys are checked against the
    // first's.
    c.controls = withinLimits(c.controls);
    return c;
}

// When extras::write throws, the save ends there with the values before it already stored.
void save(const FeelChoices& c)
{
    auto onOff = [](bool on) { return std::string(on ? "on" : "off"); };
    extras::write("ownrepeat", onOff(c.ownRepeat));
    extras::write("repeatdelay", std::to_string(c.repeatDelayMs));
    extras::write("repeatrate", std::to_string(c.repeatRateMs));
    extras::write("harddrop", onOff(c.hardDrop));
    extras::write("turnback", onOff(c.turnBack));
    extras::write("shadow", onOff(c.shadow));
    extras::write("holdingpause", onOff(c.holdingPause));
    extras::write("resizable", onOff(c.resizable));
    extras::write("focuspause", onOff(c.focusPause));
    extras::write("fullscreen", onOff(c.fullScreen));
    for (int p = 0; p < 2; ++p) {
        const std::string n = std::to_string(p + 1);
        extras::write(("keys" + n).c_str(), formatKeys(c.controls.keys[std::size_t(p)]));
        extras::write(("buttons" + n).c_str(), formatButtons(c.controls.buttons[std::size_t(p)]));
    }
}

}  // namespace feel
}  // namespace brikx
