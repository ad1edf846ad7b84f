/*
 * Turns a click count into the text a joke button shows next. Both functions index a fixed table
 * and answer nullopt outside it, which tells the caller to leave the status line alone.
 */
#include "installer/diversions.h"

#include <array>

namespace brikx::diversions {

namespace {

// Its size, 13, must match kJokeCountMax, the count at which RJClick stops changing the text.
constexpr std::array<const char*, 13> kJokes = {
    "Sorry, we're right out of jokes!",
    "No really! We got no joke for ya!",
    "Now look: this is an installer! Nothing more!!",
    "Listen fella ... ya're gettin' on me nerves, ok?",
    "If you don't stop this soon I'll ...",
    "Hell, this suxx!",
    "Stop this, please!!",
    "PLEASE STOP!!",
    "STOP IT!!! NOW!!!!",
    "Aaaaaaargh!!",
    "... <sigh> ...",
    "...",
    "",
};

// The last index, 16, must match kDontClickLast: with a text added here and that constant left
// alone, the button would vanish one click early.
constexpr std::array<const char*, 17> kDontClick = {
    "Hey! Can't you read?",
    "Oh well, apparently you can't!",
    "Ok, enough now. Stop clicking there!",
    "What is it?? Are you deaf, too??",
    "Hmm, maybe you're just plain stupid!",
    "Ok, see, IF you're stupid, then click there again ...",
    "I KNEW it ...",
    "Ok, next time you click there I will ...",
    "Exactly! Format your harddisk!!",
    "My, you're really persistent!!",
    "Ok, I was bluffing, I won't erase your hdd!",
    "But, if you don't stop clicking there ...",
    "... I'll just take the button away!!",
    "Really!",
    "Believe it or not: I'm being serious about this!!!",
    "You just gotta try, eh?",
    "Ok, you wanted it like this!",
};

}  // namespace

std::optional<std::string> jokeText(int jokeCount)
{
    if (jokeCount < 0 || jokeCount >= static_cast<int>(kJokes.size()))
        return std::nullopt;
    return kJokes[static_cast<std::size_t>(jokeCount)];
}

std::optional<std::string> dontClickText(int dontClickCount)
{
    // Negative counts are refused before the cast to an unsigned index. With 17 texts, 16 gives
    // the last one and 17 gives nothing.
    if (dontClickCount < 0 || dontClickCount >= static_cast<int>(kDontClick.size()))
        return std::nullopt;
    return kDontClick[static_cast<std::size_t>(dontClickCount)];
}

}  // namespace brikx::diversions
