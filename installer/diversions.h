// The texts of the installer's two joke buttons, by how often each was clicked since the
// installer window was last activated.
#pragma once

#include <optional>
#include <string>

namespace brikx::diversions {

// "Read a joke!": the status line's new text for JOKECOUNT clicks before this one: a text for
// 0 to 11, empty text for 12, nothing (the line stays) from 13 on.
std::optional<std::string> jokeText(int jokeCount);

// "Don't Click Here!!!": the status line's new text for DONTCLICKCOUNT clicks before this one,
// 0 to 16; nothing from 17 on. The text for 16 goes with the button's disappearance.
std::optional<std::string> dontClickText(int dontClickCount);
// The click after which the button is gone.
inline constexpr int kDontClickLast = 16;

// The greatest value "Read a joke!" counts to.
inline constexpr int kJokeCountMax = 13;

}  // namespace brikx::diversions
