/*
 * Puts up a window whose two menu items hide it and ask the shell for another screen, while
 * showing it refreshes the settings. The shell pointer is used without a check, so it has to be
 * set before the window is shown or a menu item is triggered.
 */
#include "game/shell/standingame.h"

#include "toolkit/application.h"
#include "toolkit/colors.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>

namespace brikx {

StandInGameWindow::StandInGameWindow(GameShell* shell) : m_shell(shell)
{
    setWindowTitle("BRIKX");
    auto* bar = new QMenuBar(this);
    setMenuBar(bar);
    setClientSize(641, 481);
    setPosition(Position::ScreenCenter);
    setColor(colors::kMaroon);
    Options1 = bar->addAction("Options");
    Options1->setStatusTip("Go to Options");
    exit1 = bar->addAction("Exit");
    exit1->setStatusTip("Exit to main screen");
    Edit1 = new QLineEdit("0", client());
    Edit1->hide();
    Edit2 = new QLineEdit("0", client());
    Edit2->hide();
    connect(Options1, &QAction::triggered, this, handler(this, &StandInGameWindow::Options1Click));
    connect(exit1, &QAction::triggered, this, handler(this, &StandInGameWindow::exit1Click));
}

void StandInGameWindow::setBlockSetIndex(const QString& index)
{
    Edit1->setText(index);
    Edit2->setText(index);
}

void StandInGameWindow::FormShow()
{
    // Reloaded first, so that the path copied next comes from the current settings.
    m_shell->reloadSettings();
    installPath = m_shell->installPath();
}

// Refuses the close, so the window is left through its menu items.
void StandInGameWindow::FormClose(CloseAction& action) { action = CloseAction::None; }

void StandInGameWindow::Options1Click()
{
    Hide();
    m_shell->showOptions();
}

void StandInGameWindow::exit1Click()
{
    Hide();
    m_shell->showMainMenu();
}

}  // namespace brikx
