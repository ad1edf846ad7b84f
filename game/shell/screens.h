// The program's screens as its windows hand over to one another: each call shows that screen,
// making its window first when it has not been made yet, so no window needs another to exist.
#pragma once

namespace brikx {

class Screens {
public:
    virtual ~Screens() = default;

    virtual void showMainMenu() = 0;
    virtual void showCredits() = 0;
    virtual void showOptions() = 0;
    virtual void showGameWindow() = 0;
};

}  // namespace brikx
