/*
 * Checks the way from a finished game to a stored score, and the two windows on that way. The
 * fixture puts a recording function in place of the name prompt, so games can be played to their
 * end without a dialog waiting for input. The tests store a table first, end games with chosen
 * scores, and then compare the stored entries with the cells shown. The last test runs the real
 * name dialog and answers it from a timer.
 */
#include "game/window/highscoreswindow.h"

#include "game/store/store_testsupport.h"
#include "game/window/window_testsupport.h"
#include "game/store/highscores.h"
#include "toolkit/timer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace brikx;
using namespace brikx::engine;

namespace {

// Holds what the replaced name prompt was asked, in order, and the answer it gives.
class HighScoresWindowTest : public brikx::test::WindowTest {
protected:
    void SetUp() override
    {
        // Comes first, as the lines below already use m_window.
        WindowTest::SetUp();
        brikx::test::writeJoystickSetting("off");  // the settings key of an installation
        // Answers at once with m_answer and notes the score and the name offered, so a test can
        // see both whether a name was asked for and with what.
        m_window->setNameAsker([this](std::int64_t score, const QString& lastName) -> std::optional<QString> {
            m_asked.push_back({score, lastName});
            return m_answer;
        });
    }

    // Plays a one-player game to its end: a block in the entry cells ends it at the next step.
    void playToGameOver(std::int64_t score)
    {
        m_window->onePlayerClick();
        Player& p1 = m_window->game().player(PlayerId::One);
        // For 700 the player is set to 699, and the step that ends the game adds the last point.
        p1.score = score - 1;  // the last step adds its point
        p1.playfield.setCell(5, 1, true);
        // Calls the timer's handler directly instead of waiting for the interval. The events
        // queued by the end of the game are then processed, so the caller can look at the results
        // straight away.
        m_window->controller().stepTimer().timer();
        QApplication::processEvents();
    }

    struct Asked {
        std::int64_t score;
        QString lastName;
    };
    std::vector<Asked> m_asked;
    // A name by default; a test resets it to act as a player who refuses to give one.
    std::optional<QString> m_answer = QStringLiteral("Ann");
};

// Makes entries that differ in score alone. The scores go in as given, so callers list them best
// first.
std::vector<highscores::Entry> tableOf(std::initializer_list<std::int64_t> scores)
{
    std::vector<highscores::Entry> table;
    for (std::int64_t s : scores)
        table.push_back({"Old", s, 1, 0, "2026-01-01"});
    return table;
}

}  // namespace

TEST_F(HighScoresWindowTest, AQualifyingGameAsksANameOffersTheLastOneAndShowsItsPlace)
{
    brikx::test::storeScores(tableOf({900, 500}));
    showWindow();
    playToGameOver(700);
    // 700 falls between the stored 900 and 500, so it takes index 1 and the table grows to three.
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].score, 700);
    // No name has been entered yet, so the first prompt offers an empty one; the second game below
    // is offered "Ann".
    EXPECT_EQ(m_asked[0].lastName, "");
    const std::vector<highscores::Entry> table = brikx::test::storedScores();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1].name, "Ann");
    EXPECT_EQ(table[1].score, 700);
    EXPECT_EQ(table[1].date.size(), 10u);
    HighScoresWindow& shown = m_window->highScoresWindow();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.cell(1, 1)->text(), "Ann");
    EXPECT_EQ(shown.cell(1, 2)->text(), "700");
    EXPECT_TRUE(shown.cell(1, 1)->font().bold()) << "the new place stands out";
    brikx::test::saveScreenshot(shown.grab().toImage(), "highscores_table");
    // Puts the table away before the next game is played, as it is modal to the game window.
    shown.hide();

    playToGameOver(800);
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(m_asked[1].lastName, "Ann") << "the last name is offered again";
}

TEST_F(HighScoresWindowTest, NoNameIsAskedWhenTheGameDoesNotRankOrTwoPlayedOrTheNameWasRefused)
{
    // A full table of ten, so a new score has to beat the last one, 100, to get in.
    brikx::test::storeScores(tableOf({1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}));
    showWindow();
    playToGameOver(100);
    EXPECT_TRUE(m_asked.empty()) << "equal to the last place is not enough";

    m_window->twoPlayersClick();
    m_window->game().player(PlayerId::One).playfield.setCell(5, 1, true);
    m_window->controller().stepTimer().timer();
    QApplication::processEvents();
    EXPECT_TRUE(m_asked.empty()) << "a two-player match is not ranked";

    // 5000 would rank first, so the prompt does come up this time. It is the first one recorded,
    // as the two games before asked nothing, and the refusal must leave the old best of 1000 in
    // front.
    m_answer.reset();
    playToGameOver(5000);
    EXPECT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(brikx::test::storedScores().front().score, 1000) << "no name, no entry";
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(" | ").toStdString();
}

TEST_F(HighScoresWindowTest, TheMenuItemShowsTheTableOnlyWhileNoGameRuns)
{
    brikx::test::storeScores(tableOf({900}));
    showWindow();
    EXPECT_EQ(m_window->highScoresItem->text(), "High Scores");
    EXPECT_TRUE(m_window->highScoresItem->isEnabled());
    // The item is disabled for as long as the game runs and comes back when it is stopped.
    m_window->onePlayerClick();
    EXPECT_FALSE(m_window->highScoresItem->isEnabled());
    m_window->stopClick();
    EXPECT_TRUE(m_window->highScoresItem->isEnabled());

    m_window->highScoresItem->trigger();
    HighScoresWindow& shown = m_window->highScoresWindow();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.cell(0, 2)->text(), "900");
    // With a single stored score, the row at index 1 is the first empty one.
    EXPECT_EQ(shown.cell(1, 1)->text(), "-") << "an empty place";
    // Opened from the menu there is no game just played, so no row may stand out.
    EXPECT_FALSE(shown.cell(0, 1)->font().bold());
    // Modal to the game window: its menu and keys wait until the table is closed, so no game
    // starts behind it and no name prompt comes up over it.
    EXPECT_EQ(QApplication::activeModalWidget(), &shown);
    EXPECT_EQ(shown.windowModality(), Qt::WindowModal);
    EXPECT_EQ(shown.parentWidget(), m_window);
}

TEST_F(HighScoresWindowTest, TheNameDialogOffersTheLastNameSelectedAndCleansWhatIsTyped)
{
    const struct {
        const char* typed;
        std::optional<QString> answer;
    } cases[] = {
        {nullptr, QStringLiteral("Ann")},  // Enter keeps the name offered
        {"  Bob  ", QStringLiteral("Bob")},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        // ask blocks in its own event loop, so the answer has to be queued beforehand; the timer
        // fires once that loop runs. Capturing by reference works because ask returns before the
        // loop moves to the next case.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<NameDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The offered name must be wholly selected in each case, before anything is typed.
            EXPECT_EQ(dialog->nameField->selectedText(), "Ann");
            if (!c.typed)
                brikx::test::saveScreenshot(dialog->grab().toImage(), "name_dialog");
            if (c.typed)
                dialog->nameField->setText(QString::fromLatin1(c.typed));
            // Ends the dialog's event loop as accepted, so the nullopt expected for the blank name
            // comes from the cleaning and not from a cancel.
            dialog->okButton->click();
        });
        EXPECT_EQ(NameDialog::ask(m_window, 42, QStringLiteral("Ann")), c.answer) << (c.typed ? c.typed : "(kept)");
    }
}
