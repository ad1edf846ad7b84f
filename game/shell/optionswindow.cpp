/*
 * Builds the Options controls and keeps them a view of the model and the core. A click on a switch
 * writes to the model; a Settings change announced by the model makes showSettings() refill the
 * controls from it. Preview pictures come by a second path, from the core through its single
 * preview listener. The switches and the track reach the store when the window hides, while a
 * block-set pick is saved at once. Both ways out hide this window before the next one is shown,
 * because that window loads the store again.
 */
#include "game/shell/optionswindow.h"

#include "game/shell/optionscore.h"
#include "game/shell/screens.h"

#include "assets/artwork.h"
#include "game/store/blocksets.h"
#include "game/store/gamemodel.h"
#include "game/store/settings.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/effectlabel.h"
#include "toolkit/fonts.h"
#include "toolkit/image.h"
#include "toolkit/mediabar.h"
#include "media/mediaplayer.h"
#include "toolkit/opendialog.h"
#include "toolkit/radiogroup.h"

#include <QComboBox>
#include <QLineEdit>

namespace brikx {

namespace {

// Left edges of pieces a to g on the backdrop, which spans x 179 to 397. The steps are uneven (31,
// 32, 32, 24, 32, 32), so a position cannot be computed from the index.
constexpr int kPreviewLefts[7] = {188, 219, 251, 283, 307, 339, 371};
constexpr int kPreviewTop = 142;

RadioGroup* radioGroup(QWidget* parent, const QString& caption, const QStringList& items, QRect at)
{
    auto* group = new RadioGroup(parent);
    group->setFont(fonts::pixelFont("MS Sans Serif", 13));
    group->setTitle(caption);
    group->setItems(items);
    // Nothing is connected to the group yet, so this first selection cannot reach the model;
    // showSettings() replaces it before the constructor ends.
    group->setItemIndex(0);
    group->setGeometry(at);
    return group;
}

// Item 0 for "on", else item 1.
int onOffItem(const std::string& value) { return value == "on" ? 0 : 1; }

}  // namespace

OptionsWindow::OptionsWindow(GameModel& model, OptionsCore& core, Screens& screens)
    : m_model(model), m_core(core), m_screens(screens)
{
    setWindowTitle("Options");
    setClientSize(404, 225);
    setPosition(Position::ScreenCenter);
    setColor(colors::kSilver);

    musicChoice = radioGroup(this, "Music Menu", {"Music On", "Music Off"}, {6, 7, 113, 97});
    soundChoice = radioGroup(this, "Sounds Menu", {"Sound On", "Sound Off"}, {289, 9, 109, 97});
    const auto title = [this](const char* text, QRect at) {
        return placedLabel(this, text, at, fonts::pixelFont("Times New Roman", 17, fonts::Bold), colors::kNavy);
    };
    const auto button = [this](const char* text, QRect at) {
        return placedLabel(this, text, at, fonts::pixelFont("Times New Roman", 24, fonts::Bold), colors::kTeal,
                           LabelRole::Button);
    };
    musicTitle = title("Music Selector", {125, 15, 142, 27});
    trackField = new QLineEdit(this);
    trackField->setGeometry(125, 41, 161, 21);
    // Only a display of the track: what is typed here is never read back.
    trackField->setReadOnly(true);
    musicPlayerBar = new MediaBar(&m_core.musicPlayer(), this);
    musicPlayerBar->setGeometry(125, 66, 85, 25);
    selectButton = button("Select", {218, 65, 68, 30});

    blockSetTitle = title("Block Set Selection", {17, 131, 157, 27});
    blockSetList = new QComboBox(this);
    blockSetList->setGeometry(17, 161, 146, 21);
    // The list is filled only here. A set count that changes later does not alter it, which is why
    // showSettings() checks the index against the list's own count.
    for (const std::string& item : blocksets::listItems(m_model.setCount()))
        blockSetList->addItem(QString::fromStdString(item));
    previewTitle = title("Block Set Preview", {220, 112, 142, 27});
    previewBackdrop = new Image(this);
    previewBackdrop->setGeometry(179, 136, 218, 56);
    previewBackdrop->setStretch(true);
    previewBackdrop->setPicture(QPixmap::fromImage(artwork::image(artwork::kOptionsBackdrop)));
    // Made after the backdrop, so that the pieces stack above it.
    for (int i = 0; i < 7; ++i) {
        previewPictures[i] = new Image(this);
        previewPictures[i]->move(kPreviewLefts[i], kPreviewTop);
        // A piece takes no room until showPreview() gives it the size of its picture.
        previewPictures[i]->resize(0, 0);
    }

    goToGameButton = button(" Go to Game", {-2, 193, 159, 30});
    mainMenuButton = button("Back to Main Menu", {170, 194, 233, 30});

    musicDialog = new OpenDialog(this);
    musicDialog->setTitle("Music Selection");
    musicDialog->setFilter("Midi Files|*.mid");

    // Filled before any handler is connected, so that setting the controls up cannot write back to
    // the model.
    showSettings();
    // The core may have loaded a preview before this window existed, and the listener set below
    // hears only of later loads.
    showPreview();
    m_model.subscribe(this, [this](GameModel::Change change) {
        if (change == GameModel::Change::Settings)
            showSettings();
    });
    m_core.setPreviewListener([this] { showPreview(); });
    connect(musicChoice, &RadioGroup::clicked, this, [this] { m_model.setMusicOn(musicChoice->itemIndex() == 0); });
    connect(soundChoice, &RadioGroup::clicked, this, [this] { m_model.setSoundOn(soundChoice->itemIndex() == 0); });
    // Only a pick by the player counts as a change; the show step's selection does not.
    connect(blockSetList, &QComboBox::activated, this, handler(this, &OptionsWindow::blockSetPicked));
    connect(selectButton, &EffectLabel::clicked, this, handler(this, &OptionsWindow::selectTrackClick));
    connect(goToGameButton, &EffectLabel::clicked, this, handler(this, &OptionsWindow::goToGameClick));
    connect(mainMenuButton, &EffectLabel::clicked, this, handler(this, &OptionsWindow::mainMenuClick));
}

// The subscription and the listener both capture this window, so they are withdrawn before it
// goes. The model and the core must therefore outlive it.
OptionsWindow::~OptionsWindow()
{
    m_model.unsubscribe(this);
    m_core.setPreviewListener({});
}

MediaPlayer& OptionsWindow::musicPlayer() { return m_core.musicPlayer(); }
MediaPlayer& OptionsWindow::effectPlayer() { return m_core.effectPlayer(); }

void OptionsWindow::showSettings()
{
    const TSettings& s = m_model.settings();
    musicChoice->setItemIndex(onOffItem(s.music));
    soundChoice->setItemIndex(onOffItem(s.sound));
    trackField->setText(QString::fromStdString(s.track));
    const int set = m_model.chosenBlockSet();
    // With four sets the valid indexes are 0 to 3: a 4 becomes -1, and a -1 from the model passes
    // the test unchanged; either way the list shows no selection.
    blockSetList->setCurrentIndex(set < blockSetList->count() ? set : -1);
}

// Also runs after a load that was cut short, and then draws the new set up to the failing piece
// and the earlier pictures after it.
void OptionsWindow::showPreview()
{
    const std::array<QPixmap, 7>& pictures = m_core.previewPictures();
    for (int i = 0; i < 7; ++i) {
        previewPictures[i]->setPicture(pictures[i]);
        previewPictures[i]->resize(pictures[i].size());
    }
}

// No control is touched here: they follow through the model's Settings change and the core's
// preview listener.
void OptionsWindow::FormShow() { m_core.loadSettings(); }

void OptionsWindow::FormHide()
{
    // Settings that were never loaded (the store could not be read) would overwrite the store
    // with whatever the program started with.
    m_model.saveSettings();
}

// A close request is refused, so the player leaves through one of the two buttons, whose Hide()
// runs the save.
void OptionsWindow::FormClose(CloseAction& action) { action = CloseAction::None; }

void OptionsWindow::blockSetPicked()
{
    m_model.setChosenBlockSet(blockSetList->currentIndex());
    // Saved before the preview is loaded: a missing picture throws out of showBlockPreview(), and
    // by then the pick is already stored.
    m_model.saveSettingsNow();
    m_core.showBlockPreview();
}

void OptionsWindow::selectTrackClick()
{
    const QString previous = QString::fromStdString(m_model.settings().track);
    musicDialog->setFileName(previous);
    if (!musicDialog->execute())
        return;
    const QString chosen = musicDialog->fileName();
    // A file the player cannot open is not kept as the track: saved, it would fail every later
    // show step until another file was chosen. The player goes back to the track as well, so
    // the next game opens what the settings hold.
    musicDialog->setFileName(previous);
    MediaPlayer& music = m_core.musicPlayer();
    music.setDeviceType(MediaPlayer::DeviceType::AutoSelect);
    music.setFileName(chosen.toStdString());
    try {
        music.open();
    } catch (...) {
        // Only the name is put back; the earlier track is not opened again here. The error is
        // passed on so that it is still reported.
        music.setFileName(previous.toStdString());
        throw;
    }
    musicDialog->setFileName(chosen);
    // Reached only when the file opened, so this route cannot put an unplayable track into the
    // model.
    m_model.setTrack(chosen.toStdString());
}

void OptionsWindow::goToGameClick()
{
    // A track started from the button bar would otherwise play on after the window is hidden.
    m_core.stopMusic();
    // Must come before the game window is shown: hiding saves the model, and the game window's
    // show step loads the store into it. In the other order the old settings would replace what
    // the player has just chosen.
    Hide();
    m_screens.showGameWindow();
}

void OptionsWindow::mainMenuClick()
{
    // Hidden first for the same reason as in goToGameClick(): the main menu's show step loads the
    // store too.
    Hide();
    m_screens.showMainMenu();
}

}  // namespace brikx
