// The backdrop: a maximised black window behind the installer window. A click on it brings the
// installer window back to the front; at the end it shows the completion message and ends the
// program 3000 ms later.
#pragma once

#include "installer/form1.h"
#include "toolkit/form.h"

class QLabel;
class QWidget;

namespace brikx {

class Timer;

class TForm2 : public Form, public InstallCompletion {
    Q_OBJECT

public:
    TForm2();

    // The installer window it keeps in front; main() wires it.
    void setInstallerWindow(Form* installer) { m_installer = installer; }

    // The handlers.
    void FormCreate() override;
    void FormActivate() override;
    void Timer1Timer();

    // Shows the completion message and starts the 3000 ms to the program's end.
    void showCompletion() override;

    // The controls.
    QWidget* Panel1;
    QLabel* Label2;
    QLabel* Label1;
    Timer* Timer1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Form* m_installer = nullptr;
};

}  // namespace brikx
