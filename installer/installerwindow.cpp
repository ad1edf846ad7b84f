/*
 * Builds the installer's window in code and walks the user from a menu through the choice of a
 * target directory to the installation. The constructor creates the controls and then reads the
 * click sound; FormActivate has to run before an installation, because it fills sourceDir.
 * startClick turns the edited text into targetDir and either installs at once or asks first, and
 * yesClick creates the folder before it installs. The window keeps no state variable: its state is
 * simply which controls are shown. Messages share one status line and one timer that empties it.
 */
#include "installer/installerwindow.h"

#include "common/names.h"
#include "filesource/formdata.h"
#include "forms/InstallerWindow.h"
#include "installer/diversions.h"
#include "installer/pictures.h"
#include "installer/steps.h"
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

// Sets three roles because Qt widgets draw their text from different ones: labels use WindowText,
// edits Text and buttons ButtonText. It starts from the widget's own palette so that the other
// colours stay.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

// The looks of directoryList, driveSelector and directoryEdit: a coloured ground without a 3-D frame, blue bold text.
void styleField(QWidget* field)
{
    // The number holds blue, green and red from the high byte down: 125 * 65536 + 0 * 256 + 26 =
    // 8192026.
    const QColor ground = colors::fromColorRef(kFieldColor);
    QPalette pal = field->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        pal.setColor(role, ground);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(role, colors::kBlue);
    pal.setColor(QPalette::Highlight, colors::kNavy);
    pal.setColor(QPalette::HighlightedText, colors::kAqua);
    field->setPalette(pal);
    // Without this a child widget may leave its Window colour unpainted and let the parent show
    // through.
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

// disabled may be null, as for the gatekeeper button; the button then gets no picture of its own
// for the disabled state.
ExplorerButton* iconButton(QWidget* parent, const char* picture, const char* disabled, const char* hint, QRect place)
{
    auto* button = new ExplorerButton(parent);
    button->setGlyph(installer::picture(picture));
    if (disabled)
        button->setDisabledGlyph(installer::picture(disabled));
    button->setToolTip(QString::fromUtf8(hint));
    button->setGeometry(place);
    return button;
}

// The window uses no layouts, so a label must size itself to its text or it would be cut off.
QLabel* label(QWidget* parent, const char* text, QPoint at)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->move(at);
    l->adjustSize();
    return l;
}

}  // namespace

// The palette is set before the controls are created, so labels without a colour of their own
// inherit the blue. The form data comes last, since a failure there must leave a complete window
// behind.
InstallerWindow::InstallerWindow()
{
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowIcon(installer::picture("icon"));
    setBorderStyle(BorderStyle::None);
    setPosition(Position::ScreenCenter);
    setClientSize(455, 271);
    // Designed white; the activation handler makes it black.
    setColor(colors::kWhite);
    setFont(windowFont());
    setTextColor(this, colors::kBlue);

    // Kept now because sourceDir is rebuilt from it at each activation, whatever the current
    // directory is by then. If it can't be read the string stays empty, and FormActivate makes a
    // single backslash of it.
    try {
        m_startDirectory = winpath::currentDirectory();
    } catch (const Exception&) {
        m_startDirectory.clear();
    }
    createControls();
    loadFormData();
}

InstallerWindow::~InstallerWindow() = default;

// The positions are fixed pixels inside the 455 x 271 client area. Controls of different states
// share places: chooseDirectoryButton, startButton and directoryMissingLabel all begin at (16,
// 64), so a handler that shows one has to hide the others. The widgets are children of the window,
// which deletes them with itself.
void InstallerWindow::createControls()
{
    logo = new Image(this);
    logo->setGeometry(36, 4, 382, 54);
    logo->setPicture(installer::picture("Image1"));

    chooseDirectoryButton = textButton(this, "Choose directory", {16, 64, 165, 20});
    viewHelpButton = textButton(this, "View Brikx Help file", {16, 84, 185, 20});
    readJokeButton = textButton(this, "Read a joke!", {16, 104, 129, 20});
    dontClickHereButton = textButton(this, "Don't Click Here!!!", {16, 124, 181, 20});
    startButton = textButton(this, "Start Installation ...", {16, 64, 181, 20});
    exitButton = textButton(this, "Exit without installing", {16, 188, 201, 33});

    statusLine = label(this, "", {20, 231});
    statusLine->setFont(windowFont());
    setTextColor(statusLine, colors::kAqua);

    yesButton = iconButton(this, "yes", "yesDisabled", "Yeah, sure, go ahead!", {28, 116, 33, 40});
    noButton = iconButton(this, "no", "noDisabled", "No way!!!", {136, 116, 33, 40});
    directoryMissingLabel = label(this, "Directory doesn't exist!", {16, 64});
    createQuestionLabel = label(this, "Do you want to create it?", {16, 80});
    gatekeeperButton = iconButton(this, "Pi", nullptr, "Gatekeeper", {404, 228, 50, 40});

    directoryList = new DirectoryList(this);
    directoryList->setGeometry(240, 88, 201, 101);
    styleField(directoryList);
    directoryList->setFrameShape(QFrame::NoFrame);
    directoryList->setRowHeight(19);

    drivePanel = new QWidget(this);
    drivePanel->setGeometry(240, 190, 201, 22);
    QPalette black = drivePanel->palette();
    black.setColor(QPalette::Window, colors::kBlack);
    drivePanel->setPalette(black);
    drivePanel->setAutoFillBackground(true);
    driveSelector = new DriveSelector(drivePanel);
    // One pixel up and left of the panel and, at 204 x 25 in a panel of 201 x 22, two pixels over
    // its right and lower edges. The panel clips these, which cuts off the selector's border.
    driveSelector->setGeometry(-1, -1, 204, 25);
    styleField(driveSelector);
    driveSelector->setFrame(false);
    driveSelector->setDirList(directoryList);

    directoryEdit = new QLineEdit(this);
    directoryEdit->setGeometry(240, 64, 201, 25);
    styleField(directoryEdit);
    directoryEdit->setFrame(false);
    // Lets eventFilter see Enter in the edit before the edit handles it.
    directoryEdit->installEventFilter(this);

    clickPlayer = new MediaPlayer(this);
    // Below the client area, so never seen; it is there for its player.
    clickPlayerBar = new MediaBar(clickPlayer, this);
    clickPlayerBar->setVisibleButtons(MediaBar::Button::Play);
    clickPlayerBar->setGeometry(388, 272, 29, 23);

    statusTimer = new Timer(this);
    statusTimer->setInterval(3000);
    statusTimer->setEnabled(false);
    exitTimer = new Timer(this);
    exitTimer->setInterval(300);
    exitTimer->setEnabled(false);

    // An explicit hide is needed: children that were never hidden appear together with the window
    // when it is first shown.
    for (QWidget* hidden : std::initializer_list<QWidget*>{startButton, yesButton, noButton, directoryMissingLabel,
                                                          createQuestionLabel, directoryList, driveSelector,
                                                          directoryEdit})
        hidden->hide();

    connect(chooseDirectoryButton, &ExplorerButton::clicked, this,
            handler(this, &InstallerWindow::chooseDirectoryClick));
    connect(viewHelpButton, &ExplorerButton::clicked, this, handler(this, &InstallerWindow::viewHelpClick));
    connect(readJokeButton, &ExplorerButton::clicked, this, handler(this, &InstallerWindow::readJokeClick));
    connect(dontClickHereButton, &ExplorerButton::clicked, this, handler(this, &InstallerWindow::dontClickHereClick));
    connect(startButton, &ExplorerButton::clicked, this, handler(this, &InstallerWindow::startClick));
    connect(exitButton, &ExplorerButton::clicked, this, handler(this, &InstallerWindow::exitClick));
    connect(yesButton, &ExplorerButton::clicked, this, handler(this, &InstallerWindow::yesClick));
    connect(noButton, &ExplorerButton::clicked, this, handler(this, &InstallerWindow::noClick));
    connect(gatekeeperButton, &ExplorerButton::clicked, this, handler(this, &InstallerWindow::gatekeeperClick));
    connect(directoryList, &DirectoryList::changed, this, handler(this, &InstallerWindow::directoryListChange));
    connect(statusTimer, &Timer::timer, this, handler(this, &InstallerWindow::statusTimerTick));
    connect(exitTimer, &Timer::timer, this, handler(this, &InstallerWindow::exitTimerTick));
}

// Fills clickSoundFile from the stored form. Any failure is caught here, so the constructor still
// succeeds, and the flag keeps FormActivate and playClick from reporting the sound a second time.
void InstallerWindow::loadFormData()
{
    try {
        io::ViewStream formData(forms::InstallerWindow());
        FormComponent* components[] = {&clickSoundFile};
        readForm(formData, "TForm1", "Form1", components);
    } catch (...) {
        // The window works without its click sound; the reason is told once, here.
        m_soundFailureReported = true;
        reportCurrentException();
    }
}

QString InstallerWindow::status() const
{
    return statusLine->text();
}

void InstallerWindow::setStatus(const QString& text)
{
    statusLine->setText(text);
    // The label has no layout to resize it, so a longer text would be cut off at the old width.
    statusLine->adjustSize();
}

// Switching the timer off first starts its 3000 ms anew. Otherwise a message set 2900 ms into a
// running interval would vanish after 100 ms.
void InstallerWindow::restartStatusTimer()
{
    statusTimer->setEnabled(false);
    statusTimer->setEnabled(true);
}

void InstallerWindow::playClick()
{
    if (!clickPlayer->isOpen())
        return;
    try {
        clickPlayer->play();
    } catch (...) {
        // exchange sets the flag before the error box opens, so an activation caused by that box
        // already finds it set.
        if (!std::exchange(m_soundFailureReported, true))
            reportCurrentException();
    }
}

bool InstallerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == directoryEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The text is compared too, because some key combinations, such as Ctrl+M, give a carriage
        // return without being Return or Enter.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->text() == "\r") {
            char typed = '\r';
            // startClick can throw when an installation step fails, and exceptions must not pass
            // through Qt's event delivery, so the call goes through guard.
            guard([&] { directoryEditKeyPress(typed); });
        }
    }
    // The edit gets every key, Enter included.
    return Form::eventFilter(watched, event);
}

// Runs at every activation, not just the first, so a click on the backdrop also resets both joke
// counters. "C:\dist" becomes "C:\dist\"; a root such as "C:\" already ends in a backslash and
// stays as it is.
void InstallerWindow::FormActivate()
{
    sourceDir = m_startDirectory;
    if (sourceDir.empty() || sourceDir.back() != '\\')
        sourceDir += '\\';
    setColor(colors::kBlack);
    jokeCount = 0;
    dontClickCount = 0;
    clickPlayer->setFileName(clickSoundFile.FileName());
    try {
        clickPlayer->open();
    } catch (...) {
        // Told once: each activation opens the sound again, and an error box at every
        // activation would come back each time the box hands the focus back.
        if (!std::exchange(m_soundFailureReported, true))
            reportCurrentException();
    }
}

// Refuses the close itself and lets exitTimer end the program 300 ms later, which gives the click
// sound time to be heard.
void InstallerWindow::FormClose(CloseAction& action)
{
    action = CloseAction::None;
    playClick();
    exitTimer->setEnabled(true);
}

void InstallerWindow::chooseDirectoryClick()
{
    playClick();
    chooseDirectoryButton->hide();
    directoryList->show();
    driveSelector->show();
    startButton->show();
    directoryEdit->show();
    readJokeButton->hide();
    dontClickHereButton->hide();
    viewHelpButton->hide();
    directoryList->setDirectory("C:\\");
    // Has to follow setDirectory, whose change signal writes the bare "C:\" into the edit through
    // directoryListChange. The offer then reads "C:\Brikx".
    directoryEdit->setText(QString::fromStdString(directoryList->directory() + "Brikx"));
}

void InstallerWindow::directoryListChange()
{
    directoryEdit->setText(QString::fromStdString(directoryList->directory()));
}

void InstallerWindow::directoryEditKeyPress(char& key)
{
    if (key == '\r')
        startClick();
}

// Reads the edit afresh each time, so it also serves Enter pressed while the question is showing.
// One trailing backslash is dropped: "D:\Games\Brikx\" gives "D:\Games\Brikx", and "C:\" gives
// "C:", which still counts as existing. Empty input is not refused here; it leads to the question,
// and creating it then fails.
void InstallerWindow::startClick()
{
    playClick();
    targetDir = directoryEdit->text().toStdString();
    if (!targetDir.empty() && targetDir.back() == '\\')
        targetDir.pop_back();
    if (directoryExists(targetDir)) {
        install();
        return;
    }
    startButton->hide();
    exitButton->hide();
    directoryMissingLabel->show();
    createQuestionLabel->show();
    yesButton->show();
    noButton->show();
}

// The question goes away first, whatever happens next. If the folder can't be made, startButton
// returns and the user is back at choosing; if it can, startButton stays hidden while the steps
// run.
void InstallerWindow::yesClick()
{
    yesButton->hide();
    noButton->hide();
    createQuestionLabel->hide();
    directoryMissingLabel->hide();
    exitButton->show();
    createTargetDir();
    if (!dirCreated) {
        startButton->show();
        return;
    }
    try {
        install();
    } catch (...) {
        // Back to choosing, so that the installation can be started again with a click.
        startButton->show();
        // Passed on so that the caller can still report which step failed.
        throw;
    }
}

void InstallerWindow::noClick()
{
    yesButton->hide();
    noButton->hide();
    createQuestionLabel->hide();
    directoryMissingLabel->hide();
    exitButton->show();
    startButton->show();
}

// Works on targetDir, not on the edit. dirCreated is cleared first so that an earlier success
// can't pass for this one. After a success the list is refreshed, so that it knows the new folder,
// and then moved there, which also updates the edit.
void InstallerWindow::createTargetDir()
{
    dirCreated = false;
    if (tryCreateDir(targetDir)) {
        setStatus("Directory created");
        directoryList->refresh();
        directoryList->setDirectory(targetDir);
        dirCreated = true;
    } else {
        setStatus(QString::fromStdString("ERROR: " + targetDir + " could not be created!"));
    }
}

void InstallerWindow::exitClick()
{
    playClick();
    exitTimer->setEnabled(true);
}

void InstallerWindow::viewHelpClick()
{
    playClick();
    setStatus("First install the game ... the help file is still packed!");
    restartStatusTimer();
}

void InstallerWindow::readJokeClick()
{
    playClick();
    // At the maximum the counter steps back by one and the increment below restores it, so it
    // stays there and the status line is left alone. With a maximum of 13: 13, 12, 13.
    if (jokeCount == diversions::kJokeCountMax)
        jokeCount = diversions::kJokeCountMax - 1;
    else if (std::optional<std::string> text = diversions::jokeText(jokeCount))
        setStatus(QString::fromStdString(*text));
    ++jokeCount;
    restartStatusTimer();
}

void InstallerWindow::dontClickHereClick()
{
    playClick();
    if (std::optional<std::string> text = diversions::dontClickText(dontClickCount)) {
        setStatus(QString::fromStdString(*text));
        // The last text comes together with the button's disappearance. Nothing in this class
        // shows the button again after that.
        if (dontClickCount == diversions::kDontClickLast)
            dontClickHereButton->hide();
    }
    ++dontClickCount;
    restartStatusTimer();
}

void InstallerWindow::gatekeeperClick()
{
    statusTimer->setEnabled(false);
    setStatus("Gatekeeper activated ...");
    statusTimer->setEnabled(true);
    gatekeeperButton->hide();
}

// Leaves the timer running, so it goes on emptying the line every 3000 ms, including texts set
// without restarting it.
void InstallerWindow::statusTimerTick()
{
    setStatus("");
}

void InstallerWindow::exitTimerTick()
{
    Application::instance()->terminate();
}

// Needs sourceDir from FormActivate and targetDir from startClick. A failing step throws out of
// run, so the window stays visible and the completion message is not shown.
void InstallerWindow::install()
{
    install::run({sourceDir, targetDir});
    Hide();
    if (m_completion)
        m_completion->showCompletion();
}

}  // namespace brikx
