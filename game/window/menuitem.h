// A menu item of the game window with its hint, which the status line and the tool tip both show.
#pragma once

#include <QAction>
#include <QString>

namespace brikx::engine {

// MENU is a QMenu or a QMenuBar.
template <class Menu>
QAction* hintedItem(Menu& menu, const char* caption, const char* hint)
{
    QAction* action = menu.addAction(QString::fromLatin1(caption));
    action->setStatusTip(QString::fromLatin1(hint));
    action->setToolTip(QString::fromLatin1(hint));
    return action;
}

}  // namespace brikx::engine
