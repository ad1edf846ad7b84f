/*
 * Builds the installer window and carries the user from choosing a folder to the finished
 * installation. The states exist only as sets of shown and hidden controls, which the click
 * handlers switch. StartClick fixes TargetDir; then either Install runs at once, or yesClick first
 * creates the folder through CD2Click. Activation sets SourceDir, the click counts and the sound,
 * so it has to come before the other handlers. Errors of Install leave it as exceptions, while a
 * failing click sound is reported once and otherwise ignored.
 */
#include "installer/form1.h"

#include "common/names.h"
#include "filesource/formdata.h"
#include "forms/Form1.h"
#include "installer/diversions.h"
#include "archive/package.h"
#include "installer/pictures.h"
#include "installer/registration.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/winpath.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/directorylist.h"
#include "toolkit/explorerbutton.h"
#include "toolkit/fonts.h"
#include "toolkit/image.h"
#include "toolkit/mediabar.h"
#include "media/mediaplayer.h"
#include "toolkit/timer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace brikx {

namespace {

const char* const kCaption = "Brikx Installation - \xC2\xA9 Orvel";
// The colour of the directory list, the drive selector and the edit: red 26, green 0, blue 125.
constexpr unsigned kFieldColor = 8192026;

QFont windowFont()
{
    return fonts::pixelFont("Times New Roman", 16, fonts::Bold);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    // Three roles, because Qt widgets differ in the one they draw text with: labels use
    // WindowText, edits Text and buttons ButtonText.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

// The looks of DL1, DC1 and Dname: a coloured ground without a 3-D frame, blue bold text.
void styleField(QWidget* field)
{
    // A COLORREF keeps red in its lowest byte and blue in its third: 8192026 = 125 * 65536 + 26.
    const QColor ground = colors::fromColorRef(kFieldColor);
    QPalette pal = field->palette();
    // One style serves a list, a drive selector and an edit, so each role that may paint the
    // ground gets the colour.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        pal.setColor(role, ground);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(role, colors::kBlue);
    pal.setColor(QPalette::Highlight, colors::kNavy);
    pal.setColor(QPalette::HighlightedText, colors::kAqua);
    field->setPalette(pal);
    field->setAutoFillBackground(true);
    field->setFont(windowFont());
}

ExplorerButton* textButton(QWidget* parent, const char* caption, QRect place)
{
    auto* button = new ExplorerButton(parent);
    button->setText(QString::fromUtf8(caption));
    button->setFont(fonts::pixelFont("Times New Roman", 19, fonts::Bold));
    button->setGlyph(installer::picture("glyph"));
    button->setHotGlyph(installer::picture("glyphHot"));
    button->setTextColor(colors::kNavy);
    button->setHotTextColor(colors::kBlue);
    button->setGeometry(place);
    return button;
}

ExplorerButton* iconButton(QWidget* parent, const char* picture, const char* disabled, const char* hint, QRect place)
{
    auto* button = new ExplorerButton(parent);
    button->setGlyph(installer::picture(picture));
    // A null name means that the button has no picture of its own for the disabled state, as with
    // Pi.
    if (disabled)
        button->setDisabledGlyph(installer::picture(disabled));
    button->setToolTip(QString::fromUtf8(hint));
    button->setGeometry(place);
    return button;
}

QLabel* label(QWidget* parent, const char* text, QPoint at)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->move(at);
    // No layout manages the window, so a label has to be sized to its text by hand.
    l->adjustSize();
    return l;
}

// Runs one step of the installation; its error leaves with the step named after the text.
template <class F>
void step(const std::string& what, F&& work)
{
    // Only Exception gets the step's name added; anything else passes through unchanged. The new
    // exception carries the old message followed by the step in brackets.
    try {
        work();
    } catch (const Exception& e) {
        throw Exception(e.message() + " (" + what + ")");
    }
}

}  // namespace

TForm1::TForm1()
{
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowIcon(installer::picture("icon"));
    setBorderStyle(BorderStyle::None);
    setPosition(Position::ScreenCenter);
    setClientSize(455, 271);
    // Designed white; the activation handler makes it black.
    setColor(colors::kWhite);
    // Label2 and Label3 set no font or colour of their own; they inherit the bold blue text from
    // the window.
    setFont(windowFont());
    setTextColor(this, colors::kBlue);

    try {
        m_startDirectory = winpath::currentDirectory();
    } catch (const Exception&) {
        // With no known directory the path stays empty, and FormActivate then makes SourceDir a
        // lone backslash.
        m_startDirectory.clear();
    }
    createControls();
    loadFormData();
}

TForm1::~TForm1() = default;

void TForm1::createControls()
{
    Image1 = new Image(this);
    Image1->setGeometry(36, 4, 382, 54);
    Image1->setPicture(installer::picture("Image1"));

    // CD and Start share the corner 16, 64, and Label2 lies there too. The handlers must never
    // show two of them together.
    CD = textButton(this, "Choose directory", {16, 64, 165, 20});
    VH = textButton(this, "View Brikx Help file", {16, 84, 185, 20});
    RJ = textButton(this, "Read a joke!", {16, 104, 129, 20});
    DNCH = textButton(this, "Don't Click Here!!!", {16, 124, 181, 20});
    Start = textButton(this, "Start Installation ...", {16, 64, 181, 20});
    exit = textButton(this, "Exit without installing", {16, 188, 201, 33});

    Label1 = label(this, "", {20, 231});
    Label1->setFont(windowFont());
    setTextColor(Label1, colors::kAqua);

    yes = iconButton(this, "yes", "yesDisabled", "Yeah, sure, go ahead!", {28, 116, 33, 40});
    no = iconButton(this, "no", "noDisabled", "No way!!!", {136, 116, 33, 40});
    Label2 = label(this, "Directory doesn't exist!", {16, 64});
    Label3 = label(this, "Do you want to create it?", {16, 80});
    Pi = iconButton(this, "Pi", nullptr, "Gatekeeper", {404, 228, 50, 40});

    DL1 = new DirectoryList(this);
    DL1->setGeometry(240, 88, 201, 101);
    styleField(DL1);
    DL1->setFrameShape(QFrame::NoFrame);
    DL1->setRowHeight(19);

    Panel1 = new QWidget(this);
    Panel1->setGeometry(240, 190, 201, 22);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, colors::kBlack);
    Panel1->setPalette(black);
    Panel1->setAutoFillBackground(true);
    // A child of Panel1, which clips it: 204 x 25 placed at -1, -1 in a panel of 201 x 22 loses
    // one pixel at the left and top and two at the right and bottom.
    DC1 = new DriveSelector(Panel1);
    DC1->setGeometry(-1, -1, 204, 25);
    styleField(DC1);
    DC1->setFrame(false);
    // Ties the selector to the list, so that picking a drive moves DL1, whose change then reaches
    // Dname.
    DC1->setDirList(DL1);

    Dname = new QLineEdit(this);
    Dname->setGeometry(240, 64, 201, 25);
    styleField(Dname);
    Dname->setFrame(false);
    // Lets eventFilter see the edit's keys before the edit does, which is how Enter starts the
    // installation.
    Dname->installEventFilter(this);

    wav = new MediaPlayer(this);
    // Below the client area, so never seen; it is there for its player.
    wavBar = new MediaBar(wav, this);
    wavBar->setVisibleButtons(MediaBar::Button::Play);
    wavBar->setGeometry(388, 272, 29, 23);

    Timer1 = new Timer(this);
    Timer1->setInterval(3000);
    Timer1->setEnabled(false);
    Timer2 = new Timer(this);
    // The program ends 300 ms after exit or close, which leaves the click sound some time to be
    // heard.
    Timer2->setInterval(300);
    Timer2->setEnabled(false);

    // Qt shows child widgets together with their window unless they were hidden explicitly, so
    // everything outside the menu state is hidden here.
    for (QWidget* hidden : std::initializer_list<QWidget*>{Start, yes, no, Label2, Label3, DL1, DC1, Dname})
        hidden->hide();

    connect(CD, &ExplorerButton::clicked, this, handler(this, &TForm1::CDClick));
    connect(VH, &ExplorerButton::clicked, this, handler(this, &TForm1::VHClick));
    connect(RJ, &ExplorerButton::clicked, this, handler(this, &TForm1::RJClick));
    connect(DNCH, &ExplorerButton::clicked, this, handler(this, &TForm1::DNCHClick));
    connect(Start, &ExplorerButton::clicked, this, handler(this, &TForm1::StartClick));
    connect(exit, &ExplorerButton::clicked, this, handler(this, &TForm1::exitClick));
    connect(yes, &ExplorerButton::clicked, this, handler(this, &TForm1::yesClick));
    connect(no, &ExplorerButton::clicked, this, handler(this, &TForm1::noClick));
    connect(Pi, &ExplorerButton::clicked, this, handler(this, &TForm1::PiClick));
    // DL1Change writes to Dname, so this connection must not be made before the edit exists.
    connect(DL1, &DirectoryList::changed, this, handler(this, &TForm1::DL1Change));
    connect(Timer1, &Timer::timer, this, handler(this, &TForm1::Timer1Timer));
    connect(Timer2, &Timer::timer, this, handler(this, &TForm1::Timer2Timer));
}

void TForm1::loadFormData()
{
    try {
        io::ViewStream formData(forms::Form1());
        // Clickwav is the one component filled from the stored data; the visible controls are
        // built in createControls.
        FormComponent* components[] = {&Clickwav};
        readForm(formData, "TForm1", "Form1", components);
    } catch (...) {
        // The window works without its click sound; the reason is told once, here.
        m_soundFailureReported = true;
        reportCurrentException();
    }
}

QString TForm1::status() const
{
    return Label1->text();
}

void TForm1::setStatus(const QString& text)
{
    Label1->setText(text);
    Label1->adjustSize();
}

void TForm1::restartTimer1()
{
    // Switched off first so that the 3000 ms count from this click and not from an earlier one.
    Timer1->setEnabled(false);
    Timer1->setEnabled(true);
}

void TForm1::clickSound()
{
    // The player is not open when the last activation failed to open the sound; the button then
    // works in silence.
    if (!wav->isOpen())
        return;
    try {
        wav->play();
    } catch (...) {
        // std::exchange sets the flag and returns its old value, so only the first failure is
        // reported. loadFormData and FormActivate share the flag.
        if (!std::exchange(m_soundFailureReported, true))
            reportCurrentException();
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Dname && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Covers the main Return key, the keypad's Enter and a key event that carries only the
        // carriage return as text.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->text() == "\r") {
            char typed = '\r';
            // Install can throw from in here, and an exception must not travel through Qt's event
            // delivery; guard stands between.
            guard([&] { DnameKeyPress(typed); });
        }
    }
    // The edit gets every key, Enter included.
    return Form::eventFilter(watched, event);
}

void TForm1::FormActivate()
{
    // Rebuilt from the start directory at each activation, so browsing in DL1 cannot change where
    // the package is read from. "C:\dist" becomes "C:\dist\", and Install appends the archive's
    // name directly.
    SourceDir = m_startDirectory;
    if (SourceDir.empty() || SourceDir.back() != '\\')
        SourceDir += '\\';
    setColor(colors::kBlack);
    JokeCount = 0;
    DontClickCount = 0;
    wav->setFileName(Clickwav.FileName());
    try {
        wav->open();
    } catch (...) {
        // Told once: each activation opens the sound again, and an error box at every
        // activation would come back each time the box hands the focus back.
        if (!std::exchange(m_soundFailureReported, true))
            reportCurrentException();
    }
}

void TForm1::FormClose(CloseAction& action)
{
    // None keeps the window open; the program's end comes from Timer2, just as after exitClick.
    action = CloseAction::None;
    clickSound();
    Timer2->setEnabled(true);
}

void TForm1::CDClick()
{
    clickSound();
    CD->hide();
    DL1->show();
    DC1->show();
    Start->show();
    Dname->show();
    RJ->hide();
    DNCH->hide();
    VH->hide();
    // Must come before the edit is filled: a change of directory runs DL1Change, which would
    // overwrite the suggested folder with the bare path.
    DL1->setDirectory("C:\\");
    // At the root, directory() already ends in a backslash, so "C:\" and "Brikx" join to
    // "C:\Brikx" without a separator.
    Dname->setText(QString::fromStdString(DL1->directory() + "Brikx"));
}

void TForm1::DL1Change()
{
    Dname->setText(QString::fromStdString(DL1->directory()));
}

void TForm1::DnameKeyPress(char& key)
{
    // Works in the asking state too, where Start is hidden but the edit is not: Enter then reads a
    // new TargetDir and asks again.
    if (key == '\r')
        StartClick();
}

void TForm1::StartClick()
{
    clickSound();
    TargetDir = Dname->text().toStdString();
    // Takes off one backslash only, so that later code can append "\" and a name. "C:\" becomes
    // "C:", which Install treats specially.
    if (!TargetDir.empty() && TargetDir.back() == '\\')
        TargetDir.pop_back();
    if (directoryExists(TargetDir)) {
        Install();
        return;
    }
    // The edit stays visible while asking, but yesClick creates the TargetDir read above; text
    // typed later counts only after another Enter.
    Start->hide();
    exit->hide();
    Label2->show();
    Label3->show();
    yes->show();
    no->show();
}

void TForm1::yesClick()
{
    yes->hide();
    no->hide();
    Label3->hide();
    Label2->hide();
    exit->show();
    // Reports its result through DirCreated. On failure the window returns to choosing with the
    // error in the status line, and nothing is installed.
    CD2Click();
    if (!DirCreated) {
        Start->show();
        return;
    }
    try {
        Install();
    } catch (...) {
        // Back to choosing, so that the installation can be started again with a click.
        Start->show();
        // The error goes on to the caller; only the controls are put right here.
        throw;
    }
}

void TForm1::noClick()
{
    yes->hide();
    no->hide();
    Label3->hide();
    Label2->hide();
    exit->show();
    Start->show();
}

void TForm1::CD2Click()
{
    // Cleared first and set last, so yesClick sees true only when the folder was made and the list
    // has followed.
    DirCreated = false;
    if (tryCreateDir(TargetDir)) {
        setStatus("Directory created");
        // Reads the list again so that it knows the new folder before moving there. The move fires
        // DL1Change, which puts the path into the edit.
        DL1->refresh();
        DL1->setDirectory(TargetDir);
        DirCreated = true;
    } else {
        setStatus(QString::fromStdString("ERROR: " + TargetDir + " could not be created!"));
    }
}

void TForm1::exitClick()
{
    clickSound();
    Timer2->setEnabled(true);
}

void TForm1::VHClick()
{
    clickSound();
    setStatus("First install the game ... the help file is still packed!");
    restartTimer1();
}

void TForm1::RJClick()
{
    clickSound();
    // Keeps the count from passing 13: it goes to 12 here and back to 13 below, with the text
    // untouched. At 12 the last text is still set.
    if (JokeCount == diversions::kJokeCountMax)
        JokeCount = diversions::kJokeCountMax - 1;
    else if (std::optional<std::string> text = diversions::jokeText(JokeCount))
        setStatus(QString::fromStdString(*text));
    ++JokeCount;
    restartTimer1();
}

void TForm1::DNCHClick()
{
    clickSound();
    if (std::optional<std::string> text = diversions::dontClickText(DontClickCount)) {
        setStatus(QString::fromStdString(*text));
        // The count is taken before this click, so 16 means the seventeenth. FormActivate resets
        // the count but does not show the button again.
        if (DontClickCount == diversions::kDontClickLast)
            DNCH->hide();
    }
    ++DontClickCount;
    restartTimer1();
}

void TForm1::PiClick()
{
    Timer1->setEnabled(false);
    setStatus("Gatekeeper activated ...");
    Timer1->setEnabled(true);
    Pi->hide();
}

void TForm1::Timer1Timer()
{
    // Leaves Timer1 running, so the line is cleared again every 3000 ms, including messages that
    // were set without restarting the timer.
    setStatus("");
}

void TForm1::Timer2Timer()
{
    Application::instance()->terminate();
}

void TForm1::Install()
{
    // The registry comes before the unpacking, so a later failure leaves these entries behind; a
    // new run writes them again.
    step("writing the settings key HKEY_LOCAL_MACHINE\\" + std::string(names::kSettingsKey),
         [&] { registration::writeSettingsDefaults(TargetDir); });
    step("writing the uninstall entry HKEY_LOCAL_MACHINE\\" + std::string(names::kUninstallKey),
         [&] { registration::writeUninstallEntry(TargetDir); });
    std::string group;
    step("reading the Programs folder from HKEY_CURRENT_USER\\" + std::string(names::kShellFoldersKey),
         [&] { group = registration::programGroupFolder(); });
    // At a second installation the group is there already.
    tryCreateDir(group);

    const std::string archive = SourceDir + names::kArchive;
    // A bare drive ("C:", from choosing a drive's root) means its root, where the settings and
    // the links point; left alone it would mean the current directory on that drive.
    const bool bareDrive = TargetDir.size() == 2 && TargetDir[1] == ':';
    // Names the package entry being unpacked when an error occurs. Still empty, it means no entry
    // was reached, and the message names only the archive.
    std::string entry;
    try {
        // The backslash is added for this call only. TargetDir itself stays "C:", since the links
        // below add their own separator.
        ExtractPackage(SourceDir, bareDrive ? TargetDir + "\\" : TargetDir, &entry);
    } catch (const Exception& e) {
        if (entry.empty())
            throw Exception(e.message() + " (reading " + archive + ")");
        throw Exception(e.message() + " (unpacking " + TargetDir + "\\" + entry + " from " + archive + ")");
    }

    // One link object serves both links, so source and name must both be set anew before each
    // CreateLink, and before linkPath() is read for the error text.
    ProgLink1.SetSourceName(TargetDir + "\\" + names::kGameExe);
    ProgLink1.SetLinkName(names::kGameLink);
    step("making the link " + ProgLink1.linkPath(), [&] { ProgLink1.CreateLink(); });
    ProgLink1.SetSourceName(TargetDir + "\\" + names::kUninstallExe);
    ProgLink1.SetLinkName(names::kUninstallLink);
    step("making the link " + ProgLink1.linkPath(), [&] { ProgLink1.CreateLink(); });

    // Reached only when all steps succeeded; a failure leaves the window visible for another try.
    // Without a completion set, hiding the window is all that happens.
    Hide();
    if (m_completion)
        m_completion->showCompletion();
}

}  // namespace brikx
