// The installer window, form TForm1 (Form1) of the installer's design: where the user picks the
// target directory, agrees to its creation and starts the installation. Borderless, 455 x 271,
// centred over the black backdrop. It only asks and shows: the installation itself is the
// steps of installer/steps.h.
//
// Controls by role, with their names in the design:
//   logo Image1                    statusLine Label1            directoryList DL1
//   chooseDirectoryButton CD       directoryMissingLabel Label2 drivePanel Panel1
//   viewHelpButton VH              createQuestionLabel Label3   driveSelector DC1
//   readJokeButton RJ              yesButton yes                directoryEdit Dname
//   dontClickHereButton DNCH       noButton no                  clickPlayer wav
//   startButton Start              gatekeeperButton Pi          statusTimer Timer1
//   exitButton exit                clickSoundFile Clickwav      exitTimer Timer2
// Each handler is named after its control's role and event (chooseDirectoryClick is CDClick);
// createTargetDir is the design's CD2Click and install its Install.
//
// States (the controls visible besides logo, statusLine, drivePanel and clickPlayer):
//   Menu        chooseDirectory, viewHelp, readJoke, dontClickHere, exit, gatekeeper
//   Choosing    directoryList, driveSelector, directoryEdit, start, exit, gatekeeper
//   Asking      directoryList, driveSelector, directoryEdit, directoryMissing, createQuestion,
//               yes, no, gatekeeper
//   Installing  as before, while the steps run inside the handler that started them
//   Done        the window hidden; the backdrop shows the completion message
#pragma once

#include "filesource/filesource.h"
#include "toolkit/form.h"

#include <string>

class QLabel;
class QLineEdit;
class QWidget;

namespace brikx {

class DirectoryList;
class DriveSelector;
class ExplorerButton;
class Image;
class MediaBar;
class MediaPlayer;
class Timer;

// What the installer window hands over to when the installation has finished: the backdrop's
// completion message and the program's end 3000 ms later.
class InstallCompletion {
public:
    virtual void showCompletion() = 0;

protected:
    ~InstallCompletion() = default;
};

class InstallerWindow : public Form {
    Q_OBJECT

public:
    // Creates the controls and reads the window's stored form data, which writes the click
    // sound out as a temporary file.
    InstallerWindow();
    ~InstallerWindow() override;

    // The backdrop that takes over when the installation has finished; main() wires it.
    void setCompletion(InstallCompletion* completion) { m_completion = completion; }

    // The handlers.
    void FormActivate() override;
    void FormClose(CloseAction& action) override;
    void chooseDirectoryClick();
    void directoryListChange();
    void directoryEditKeyPress(char& key);
    void startClick();
    void yesClick();
    void noClick();
    void exitClick();
    void viewHelpClick();
    void readJokeClick();
    void dontClickHereClick();
    void gatekeeperClick();
    void statusTimerTick();
    void exitTimerTick();
    // Creates targetDir (one folder) and reports in the status line whether it could.
    void createTargetDir();
    // Runs the installation's steps for targetDir from sourceDir, then hands over to the
    // completion. The first failing step ends it with an error that names the step and the
    // file; what the earlier steps did stays, and running it again does everything anew.
    void install();

    // The controls.
    Image* logo;
    ExplorerButton* chooseDirectoryButton;
    ExplorerButton* viewHelpButton;
    ExplorerButton* readJokeButton;
    ExplorerButton* dontClickHereButton;
    ExplorerButton* startButton;
    ExplorerButton* exitButton;
    QLabel* statusLine;
    ExplorerButton* yesButton;
    ExplorerButton* noButton;
    QLabel* directoryMissingLabel;
    QLabel* createQuestionLabel;
    ExplorerButton* gatekeeperButton;
    DirectoryList* directoryList;
    QWidget* drivePanel;
    DriveSelector* driveSelector;
    QLineEdit* directoryEdit;
    MediaPlayer* clickPlayer;
    MediaBar* clickPlayerBar;
    Timer* statusTimer;
    Timer* exitTimer;
    // Its name in the stored form data stays the designed one.
    TFileSource clickSoundFile{"Clickwav"};

    // The window's state beyond its controls (JokeCount, DontClickCount, TargetDir, SourceDir
    // and DirCreated in the design).
    int jokeCount = 0;
    int dontClickCount = 0;
    std::string targetDir;
    std::string sourceDir;
    bool dirCreated = false;

    // The status line's text.
    QString status() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void loadFormData();
    // Plays the click sound. A sound that cannot be played never keeps a button from its work.
    void playClick();
    void setStatus(const QString& text);
    void restartStatusTimer();

    // The directory that was current when the installer started: where the package lies.
    std::string m_startDirectory;
    InstallCompletion* m_completion = nullptr;
    bool m_soundFailureReported = false;
};

}  // namespace brikx
