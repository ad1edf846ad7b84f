// How a program's first window comes up: the show command a program link stores, a starter
// hands to the program it starts, and the program's first window obeys. The numbers are the
// Windows SW_ values, which is how links store them on disk.
#pragma once

namespace brikx {

enum class ShowCommand : int {
    Hide = 0,
    Normal = 1,
    Minimized = 2,
    Maximized = 3,
    Minimize = 6,
    MinNoActive = 7,
};

// True when VALUE, a stored or handed-over number, is one of the commands above.
constexpr bool isShowCommand(int value)
{
    return (value >= 0 && value <= 3) || value == 6 || value == 7;
}

// True for the commands that bring a window up minimized.
constexpr bool showsMinimized(ShowCommand show)
{
    return show == ShowCommand::Minimized || show == ShowCommand::Minimize || show == ShowCommand::MinNoActive;
}

}  // namespace brikx
