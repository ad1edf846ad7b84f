// The Options window (TForm4): the music and sound switches, the track and its preview, the
// block set. Created at start-up and never destroyed: while hidden, its controls are the
// program's live copy of the settings, which the other windows read, and its two media players
// are the program's only ones. Its show step loads the settings store into the controls, its
// hide step collects them and saves them back.
#pragma once

#include "game/shell/settings.h"
#include "toolkit/form.h"

#include <array>
#include <string>

class QComboBox;
class QLineEdit;

namespace brikx {

class EffectLabel;
class GameWindowPort;
class Image;
class MediaBar;
class MediaPlayer;
class OpenDialog;
class RadioGroup;

class TForm4 : public Form {
    Q_OBJECT

public:
    TForm4();

    // The windows this one hands over to; the main routine wires them before the loop runs.
    void connectWindows(Form* mainMenu, GameWindowPort* gameWindow);

    // What the other windows read here.
    bool musicOn() const;
    bool soundOn() const;
    // The hidden drive text followed by the hidden directory text.
    std::string installPath() const;
    MediaPlayer& musicPlayer() { return *MediaPlayer1; }
    MediaPlayer& effectPlayer() { return *MediaPlayer2; }
    // A screen's own music: when music is on, the music player opens the install path followed
    // by SUBPATH ("\midi\intro.mid") and plays it once. Errors reach the caller.
    void playScreenMusic(const char* subPath);
    // Stops the music player when it is open; a player whose Open failed has nothing to stop,
    // and its failure was reported then.
    void stopMusic();

    // The settings as the controls hold them, each text cut to its capacity.
    TSettings CollectOptions() const;
    // Loads the rotation-1 pictures of the set selected in the list into the preview, from
    // the directory SETTINGS names. Stops at the first picture that cannot be loaded
    // ("Cannot open file %s"); the pictures after it keep what they showed.
    void ShowBlockPreview(const TSettings& settings);

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void FormClose(CloseAction& action) override;

    void ComboBox1Change();
    void Button2Click();
    void Button5Click();
    void Button1Click();
    void MediaPlayer1Notify();

    // Controls, named as the window is designed.
    RadioGroup* RadioGroup1;
    RadioGroup* RadioGroup2;
    EffectLabel* LabelEffect1;
    QLineEdit* Edit2;
    MediaPlayer* MediaPlayer1;
    MediaBar* MediaPlayer1Buttons;
    EffectLabel* Button2;
    EffectLabel* LabelEffect3;
    QComboBox* ComboBox1;
    EffectLabel* LabelEffect5;
    Image* Image8;
    std::array<Image*, 7> Images;  // Image1 to Image7, pieces a to g
    EffectLabel* Button5;
    EffectLabel* Button1;
    MediaPlayer* MediaPlayer2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    RadioGroup* RadioGroup3;
    QComboBox* ComboBox2;
    QComboBox* ComboBox3;
    QComboBox* ComboBox4;
    QLineEdit* Edit1;
    OpenDialog* OpenDialog1;

private:
    Form* m_mainMenu = nullptr;
    GameWindowPort* m_gameWindow = nullptr;
    bool m_loaded = false;  // the last show step filled the controls from the store
};

}  // namespace brikx
