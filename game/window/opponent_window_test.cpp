// The computer player on the game window: the Extras menu after the designed items, the strength
// kept in the Extras subkey, a match against the computer played to its end (the person on
// player 1's keys; player 2's keys do nothing), and the computer playing alone until a key.
#include "game/store/store_testsupport.h"
#include "common/names.h"
#include "game/store/extras.h"
#include "game/store/highscores.h"
#include "game/store/settings.h"
#include "game/match/computersource.h"
#include "game/window/namelabel.h"
#include "game/window/opponentitems.h"
#include "game/window/replayitems.h"
#include "game/window/window_testsupport.h"
#include "platform/registry.h"
#include "toolkit/rotatelabel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

using namespace brikx;
using namespace brikx::engine;

// Reads the registry directly instead of asking the model, so a test sees what was really written.
// "<no key>" tells a missing subkey apart from a wrong value.
std::string storedStrength()
{
    Registry registry;
    registry.setRootKey(RootKey::LocalMachine);
    if (!registry.openKeyReadOnly(names::kExtrasKey))
        return "<no key>";
    return registry.readString(names::kOpponent);
}

// Separators are left out, so the expected lists hold only what a person can choose and regrouping
// a menu does not break them.
QStringList captions(const QList<QAction*>& actions)
{
    QStringList list;
    for (const QAction* a : actions)
        if (!a->isSeparator())
            list << a->text();
    return list;
}

// What two runs of the same match must agree on. The defaulted comparison takes in every member,
// so a single EXPECT_EQ covers the length, both players' counters and both closing messages.
struct GameEnd {
    std::int64_t steps = 0;
    std::array<std::int64_t, 2> lines{};
    std::array<std::int64_t, 2> score{};
    QString left;
    QString right;
    bool operator==(const GameEnd&) const = default;
};

class OpponentWindowTest : public brikx::test::WindowTest {
protected:
    OpponentItems& items() { return m_window->opponentItems(); }

    // Plays the game the menu started to its end, the person pressing PLAYER1KEYS (a pattern of
    // arrow keys, one a step) and player 2's keys at every step; the computer takes its slots
    // between the steps.
    GameEnd playToTheEnd(bool personPlays)
    {
        // A fixed pattern, so that two runs press the same keys: step 0 presses Left, and step 7
        // presses Up, since 7 % 6 is 1.
        const int keys[] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down};
        GameController& c = m_window->controller();
        std::int64_t step = 0;
        // The step limit keeps a game that never ends from hanging the test. The loop then leaves
        // the game running, and the callers' checks on the ending fail.
        while (m_model.session().inProgress() && step < 200000) {
            // The computer is driven by hand, one interval before each game step, so its share of
            // the play does not depend on how fast the machine runs.
            items().computer().playInterval();
            if (personPlays) {
                brikx::test::pressKey(*m_window, keys[step % std::size(keys)]);
                // Taken after the computer's interval and the person's arrow key, and compared
                // before the step. Only the four letters lie between the two readings, so a
                // difference can only come from them.
                const PieceState before = player(PlayerId::Two).piece;
                for (const char* typed : {"s", "d", "a", "x"})
                    brikx::test::pressKey(*m_window, 0, QString::fromLatin1(typed));
                const PieceState after = player(PlayerId::Two).piece;
                EXPECT_TRUE(before.x == after.x && before.y == after.y && before.rotation == after.rotation)
                    << "player 2's keys moved the computer's piece at step " << step;
            }
            c.step();
            ++step;
        }
        // The length comes from the controller's own count since the start, not from the local
        // counter. Lines and scores start at zero here and are filled in below.
        GameEnd end{c.stepsSinceStart(), {}, {}, m_window->panel(PlayerId::One).messageLabel->text(),
                     m_window->panel(PlayerId::Two).messageLabel->text()};
        for (int i = 0; i < 2; ++i) {
            end.lines[i] = player(PlayerId(i)).lines;
            end.score[i] = player(PlayerId(i)).score;
        }
        return end;
    }
};

TEST_F(OpponentWindowTest, ExtrasComesAfterTheDesignedItems)
{
    showWindow();
    // The whole menu bar is compared, so an item added, renamed or moved anywhere in it fails
    // here.
    EXPECT_EQ(captions(m_window->menuBar()->actions()),
              (QStringList{"1 Player", "2 Players", "Joystick(s)", "Game Type", "Pause", "Options", "Stop", "Exit",
                           "High Scores", "Extras"}));
    EXPECT_EQ(captions(m_window->extrasMenu->actions()).mid(0, 3),
              (QStringList{"Match against the computer", "Watch the computer play", "Computer's strength"}))
        << "the computer's items first; other extras follow them";
    EXPECT_EQ(captions(items().strengthMenu->actions()), (QStringList{"Easy", "Normal", "Hard"}));

    // The submenu is represented by its menu action, which is what gets greyed in Extras.
    for (QAction* a : {items().matchItem, items().watchItem, items().strengthMenu->menuAction()})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // A person's ordinary game is enough to disable the items; the computer need not be playing.
    m_window->onePlayerClick();
    for (QAction* a : {items().matchItem, items().watchItem, items().strengthMenu->menuAction()})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString() << " while a game runs";
    m_window->stopClick();
    EXPECT_TRUE(items().matchItem->isEnabled());
}

TEST_F(OpponentWindowTest, TheStrengthIsKeptInTheExtrasSubkey)
{
    showWindow();
    EXPECT_TRUE(items().strengthItems[1]->isChecked()) << "Normal when nothing is kept";
    // Triggering the action runs the same handler as a click, so this covers the way from the menu
    // through the model to the registry.
    items().strengthItems[2]->trigger();
    EXPECT_EQ(storedStrength(), "hard");
    EXPECT_TRUE(items().strengthItems[2]->isChecked());
    EXPECT_EQ(brikx::test::settingValue(names::kOpponent), "") << "not among the settings key's own values";

    // Written behind the model's back. Hiding and showing the window is what makes it take up the
    // stored value.
    brikx::test::setExtrasValue(names::kOpponent, "easy");
    m_window->Hide();
    showWindow();
    EXPECT_TRUE(items().strengthItems[0]->isChecked());
    // A word that names no strength must fall back to the middle item without an error being
    // reported, which the last check of the test confirms.
    brikx::test::setExtrasValue(names::kOpponent, "unbeatable");
    m_window->Hide();
    showWindow();
    EXPECT_TRUE(items().strengthItems[1]->isChecked()) << "an unknown strength counts as Normal";
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

TEST_F(OpponentWindowTest, AMatchAgainstTheComputerPlaysToItsEndTheSameTwice)
{
    showWindow();
    int asked = 0;
    // Replaces the question for a name and counts how often it is asked. The count must still be
    // zero after both matches.
    m_window->setNameAsker([&](std::int64_t, const QString&) -> std::optional<QString> {
        ++asked;
        return QStringLiteral("Nobody");
    });
    const auto scoresBefore = brikx::test::storedScores();
    items().strengthItems[2]->trigger();
    // The computer's own chance. The seed stays set, so both matches begin with 11, while the
    // game's chance is seeded separately inside play.
    items().setComputerSeed(11);

    auto play = [&] {
        // Needed before each match: the first one moves the game's generator on, and without a
        // fresh seed the second would run differently.
        m_window->controller().random().reseed(99);
        items().matchItem->trigger();
        EXPECT_TRUE(m_model.session().inProgress());
        EXPECT_TRUE(m_window->game().twoPlayers());
        EXPECT_EQ(m_window->game().linesPerLevel(), 20) << "a match's rules";
        EXPECT_TRUE(items().computer().playing());
        return playToTheEnd(true);
    };
    const GameEnd first = play();
    const GameEnd second = play();

    EXPECT_FALSE(m_model.session().inProgress());
    EXPECT_FALSE(items().computer().playing()) << "the computer let go at the end";
    // Rules out a match that ended at once, which would make the comparison of the two runs prove
    // very little.
    EXPECT_GT(first.steps, 50);
    // Checks first that there is exactly one winner and one loser, whichever side won; the next
    // line then says which side it has to be.
    EXPECT_TRUE((first.left.trimmed() == "YOU WIN!" && first.right.trimmed() == "GAME OVER!") ||
                (first.left.trimmed() == "GAME OVER!" && first.right.trimmed() == "YOU WIN!"))
        << first.left.toStdString() << " / " << first.right.toStdString();
    EXPECT_EQ(first.right.trimmed(), "YOU WIN!") << "Hard beats a person pressing keys at random";
    EXPECT_GT(first.lines[1], 0);
    EXPECT_EQ(first, second) << "steps " << first.steps << " / " << second.steps;

    // Lets anything still waiting in the event queue run, such as a postponed question for a name,
    // before the count is read.
    QApplication::processEvents();
    EXPECT_EQ(asked, 0) << "a match never enters the high-score table";
    EXPECT_EQ(brikx::test::storedScores().size(), scoresBefore.size());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

TEST_F(OpponentWindowTest, TheComputerPlaysAloneUntilAnyKey)
{
    showWindow();
    int asked = 0;
    m_window->setNameAsker([&](std::int64_t, const QString&) -> std::optional<QString> {
        ++asked;
        return QStringLiteral("Nobody");
    });
    items().setComputerSeed(5);
    items().watchItem->trigger();
    EXPECT_TRUE(m_model.session().inProgress());
    EXPECT_FALSE(m_window->game().twoPlayers());
    // Up to 300 rounds of one computer interval and one game step. The loop leaves early if the
    // game stops, and the check after it catches that.
    for (int i = 0; i < 300 && m_model.session().inProgress(); ++i) {
        items().computer().playInterval();
        m_window->controller().step();
    }
    EXPECT_TRUE(m_model.session().inProgress()) << "the computer keeps going";
    EXPECT_GT(player(PlayerId::One).lines, 0) << "and removes rows";

    // The game was seen running just above and no step comes between, so only this key can have
    // ended it.
    brikx::test::pressKey(*m_window, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(m_model.session().inProgress()) << "a key that plays nothing stops it too";
    EXPECT_FALSE(items().computer().playing());
    EXPECT_TRUE(m_window->onePlayerItem->isEnabled());

    // A demonstration that ends by itself asks nobody's name either: Easy, from level 14.
    m_model.setGameType(GameType::Handicap);
    m_model.setHandicapTexts("14", "10");
    items().strengthItems[0]->trigger();
    items().watchItem->trigger();
    // No keys are pressed here, because any key would stop the demonstration before it reached an
    // end of its own.
    playToTheEnd(false);
    QApplication::processEvents();
    EXPECT_EQ(m_window->panel(PlayerId::One).messageLabel->text().trimmed(), "GAME OVER!");
    EXPECT_EQ(asked, 0) << "a demonstration never enters the high-score table";
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

// Watching the computer alone clears the other well and its "YOU WIN!" from the match before;
// a person's one-player start leaves the other side as it was.
TEST_F(OpponentWindowTest, WatchingTheComputerClearsTheOtherWellOfTheLastMatch)
{
    showWindow();
    // Leaves a finished match behind: player 2's well gets a row that stays to be seen, and player
    // 1's filled row ends the game on the next step, so player 2 wins. An ASSERT that fails in
    // here leaves only the lambda.
    const auto endTwoPlayerGame = [&] {
        m_window->twoPlayersClick();
        brikx::test::fillRow(player(PlayerId::Two).playfield, 5, 3);
        brikx::test::fillRow(player(PlayerId::One).playfield, 1, 1);
        m_window->controller().step();
        ASSERT_FALSE(m_model.session().inProgress());
        ASSERT_EQ(m_window->panel(PlayerId::Two).messageLabel->text().trimmed(), "YOU WIN!");
    };
    const QPoint message = brikx::test::cellPixel(PlayerId::Two, 1, 1);
    // Runs from cell 1, 1 to cell 11, 21. The loops below stop short of right() and bottom(), so
    // they cover cells 1 to 10 by 1 to 20.
    const QRect otherWell(message, brikx::test::cellPixel(PlayerId::Two, 11, 21));

    endTwoPlayerGame();
    m_window->onePlayerClick();
    QApplication::processEvents();
    EXPECT_EQ(m_window->panel(PlayerId::Two).messageLabel->text().trimmed(), "YOU WIN!") << "a person's start keeps it";
    m_window->stopClick();

    // The same ending is set up again, so that the computer's start meets the same leftovers as
    // the person's start did.
    endTwoPlayerGame();
    items().setComputerSeed(5);
    items().watchItem->trigger();
    ASSERT_TRUE(m_model.session().inProgress());
    QApplication::processEvents();
    EXPECT_EQ(m_window->panel(PlayerId::Two).messageLabel->text().trimmed(), "");
    const QImage shot = brikx::test::snapshot(*m_window);
    brikx::test::saveScreenshot(shot, "opponent_watch_other_well");
    int notWhite = 0;
    // Every pixel is looked at, so even a scrap of a block or a letter left behind is counted.
    for (int y = otherWell.top(); y < otherWell.bottom(); ++y)
        for (int x = otherWell.left(); x < otherWell.right(); ++x)
            if (shot.pixelColor(x, y) != brikx::test::kWhite)
                ++notWhite;
    EXPECT_EQ(notWhite, 0) << "the other well is empty: no rubble, no message";
    m_window->stopClick();
}

// In a match against the computer, and only there, the computer's well is labelled with its
// name and strength over the picture's "Player 2".
TEST_F(OpponentWindowTest, TheComputersWellIsLabelledOnlyInAMatchAgainstIt)
{
    showWindow();
    NameLabel& label = *m_window->computerLabel;
    // Every picture in this test is cut from this one rectangle, so the images can be compared
    // whether the label is shown or hidden.
    const QRect place = label.geometry();
    const auto region = [&] {
        QApplication::processEvents();
        return brikx::test::snapshot(*m_window).copy(place);
    };
    m_window->twoPlayersClick();
    // The reference: the plain picture during a game between two people. The last comparison of
    // the test must match it exactly.
    const QImage picture = region();
    EXPECT_FALSE(label.isVisible());
    m_window->stopClick();

    items().strengthItems[2]->trigger();
    items().setComputerSeed(11);
    items().matchItem->trigger();
    ASSERT_TRUE(m_model.session().inProgress());
    EXPECT_TRUE(label.isVisible());
    EXPECT_EQ(label.name(), "Computer");
    EXPECT_EQ(label.detail(), "Hard");
    const QImage labelled = region();
    EXPECT_NE(labelled, picture);
    brikx::test::saveScreenshot(brikx::test::snapshot(*m_window), "opponent_computer_label");
    // The lettering is the picture's: its light yellow and its dark brown depth both show.
    int yellow = 0;
    int brown = 0;
    for (int y = 0; y < labelled.height(); ++y)
        for (int x = 0; x < labelled.width(); ++x) {
            const QColor c = labelled.pixelColor(x, y);
            // Each condition adds 1 or 0. A pixel of 250, 230, 150 counts as yellow and one of
            // 120, 50, 20 as brown; the red ranges do not meet, so no pixel counts twice.
            yellow += c.red() > 240 && c.green() > 220 && c.blue() > 100 && c.blue() < 200;
            brown += c.red() < 140 && c.red() > 90 && c.green() < 70 && c.blue() < 30;
        }
    EXPECT_GT(yellow, 150);
    EXPECT_GT(brown, 50);

    m_window->stopClick();
    EXPECT_TRUE(label.isVisible()) << "over the match's last board too";
    // Replays the match just stopped, so it has to come before any other game is started.
    m_window->replayItems().replayLastItem->trigger();
    ASSERT_EQ(m_model.session().mode, PlayMode::Replay);
    EXPECT_TRUE(label.isVisible()) << "and in the match's replay";
    EXPECT_EQ(label.name(), "Computer");
    EXPECT_EQ(label.detail(), "") << "a replay does not keep the strength";
    m_window->stopClick();
    // A strength other than the earlier Hard, so a detail left over from the first match would be
    // noticed.
    items().strengthItems[0]->trigger();
    items().matchItem->trigger();
    EXPECT_EQ(label.detail(), "Easy");
    m_window->stopClick();
    m_window->onePlayerClick();
    EXPECT_FALSE(label.isVisible());
    // Compares pixels, not just visibility: nothing of the label may remain painted over the
    // picture.
    EXPECT_EQ(region(), picture) << "the picture's own words again";
    m_window->stopClick();
}

}  // namespace
