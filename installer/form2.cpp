/*
 * Builds a black window with a credit line and a hidden completion message, and passes activation
 * on to the installer window. The constructor creates the controls with the timer off, and
 * resizeEvent places the panel and the message. showCompletion reveals the message and enables the
 * timer, whose tick terminates the application.
 */
#include "installer/form2.h"

#include "installer/pictures.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/fonts.h"
#include "toolkit/timer.h"

#include <QLabel>

namespace brikx {

namespace {

void paintGround(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
    // A child widget doesn't paint its palette's Window colour by itself; without this the parent
    // would show through.
    widget->setAutoFillBackground(true);
}

void setInk(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

// The panel covers y 0 to 84, so the message band starts at 85 and ends at 109.
constexpr int kPanelHeight = 85;
constexpr int kMessageHeight = 25;

}  // namespace

TForm2::TForm2()
{
    setWindowTitle(QString::fromUtf8("Brikx Installation - \xC2\xA9 Orvel"));
    setWindowIcon(installer::picture("icon"));
    setBorderStyle(BorderStyle::Single);
    setFormState(FormState::Maximized);
    setColor(colors::kBlack);
    setFont(fonts::pixelFont("MS Sans Serif", 11));

    Panel1 = new QWidget(this);
    paintGround(Panel1, colors::kBlack);
    Label2 = new QLabel(QString::fromUtf8("Brikx Installer v1.02 \xE2\x80\x94 written by Orvel"), Panel1);
    Label2->setFont(fonts::pixelFont("Times New Roman", 11));
    setInk(Label2, colors::kTeal);
    Label2->move(4, 4);
    Label2->adjustSize();

    Label1 = new QLabel("Installation complete! Have fun with Brikx!", this);
    Label1->setFont(fonts::pixelFont("Times New Roman", 21, fonts::Bold));
    setInk(Label1, colors::kRed);
    Label1->setAlignment(Qt::AlignCenter);
    // An explicit hide keeps the label hidden when its parent is shown.
    Label1->hide();

    Timer1 = new Timer(this);
    Timer1->setInterval(3000);
    Timer1->setEnabled(false);
    connect(Timer1, &Timer::timer, this, handler(this, &TForm2::Timer1Timer));
}

void TForm2::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    Panel1->setGeometry(0, 0, width(), kPanelHeight);
    Label1->setGeometry(0, kPanelHeight, width(), kMessageHeight);
}

void TForm2::FormCreate()
{
    Show();
}

void TForm2::FormActivate()
{
    // The pointer is null until setInstallerWindow runs, and a hidden installer window must stay
    // hidden.
    if (m_installer && m_installer->isVisible())
        m_installer->Show();
}

void TForm2::Timer1Timer()
{
    Application::instance()->terminate();
}

void TForm2::showCompletion()
{
    Label1->show();
    Timer1->setEnabled(true);
}

}  // namespace brikx
