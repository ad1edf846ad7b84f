// The Options window, form OptionsWindow: the music and sound switches, the track and its preview,
// the block set and its preview. It shows and changes the game model's settings; its show step
// loads them from the store (and opens the two players on what they name), its hide step saves
// them. Those steps and the two media players, the program's only ones, are its OptionsCore's,
// which the program makes at start-up; the window itself may be made later.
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
class OptionsCore;
class RadioGroup;
class Screens;

class OptionsWindow : public Form {
    Q_OBJECT

public:
    // A view of CORE, whose create step has run: the list holds the sets the model counts, and
    // the controls show the settings and the preview as they stand. SCREENS are the windows
    // this one hands over to.
    OptionsWindow(GameModel& model, OptionsCore& core, Screens& screens);
    ~OptionsWindow() override;

    MediaPlayer& musicPlayer();
    MediaPlayer& effectPlayer();

    void FormShow() override;
    void FormHide() override;
    void FormClose(CloseAction& action) override;

    // Handlers of the designed events.
    void blockSetPicked();      // ComboBox1Change
    void selectTrackClick();    // Button2Click
    void goToGameClick();       // Button5Click
    void mainMenuClick();       // Button1Click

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
    // Shows the core's preview pictures.
    void showPreview();

    GameModel& m_model;
    OptionsCore& m_core;
    Screens& m_screens;
};

}  // namespace brikx
