/*
 * Builds the Options window and uses its controls as the working copy of the settings:
 * FormCreate() fills the block set list, FormShow() copies the stored settings into the controls
 * and opens both players, and FormHide() collects the controls and saves them. The switches, the
 * install path and the music for other screens are taken from the same controls, so they follow
 * what was last loaded or picked. FormCreate() has to run before the first FormShow(), and
 * connectWindows() before the buttons that leave the window are used.
 */
#include "game/shell/options.h"

#include "assets/artwork.h"
#include "common/names.h"
#include "game/engine/gameports.h"
#include "game/shell/blocksets.h"
#include "game/shell/convert.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/effectlabel.h"
#include "toolkit/fonts.h"
#include "toolkit/image.h"
#include "toolkit/mediabar.h"
#include "toolkit/mediaplayer.h"
#include "toolkit/opendialog.h"
#include "toolkit/picture.h"
#include "toolkit/radiogroup.h"

#include <QComboBox>
#include <QLineEdit>

namespace brikx {

namespace {

constexpr int kPreviewLefts[7] = {188, 219, 251, 283, 307, 339, 371};
constexpr int kPreviewTop = 142;

RadioGroup* radioGroup(QWidget* parent, const QString& caption, const QStringList& items, QRect at)
{
    auto* group = new RadioGroup(parent);
    group->setFont(fonts::pixelFont("MS Sans Serif", 13));
    group->setTitle(caption);
    group->setItems(items);
    group->setItemIndex(0);
    group->setGeometry(at);
    return group;
}

// Kept out of sight but still needed: FormShow() loads its selection and CollectOptions() writes
// it back, so a stored index that names an item survives a save.
QComboBox* hiddenList(QWidget* parent, const QStringList& items, QRect at)
{
    auto* list = new QComboBox(parent);
    list->addItems(items);
    list->setCurrentIndex(-1);
    list->setGeometry(at);
    list->setEnabled(false);
    list->hide();
    return list;
}

QLineEdit* hiddenEdit(QWidget* parent, QRect at)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(at);
    edit->hide();
    return edit;
}

std::string onOff(const RadioGroup* group) { return group->itemIndex() == 0 ? "on" : "off"; }

// Item 0 when the stored text is exactly "on", else item 1.
void selectOnOff(RadioGroup* group, const std::string& value) { group->setItemIndex(value == "on" ? 0 : 1); }

// With nothing selected this gives "-1", which selectItem() turns back into no selection on the
// next load.
std::string indexText(const QComboBox* list) { return std::to_string(list->currentIndex()); }

// Selects item N, or none when N names no item.
void selectItem(QComboBox* list, int n) { list->setCurrentIndex(n >= 0 && n < list->count() ? n : -1); }

}  // namespace

TForm4::TForm4()
{
    setWindowTitle("Options");
    setClientSize(404, 225);
    setPosition(Position::ScreenCenter);
    setColor(colors::kSilver);

    RadioGroup1 = radioGroup(this, "Music Menu", {"Music On", "Music Off"}, {6, 7, 113, 97});
    RadioGroup2 = radioGroup(this, "Sounds Menu", {"Sound On", "Sound Off"}, {289, 9, 109, 97});
    const auto title = [this](const char* text, QRect at) {
        return placedLabel(this, text, at, fonts::pixelFont("Times New Roman", 17, fonts::Bold), colors::kNavy);
    };
    const auto button = [this](const char* text, QRect at) {
        return placedLabel(this, text, at, fonts::pixelFont("Times New Roman", 24, fonts::Bold), colors::kTeal,
                           LabelRole::Button);
    };
    LabelEffect1 = title("Music Selector", {125, 15, 142, 27});
    Edit2 = new QLineEdit(this);
    Edit2->setGeometry(125, 41, 161, 21);
    // Only a display of the track: what is typed here is never read back.
    Edit2->setReadOnly(true);
    MediaPlayer1 = new MediaPlayer(this);
    MediaPlayer1Buttons = new MediaBar(MediaPlayer1, this);
    MediaPlayer1Buttons->setGeometry(125, 66, 85, 25);
    Button2 = button("Select", {218, 65, 68, 30});

    LabelEffect3 = title("Block Set Selection", {17, 131, 157, 27});
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(17, 161, 146, 21);
    LabelEffect5 = title("Block Set Preview", {220, 112, 142, 27});
    Image8 = new Image(this);
    Image8->setGeometry(179, 136, 218, 56);
    Image8->setStretch(true);
    Image8->setPicture(QPixmap::fromImage(artwork::image(artwork::kOptionsBackdrop)));
    // Made after the backdrop, so they lie on top of it; they have no size until
    // ShowBlockPreview() gives each the size of its picture.
    for (int i = 0; i < 7; ++i) {
        Images[i] = new Image(this);
        Images[i]->move(kPreviewLefts[i], kPreviewTop);
        Images[i]->resize(0, 0);
    }

    Button5 = button(" Go to Game", {-2, 193, 159, 30});
    Button1 = button("Back to Main Menu", {170, 194, 233, 30});

    MediaPlayer2 = new MediaPlayer(this);
    Edit3 = hiddenEdit(this, {14, 16, 25, 21});
    Edit4 = hiddenEdit(this, {13, 16, 193, 21});
    RadioGroup3 = radioGroup(this, "Dialing Selection", {"Tone Dialing", "Pulse Dialing"}, {261, 58, 121, 81});
    RadioGroup3->setEnabled(false);
    RadioGroup3->hide();
    ComboBox2 = hiddenList(this, {"com1 - 3f8", "com2 - 2f8", "com3 - 3e8", "com4 - 2e8", "custom - ????"},
                           {263, 88, 129, 21});
    ComboBox3 = hiddenList(this, {"3 (com2 & 4)", "4 (com1 & 3)", "2/9", "5", "custom - ??"}, {261, 88, 129, 21});
    ComboBox4 = hiddenList(this, {"9600", "14400", "19200", "28800", "38400"}, {244, 89, 129, 21});
    Edit1 = hiddenEdit(this, {271, 86, 129, 21});
    Edit1->setEnabled(false);
    OpenDialog1 = new OpenDialog(this);
    OpenDialog1->setTitle("Music Selection");
    OpenDialog1->setFilter("Midi Files|*.mid");

    // Only a pick by the player counts as a change; the show step's selection does not.
    connect(ComboBox1, &QComboBox::activated, this, handler(this, &TForm4::ComboBox1Change));
    connect(Button2, &EffectLabel::clicked, this, handler(this, &TForm4::Button2Click));
    connect(Button5, &EffectLabel::clicked, this, handler(this, &TForm4::Button5Click));
    connect(Button1, &EffectLabel::clicked, this, handler(this, &TForm4::Button1Click));
    connect(MediaPlayer1, &MediaPlayer::notified, this, handler(this, &TForm4::MediaPlayer1Notify));
}

void TForm4::connectWindows(Form* mainMenu, GameWindowPort* gameWindow)
{
    m_mainMenu = mainMenu;
    m_gameWindow = gameWindow;
}

bool TForm4::musicOn() const { return RadioGroup1->itemIndex() == 0; }
bool TForm4::soundOn() const { return RadioGroup2->itemIndex() == 0; }

// Built from the drive and directory in the hidden edits, so it is only meaningful once FormShow()
// has filled them.
std::string TForm4::installPath() const
{
    return InstallPath(Edit3->text().toStdString(), Edit4->text().toStdString());
}

// SUBPATH is appended to the install path as it stands, with no separator added here. It replaces
// the player's file name, and the chosen track comes back only with the next FormShow() or file
// pick.
void TForm4::playScreenMusic(const char* subPath)
{
    if (!musicOn())
        return;
    MediaPlayer1->setFileName(installPath() + subPath);
    MediaPlayer1->open();
    MediaPlayer1->play();
}

void TForm4::stopMusic()
{
    if (MediaPlayer1->isOpen())
        MediaPlayer1->stop();
}

TSettings TForm4::CollectOptions() const
{
    TSettings s;
    s.music = onOff(RadioGroup1);
    s.sound = onOff(RadioGroup2);
    s.tone = onOff(RadioGroup3);
    s.init = cutToCapacity(Edit1->text().toStdString(), TSettings::kShortCapacity);
    // The dialog's file name is the track in force; Edit2 merely shows it.
    s.track = cutToCapacity(OpenDialog1->fileName().toStdString(), TSettings::kLongCapacity);
    s.drive = cutToCapacity(Edit3->text().toStdString(), TSettings::kShortCapacity);
    s.directory = cutToCapacity(Edit4->text().toStdString(), TSettings::kLongCapacity);
    s.bloc = indexText(ComboBox1);
    s.com = indexText(ComboBox2);
    s.irq = indexText(ComboBox3);
    s.baud = indexText(ComboBox4);
    return s;
}

// The set comes from the list but the folder from SETTINGS, so the list must have its selection
// first. Each image takes its picture's size; an empty pixmap measures 0 by 0 and leaves nothing
// on screen.
void TForm4::ShowBlockPreview(const TSettings& settings)
{
    const int k = ComboBox1->currentIndex();
    for (int i = 0; i < 7; ++i) {
        const QPixmap picture =
            loadPicture(blocksets::previewPath(settings.drive, settings.directory, k, blocksets::kLetters[i]));
        Images[i]->setPicture(picture);
        Images[i]->resize(picture.size());
    }
}

void TForm4::FormCreate()
{
    const int count = strToInt(readSetting(names::kSetNumber));
    for (const std::string& item : blocksets::listItems(count))
        ComboBox1->addItem(QString::fromStdString(item));
    // QComboBox selects the first item by itself when items are added to an empty list. That is
    // undone here, so nothing is selected until FormShow() sets the stored index.
    ComboBox1->setCurrentIndex(-1);
}

void TForm4::FormShow()
{
    m_loaded = false;
    TSettings s;
    LoadSettings(s);
    selectOnOff(RadioGroup1, s.music);
    selectOnOff(RadioGroup2, s.sound);
    selectOnOff(RadioGroup3, s.tone);
    OpenDialog1->setFileName(QString::fromStdString(s.track));
    Edit2->setText(QString::fromStdString(s.track));
    Edit3->setText(QString::fromStdString(s.drive));
    Edit4->setText(QString::fromStdString(s.directory));
    Edit1->setText(QString::fromStdString(s.init));
    m_loaded = true;
    // Every control takes its value before the first media call: a track or sound that cannot
    // be opened must not leave controls stale, or the next hide would save stale values.
    const int n = strToInt(s.bloc);
    selectItem(ComboBox1, n);
    // The game window gets N as stored, even when the list has no such item: with 4 items in the
    // list, a stored 9 selects nothing yet is passed on as "9".
    if (m_gameWindow)
        m_gameWindow->setBlockSetIndex(QString::number(n));
    selectItem(ComboBox2, strToInt(s.com));
    selectItem(ComboBox3, strToInt(s.irq));
    selectItem(ComboBox4, strToInt(s.baud));
    // Puts the chosen track back, since playScreenMusic() may have left another screen's file in
    // the player.
    MediaPlayer1->setFileName(OpenDialog1->fileName().toStdString());
    MediaPlayer2->setFileName(installPath() + names::kMoveWave);
    MediaPlayer1->open();
    MediaPlayer2->open();
    ShowBlockPreview(s);
}

void TForm4::FormHide()
{
    // Controls that were never loaded (the store could not be read) would overwrite the store
    // with whatever they held before.
    if (m_loaded)
        SaveSettings(CollectOptions());
}

void TForm4::FormClose(CloseAction& action) { action = CloseAction::None; }

void TForm4::ComboBox1Change()
{
    // A pick is stored at once, not left to FormHide(), and the preview is drawn from the same
    // collected values.
    const TSettings s = CollectOptions();
    SaveSettings(s);
    ShowBlockPreview(s);
}

void TForm4::Button2Click()
{
    const QString previous = OpenDialog1->fileName();
    if (!OpenDialog1->execute())
        return;
    const QString chosen = OpenDialog1->fileName();
    // A file the player cannot open is not kept as the track: saved, it would fail every later
    // show step until another file was chosen. The player goes back to the track as well, so
    // the next game opens what the settings hold.
    OpenDialog1->setFileName(previous);
    MediaPlayer1->setDeviceType(MediaPlayer::DeviceType::AutoSelect);
    MediaPlayer1->setFileName(chosen.toStdString());
    try {
        MediaPlayer1->open();
    } catch (...) {
        // The dialog already has the old name back and Edit2 was not touched, so with this all
        // three agree again. The exception goes on, so that the failure still reaches the caller.
        MediaPlayer1->setFileName(previous.toStdString());
        throw;
    }
    // Reached only after a successful open. The store gets the new track with the next save, from
    // FormHide() or a block set pick.
    OpenDialog1->setFileName(chosen);
    Edit2->setText(chosen);
}

void TForm4::Button5Click()
{
    // Stops a preview still playing, so that it does not carry on into the game window.
    stopMusic();
    Hide();
    m_gameWindow->form().Show();
}

void TForm4::Button1Click()
{
    // Hidden before the menu is shown, so that FormHide() has saved the choices when the menu's
    // show step reloads the settings.
    Hide();
    m_mainMenu->Show();
}

void TForm4::MediaPlayer1Notify()
{
    // Only a running game repeats its track; a preview or another screen's music ends after one
    // play.
    if (!m_gameWindow || !m_gameWindow->gameInProgress())
        return;
    MediaPlayer1->play();
    // Asked for again after the restart, so that the end of this repetition is notified too and
    // the track goes on looping.
    MediaPlayer1->setNotify(true);
}

}  // namespace brikx
