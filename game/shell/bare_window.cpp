// The yardstick of the start-up benchmark: a bare Qt Widgets program, one shown widget and the
// message loop, started the same way as the game.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("BARE"));
    window.resize(320, 240);
    window.show();
    return QApplication::exec();
}
