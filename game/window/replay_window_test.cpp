// Replays on the game window: a recorded game played back ends as it ended, with the same
// score; the window's generator stands where it stood; a high-score entry keeps its replay and
// is watched from the table; a replay goes through a file and back, and a damaged file is
// refused with a clear message.
#include "game/store/store_testsupport.h"
#include "game/rules/replay.h"
#include "game/store/highscores.h"
#include "game/store/scorereplays.h"
#include "game/window/feelitems.h"
#include "game/window/highscoreswindow.h"
#include "game/window/replayitems.h"
#include "game/window/window_testsupport.h"
#include "game/store/extras.h"
#include "platform/exception.h"
#include "platform/winpath.h"
#include "toolkit/rotatelabel.h"
#include "toolkit/timer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace brikx;
using namespace brikx::engine;

struct End {
    std::int64_t steps = 0;
    std::int64_t score[2] = {0, 0};
    std::int64_t lines = 0;
    std::vector<bool> cells;
    bool operator==(const End& o) const
    {
        return steps == o.steps && score[0] == o.score[0] && score[1] == o.score[1] && lines == o.lines
               && cells == o.cells;
    }
};

class ReplayWindowTest : public brikx::test::WindowTest {
protected:
    ReplayItems& replays() { return m_window->replayItems(); }

    // Runs the game that was started to its end, ACT giving a person's actions before each step.
    End runToEnd(const std::function<void(std::int64_t step)>& act = {})
    {
        while (m_model.session().inProgress() && m_window->controller().stepsSinceStart() < 20000) {
            if (act)
                act(m_window->controller().stepsSinceStart());
            m_window->controller().step();
        }
        End end;
        end.steps = m_window->controller().stepsSinceStart();
        end.score[0] = player(PlayerId::One).score;
        end.score[1] = player(PlayerId::Two).score;
        end.lines = player(PlayerId::One).lines;
        for (int y = 1; y <= 20; ++y)
            for (int x = 1; x <= 10; ++x)
                end.cells.push_back(player(PlayerId::One).playfield.occupied(x, y));
        return end;
    }

    // A busy player, hard drops and turns the other way included, through the keyboard.
    void busy(std::int64_t step)
    {
        static const int keys[] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Right, Qt::Key_End,
                                   Qt::Key_Down, Qt::Key_Left, Qt::Key_Space, Qt::Key_Left};
        if (step % 3 == 0)
            brikx::test::pressKey(*m_window, keys[(step / 3) % std::size(keys)], step % 7 == 0 ? " " : "");
    }
    void chooseNewActions()
    {
        FeelChoices c = m_model.feel();
        c.hardDrop = c.turnBack = true;
        m_window->feelItems().change(c);
    }
};

TEST_F(ReplayWindowTest, ARecordedGameReplaysToTheSameEndAndScore)
{
    showWindow();
    chooseNewActions();
    EXPECT_FALSE(replays().replayLastItem->isEnabled()) << "nothing recorded yet";
    m_window->onePlayerClick();
    const End played = runToEnd([&](std::int64_t step) { busy(step); });
    ASSERT_FALSE(m_model.session().inProgress());
    EXPECT_GT(played.steps, 50);
    ASSERT_TRUE(replays().lastGame());
    EXPECT_EQ(replays().lastGame()->score[0], played.score[0]);
    EXPECT_TRUE(replays().replayLastItem->isEnabled());
    const std::uint64_t drawsAfterGame = m_window->controller().random().draws();

    for (int speed : {1, 4}) {
        SCOPED_TRACE(speed);
        replays().setSpeed(speed);
        replays().replayLastItem->trigger();
        EXPECT_EQ(m_model.session().mode, PlayMode::Replay);
        EXPECT_EQ(m_window->controller().stepTimer().interval(), 1000 / speed);
        const End replayed = runToEnd();
        EXPECT_EQ(replayed, played) << "steps " << replayed.steps << "/" << played.steps << ", score "
                                    << replayed.score[0] << "/" << played.score[0];
        EXPECT_EQ(m_window->controller().random().draws(), drawsAfterGame) << "the generator stands where it stood";
    }
    EXPECT_EQ(replays().lastGame()->score[0], played.score[0]) << "a replay is not recorded over the game";
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

TEST_F(ReplayWindowTest, AnyKeyStopsAReplayAndNoNameIsAsked)
{
    int asked = 0;
    m_window->setNameAsker([&](std::int64_t, const QString&) {
        ++asked;
        return std::optional<QString>(QStringLiteral("Ann"));
    });
    showWindow();
    m_window->onePlayerClick();
    runToEnd([&](std::int64_t step) { busy(step); });
    QApplication::processEvents();
    const int askedAfterGame = asked;
    m_window->highScoresWindow().accept();

    replays().replayLastItem->trigger();
    for (int i = 0; i < 5; ++i)
        m_window->controller().step();
    brikx::test::pressKey(*m_window, Qt::Key_Shift);
    EXPECT_FALSE(m_model.session().inProgress()) << "any key stops it";
    replays().replayLastItem->trigger();
    runToEnd();
    QApplication::processEvents();
    EXPECT_EQ(asked, askedAfterGame) << "a replay never asks for a name";
}

TEST_F(ReplayWindowTest, AHighScoreEntryKeepsItsReplayWatchedFromTheTable)
{
    brikx::test::storeScores({});
    m_window->setNameAsker([](std::int64_t, const QString&) { return std::optional<QString>(QStringLiteral("Ann")); });
    showWindow();
    chooseNewActions();
    m_window->onePlayerClick();
    const End played = runToEnd([&](std::int64_t step) { busy(step); });
    QApplication::processEvents();  // the name is asked once the last step has ended

    const std::vector<highscores::Entry> table = brikx::test::storedScores();
    ASSERT_EQ(table.size(), 1u);
    ASSERT_TRUE(brikx::test::storedScoreReplay(table[0])) << "kept with the table";
    HighScoresWindow& shown = m_window->highScoresWindow();
    ASSERT_TRUE(shown.isVisible());
    EXPECT_TRUE(shown.watchButton(0)->isVisible());
    EXPECT_FALSE(shown.watchButton(1)->isVisible()) << "an empty row";
    brikx::test::saveScreenshot(shown.grab().toImage(), "feel_highscores_watch");

    shown.watchButton(0)->click();
    EXPECT_FALSE(shown.isVisible());
    EXPECT_EQ(m_model.session().mode, PlayMode::Replay);
    const End replayed = runToEnd();
    EXPECT_EQ(replayed, played);

    // An entry pushed out of the table takes its replay along.
    highscores::Entry better = table[0];
    better.score += 1;
    std::vector<highscores::Entry> full(10, better);
    for (std::size_t i = 0; i < full.size(); ++i)
        full[i].name = "Best" + std::to_string(i);
    brikx::test::storeScores(full);
    brikx::test::storeScoreReplay(full[0], writeReplay(*replays().lastGame()), full);
    EXPECT_FALSE(brikx::test::storedScoreReplay(table[0]));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

// A kept replay larger than a replay file may be is neither read nor offered: the table asks
// only for its size. (A cap of this test's own stands for the file's, which is 196 MB.)
TEST_F(ReplayWindowTest, AKeptReplayLargerThanAnyReplayFileIsNotReadNorOffered)
{
    const highscores::Entry entry{"Ann", 500, 2, 12, "2026-01-02"};
    brikx::test::storeScores({entry});
    const std::vector<unsigned char> bytes(5000, 0xAB);
    brikx::test::storeScoreReplay(entry, bytes, {entry});
    const struct {
        std::size_t largest;
        bool kept;
    } cases[] = {{4999, false}, {5000, true}, {engine::kMaxReplayFileSize, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.largest);
        EXPECT_EQ(brikx::test::hasStoredScoreReplay(entry, c.largest), c.kept);
        EXPECT_EQ(brikx::test::storedScoreReplay(entry, c.largest).has_value(), c.kept);
    }
}

TEST_F(ReplayWindowTest, AReplayGoesThroughAFileAndADamagedOneIsRefused)
{
    showWindow();
    m_window->twoPlayersClick();
    const End played = runToEnd([&](std::int64_t step) { busy(step); });
    const std::string file = "C:\\replay-test.brp";
    replays().saveTo(file);
    const std::filesystem::path host = winpath::toHost(file);
    ASSERT_TRUE(std::filesystem::exists(host));

    replays().openFrom(file);
    EXPECT_TRUE(m_model.session().twoPlayers);
    EXPECT_EQ(runToEnd(), played);

    std::string bytes;
    {
        std::ifstream in(host, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes[40] ^= 1;  // player 1's score
    std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
    try {
        replays().openFrom(file);
        ADD_FAILURE() << "a damaged replay was played";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "The replay is damaged: its check sum does not match its contents");
    }
    EXPECT_FALSE(m_model.session().inProgress());

    std::ofstream(host, std::ios::binary | std::ios::trunc) << "MThd";
    EXPECT_THROW(replays().openFrom(file), Exception);
    std::filesystem::remove(host);
}

// A replay says so above the wells, with its speed and how to stop it; the line goes with it.
TEST_F(ReplayWindowTest, AReplayIsCaptionedWithItsSpeedAndHowToStopIt)
{
    showWindow();
    m_window->onePlayerClick();
    runToEnd([&](std::int64_t step) { busy(step); });
    QApplication::processEvents();
    const QImage before = brikx::test::snapshot(*m_window);
    EXPECT_FALSE(m_window->replayCaption->isVisible());

    for (const int speed : {2, 4, 1}) {
        SCOPED_TRACE(speed);
        replays().setSpeed(speed);
        replays().replayLastItem->trigger();
        ASSERT_TRUE(m_model.session().inProgress());
        QApplication::processEvents();
        ASSERT_TRUE(m_window->replayCaption->isVisible());
        EXPECT_EQ(m_window->replayCaption->text(), QStringLiteral("REPLAY AT %1x  -  ANY KEY STOPS IT").arg(speed));
        const QRect line = m_window->replayCaption->geometry();
        EXPECT_GE(line.left(), 0);
        EXPECT_LE(line.right(), brikx::test::cellPixel(PlayerId::Two, 11, 0).x() + 100);
        EXPECT_LT(line.bottom(), brikx::test::cellPixel(PlayerId::One, 1, 1).y()) << "above the wells";
        const QImage shot = brikx::test::snapshot(*m_window);
        if (speed == 2)
            brikx::test::saveScreenshot(shot, "replay_caption");
        int dark = 0;
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x)
                if (shot.pixelColor(x, y) != before.pixelColor(x, y) && qGray(shot.pixel(x, y)) < 60)
                    ++dark;
        EXPECT_GT(dark, 200) << "the letters are drawn";

        brikx::test::pressKey(*m_window, Qt::Key_Shift);
        ASSERT_FALSE(m_model.session().inProgress());
        QApplication::processEvents();
        EXPECT_FALSE(m_window->replayCaption->isVisible());
        const QImage after = brikx::test::snapshot(*m_window);
        EXPECT_EQ(after.copy(line), before.copy(line)) << "the line goes with the replay";
    }
}

// "Save replay" adds ".brp" to a name without an extension, so Open (filtered to *.brp) lists
// it; both dialogs start in the folder used last, kept in the Extras subkey, or in the
// documents folder before the first.
TEST_F(ReplayWindowTest, SaveAddsTheExtensionAndBothDialogsStartWhereTheLastOneEnded)
{
    const struct {
        const char* given;
        const char* saved;
    } names[] = {
        {"/tmp/game1", "/tmp/game1.brp"},   {"/tmp/game1.brp", "/tmp/game1.brp"},
        {"/tmp/game.v2", "/tmp/game.v2"},   {"/tmp/my.games/game1", "/tmp/my.games/game1.brp"},
    };
    for (const auto& n : names)
        EXPECT_EQ(ReplayItems::withExtension(QString::fromLatin1(n.given)), QString::fromLatin1(n.saved)) << n.given;

    showWindow();
    EXPECT_EQ(replays().startFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    m_window->onePlayerClick();
    const End played = runToEnd([&](std::int64_t step) { busy(step); });

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Qt's file dialog keeps its own state in the user's settings as it closes: here, in the
    // temporary folder, never in the HOME that stands for the user's.
    QTemporaryDir dialogSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dialogSettings.path());
    const auto restore = qScopeGuard([] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    });
    QString startedIn;
    // Answers the file dialog that the next click opens, with NAME typed in it.
    const auto answer = [&](const QString& name) {
        QTimer::singleShot(0, [&, name] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            startedIn = dialog->directory().absolutePath();
            dialog->selectFile(name);
            static_cast<QDialog*>(dialog)->accept();  // the file dialog hides its own
        });
    };
    answer(folder.path() + QStringLiteral("/game1"));
    replays().saveClick();
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("/game1.brp")));
    EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("/game1")));
    EXPECT_EQ(QDir(replays().startFolder()), QDir(folder.path()));
    EXPECT_EQ(winpath::toHost(extras::read("replayfolder")), std::filesystem::path(folder.path().toStdString()));

    answer(folder.path() + QStringLiteral("/game1.brp"));
    replays().openClick();
    EXPECT_EQ(QDir(startedIn), QDir(folder.path())) << "Open starts where Save ended";
    ASSERT_EQ(m_model.session().mode, PlayMode::Replay);
    EXPECT_EQ(runToEnd(), played);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

}  // namespace
