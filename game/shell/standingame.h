// A plain game window standing in for the real one: the same caption, size, hidden block-set
// fields, the menu items "Options" and "Exit" and the show step, so that every screen change
// of the program can be made and tested. It plays no game.
#pragma once

#include "game/engine/gameports.h"
#include "toolkit/form.h"

class QAction;
class QLineEdit;

namespace brikx {

class StandInGameWindow : public Form, public GameWindowPort {
    Q_OBJECT

public:
    explicit StandInGameWindow(GameShell* shell = nullptr);
    void setShell(GameShell* shell) { m_shell = shell; }

    Form& form() override { return *this; }
    void setBlockSetIndex(const QString& index) override;
    bool gameInProgress() const override { return m_gameInProgress; }
    // A test stands for a running game.
    void setGameInProgress(bool running) { m_gameInProgress = running; }

    void FormShow() override;
    void FormClose(CloseAction& action) override;
    void Options1Click();
    void exit1Click();

    QAction* Options1;
    QAction* exit1;
    QLineEdit* Edit1;  // player 1's block-set index
    QLineEdit* Edit2;  // player 2's
    QString installPath;  // the window's own copy, rebuilt on every show

private:
    GameShell* m_shell;
    bool m_gameInProgress = false;
};

}  // namespace brikx
