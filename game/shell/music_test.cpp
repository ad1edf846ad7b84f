// Music and sound of the game program: which screen plays what, once or repeated, the switches,
// the preview, and the row-clear sound that is never cut off. The installed tunes last about a
// second, so an end and a restart show within a few seconds of the dummy sound device.
#include "game/shell/shell_testsupport.h"

#include "toolkit/effectlabel.h"
#include "toolkit/mediabar.h"
#include "toolkit/radiogroup.h"
#include "media/sequencer.h"
#include "toolkit/testsupport.h"

#include <QAction>
#include <QRadioButton>

using namespace brikx;
using namespace brikx::test;
using Mode = MediaPlayer::Mode;

namespace {

// Counts a player's completion notices.
struct Watch {
    explicit Watch(MediaPlayer& player)
    {
        QObject::connect(&player, &MediaPlayer::notified, &player, [this] { ++notices; });
    }
    int notices = 0;
};

}  // namespace

TEST_F(ShellTest, MenuMusicPlaysOnceAndRestartsOnReturn)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    ASSERT_EQ(p.music().mode(), Mode::Playing);
    ASSERT_TRUE(spinUntil([&] { return p.music().mode() != Mode::Playing; }, 8000)) << "intro.mid ends";
    pumpEvents(1500);
    EXPECT_NE(p.music().mode(), Mode::Playing) << "and is not played again";

    p.mainMenu->creditsButton->clicked();
    EXPECT_EQ(p.music().fileName(), "C:\\Brikx\\midi\\credits.mid");
    ASSERT_TRUE(spinUntil([&] { return p.music().mode() != Mode::Playing; }, 8000)) << "credits.mid ends";
    pumpEvents(1500);
    EXPECT_NE(p.music().mode(), Mode::Playing) << "and is not played again";

    p.credits()->mainMenuButton->clicked();
    EXPECT_EQ(p.music().fileName(), "C:\\Brikx\\midi\\intro.mid");
    EXPECT_EQ(p.music().mode(), Mode::Playing);
    EXPECT_LT(p.music().position(), 300);
}

TEST_F(ShellTest, LeavingCreditsStopsItsMusicAtOnce)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    p.mainMenu->creditsButton->clicked();
    pumpEvents(200);
    p.credits()->mainMenuButton->clicked();
    EXPECT_EQ(p.music().fileName(), "C:\\Brikx\\midi\\intro.mid");
    EXPECT_LT(p.music().position(), 300);
}

TEST_F(ShellTest, MusicOffSilencesEveryScreenButThePreviewPlays)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    p.mainMenu->optionsButton->clicked();
    p.options()->musicChoice->findChildren<QRadioButton*>().at(1)->click();  // "Music Off"
    EXPECT_EQ(p.music().mode(), Mode::Stopped) << "the switch starts and stops nothing by itself";
    p.options()->mainMenuButton->clicked();
    EXPECT_EQ(value("music"), "off");
    EXPECT_NE(p.music().mode(), Mode::Playing) << "silent main menu";
    p.mainMenu->creditsButton->clicked();
    EXPECT_NE(p.music().mode(), Mode::Playing) << "silent Credits";
    p.credits()->mainMenuButton->clicked();

    // The player's Play button previews the track whatever the switch says; " Go to Game"
    // stops the preview before the game window is shown.
    p.mainMenu->optionsButton->clicked();
    EXPECT_EQ(p.music().fileName(), "C:\\Brikx\\midi\\orvel1.mid");
    p.options()->musicPlayerBar->click(MediaBar::Button::Play);
    EXPECT_EQ(p.music().mode(), Mode::Playing);
    p.options()->goToGameButton->clicked();
    EXPECT_EQ(p.visible(), "G");
    EXPECT_NE(p.music().mode(), Mode::Playing);
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}

TEST_F(ShellTest, GameTrackRepeatsWhileAGameRunsAndStopsAfterStop)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    p.mainMenu->startButton->clicked();
    Watch watch(p.music());

    // A game starts long after the synthesiser's set-up; times here count from the start.
    sequencer::waitUntilReady();
    p.gameWindow()->onePlayerItem->trigger();
    ASSERT_TRUE(p.model.session().inProgress());
    EXPECT_EQ(p.music().fileName(), "C:\\Brikx\\midi\\orvel1.mid");
    EXPECT_EQ(p.music().mode(), Mode::Playing);
    pumpEvents(3600);
    EXPECT_EQ(p.music().mode(), Mode::Playing) << "restarted each time it ended";
    EXPECT_GE(watch.notices, 2);
    EXPECT_LE(watch.notices, 5) << "one notice a repetition, no chain";

    p.gameWindow()->stopItem->trigger();
    const int atStop = watch.notices;
    pumpEvents(1500);
    EXPECT_NE(p.music().mode(), Mode::Playing) << "stays stopped";
    EXPECT_LE(watch.notices - atStop, 2) << "the play cut short and the stop's own notice, which restart nothing";
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}

TEST_F(ShellTest, RowClearSoundIsNeverCutOff)
{
    seedInstallTree(m_prefix);
    // Two seconds of sound, so the second clear surely comes while the first still sounds.
    writeFile(m_prefix.hostC("Brikx/waves/move.wav"), wave(ramp(kRate * 2)));
    Program& p = start();
    p.mainMenu->startButton->clicked();
    GameServices& shell = *p.services;
    MediaPlayer& effect = p.optionsCore->effectPlayer();
    shell.openEffectPlayer();
    shell.playRowClear();
    pumpEvents(80);
    const auto during = effect.position();
    shell.playRowClear();  // a second clear while the first sound plays
    EXPECT_GE(effect.position(), during) << "it goes on, it does not start again";
    ASSERT_TRUE(spinUntil([&] { return effect.mode() != Mode::Playing; }, 8000));
    shell.playRowClear();
    EXPECT_EQ(effect.mode(), Mode::Playing) << "a later clear plays it from the start";
    EXPECT_LT(effect.position(), 100);
}
