// The Options window, form OptionsWindow: the music and sound switches, the track and its preview,
// the block set and its preview. It shows and changes the game model's settings; its show step
// loads them from the store (and opens the two players on what they name), its hide step saves
// them. Its two media players are the program's only ones.
//
// Designed controls, by role: musicChoice RadioGroup1, soundChoice RadioGroup2, musicTitle
// LabelEffect1, trackField Edit2, musicPlayerBar MediaPlayer1 (the player itself is
// musicPlayer()), selectButton Button2, blockSetTitle LabelEffect3, blockSetList ComboBox1,
// previewTitle LabelEffect5, previewBackdrop Image8, previewPictures Image1 to Image7,
// goToGameButton Button5, mainMenuButton Button1, effectPlayer() MediaPlayer2, musicDialog
// OpenDialog1. The link settings' controls (Edit1, Edit3, Edit4, RadioGroup3, ComboBox2 to 4)
// were never shown: their values live in the model.
#pragma once

#include "toolkit/form.h"

#include <array>
#include <string>

class QComboBox;
class QLineEdit;

namespace brikx {

class EffectLabel;
class GameModel;
class Image;
class MediaBar;
class MediaPlayer;
class OpenDialog;
class RadioGroup;

class OptionsWindow : public Form {
    Q_OBJECT

public:
    explicit OptionsWindow(GameModel& model);
    ~OptionsWindow() override;

    // The windows this one hands over to; the main routine wires them before the loop runs.
    void connectWindows(Form* mainMenu, Form* gameWindow);

    MediaPlayer& musicPlayer() { return *m_musicPlayer; }
    MediaPlayer& effectPlayer() { return *m_effectPlayer; }
    // A screen's own music: when music is on, the music player opens the install path followed
    // by SUBPATH ("\midi\intro.mid") and plays it once. Errors reach the caller.
    void playScreenMusic(const char* subPath);
    // Stops the music player when it is open; a player whose Open failed has nothing to stop,
    // and its failure was reported then.
    void stopMusic();

    // The show step's work, also run as a routine by the main menu's show step and (with the
    // hide step's save) by the game window's: the settings loaded into the model, the two
    // players opened on the track and the row-clear sound, the block-set preview shown.
    void loadSettings();

    // Loads the rotation-1 pictures of the set selected in the list into the preview, from
    // the install directory of the settings. Stops at the first picture that cannot be loaded
    // ("Cannot open file %s"); the pictures after it keep what they showed.
    void showBlockPreview();

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void FormClose(CloseAction& action) override;

    // Handlers of the designed events.
    void blockSetPicked();      // ComboBox1Change
    void selectTrackClick();    // Button2Click
    void goToGameClick();       // Button5Click
    void mainMenuClick();       // Button1Click
    void musicPlayerNotify();   // MediaPlayer1Notify

    RadioGroup* musicChoice;
    RadioGroup* soundChoice;
    EffectLabel* musicTitle;
    QLineEdit* trackField;
    MediaBar* musicPlayerBar;
    EffectLabel* selectButton;
    EffectLabel* blockSetTitle;
    QComboBox* blockSetList;
    EffectLabel* previewTitle;
    Image* previewBackdrop;
    std::array<Image*, 7> previewPictures;  // pieces a to g
    EffectLabel* goToGameButton;
    EffectLabel* mainMenuButton;
    OpenDialog* musicDialog;

private:
    // Shows the model's settings in the controls.
    void showSettings();

    GameModel& m_model;
    MediaPlayer* m_musicPlayer;
    MediaPlayer* m_effectPlayer;
    Form* m_mainMenu = nullptr;
    Form* m_gameWindow = nullptr;
};

}  // namespace brikx
