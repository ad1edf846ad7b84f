// The installer window: where the user picks the target directory, agrees to its creation and
// starts the installation. Borderless, 455 x 271, centred over the black backdrop.
//
// States (the controls visible besides Image1, Label1, Panel1 and wav):
//   Menu        CD, VH, RJ, DNCH, exit, Pi
//   Choosing    DL1, DC1, Dname, Start, exit, Pi
//   Asking      DL1, DC1, Dname, Label2, Label3, yes, no, Pi
//   Installing  as before, while Install runs inside the handler that started it
//   Done        the window hidden; the backdrop shows the completion message
#pragma once

#include "filesource/filesource.h"
#include "installer/proglink.h"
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

class TForm1 : public Form {
    Q_OBJECT

public:
    // Creates the controls and reads the window's stored form data, which writes Clickwav's
    // sound out as a temporary file.
    TForm1();
    ~TForm1() override;

    // The backdrop that takes over when Install has finished; main() wires it.
    void setCompletion(InstallCompletion* completion) { m_completion = completion; }

    // The handlers.
    void FormActivate() override;
    void FormClose(CloseAction& action) override;
    void CDClick();
    void DL1Change();
    void DnameKeyPress(char& key);
    void StartClick();
    void yesClick();
    void noClick();
    void exitClick();
    void VHClick();
    void RJClick();
    void DNCHClick();
    void PiClick();
    void Timer1Timer();
    void Timer2Timer();
    // Creates TargetDir (one folder) and reports in the status line whether it could.
    void CD2Click();
    // Registers the game, unpacks the package and makes the links, then hands over to the
    // completion. The first failing step ends it with an error that names the step and the
    // file; what the earlier steps did stays, and running it again does everything anew.
    void Install();

    // The controls.
    Image* Image1;
    ExplorerButton* CD;
    ExplorerButton* VH;
    ExplorerButton* RJ;
    ExplorerButton* DNCH;
    ExplorerButton* Start;
    ExplorerButton* exit;
    QLabel* Label1;
    ExplorerButton* yes;
    ExplorerButton* no;
    QLabel* Label2;
    QLabel* Label3;
    ExplorerButton* Pi;
    DirectoryList* DL1;
    QWidget* Panel1;
    DriveSelector* DC1;
    QLineEdit* Dname;
    MediaPlayer* wav;
    MediaBar* wavBar;
    Timer* Timer1;
    Timer* Timer2;
    TFileSource Clickwav{"Clickwav"};
    TProgLink ProgLink1;

    // The window's state beyond its controls.
    int JokeCount = 0;
    int DontClickCount = 0;
    std::string TargetDir;
    std::string SourceDir;
    bool DirCreated = false;

    // The status line's text.
    QString status() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void loadFormData();
    // Plays the click sound. A sound that cannot be played never keeps a button from its work.
    void clickSound();
    void setStatus(const QString& text);
    void restartTimer1();

    // The directory that was current when the installer started: where the package lies.
    std::string m_startDirectory;
    InstallCompletion* m_completion = nullptr;
    bool m_soundFailureReported = false;
};

}  // namespace brikx
