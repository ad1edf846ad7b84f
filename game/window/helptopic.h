// Help for the game window's Extras: a topic of the help file (brikx.hlp, in the install
// folder) in the help viewer, and the Help button and F1 of each window the Extras menu opens.
#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace brikx {
class GameModel;
}

namespace brikx::engine {

// Shows the help file's topic TOPIC (an anchor's name), the file found in the game's install
// folder as the main menu's help finds it. A missing file is told on the viewer's own page.
void showHelpTopic(const GameModel& model, const QString& topic);

// BUTTON (may be null) and F1 anywhere in WINDOW show TOPIC.
void offerHelp(QWidget& window, QPushButton* button, const GameModel& model, const QString& topic);

}  // namespace brikx::engine
