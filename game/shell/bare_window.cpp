// The yardsticks of the start-up benchmark: bare Qt Widgets programs, one shown window and the
// message loop, started the same way as the game. With no argument the window shows one line of
// text, a 20 pt title in a serif face named by its family, as the least a game's first window
// does (a font looked up, text laid out and drawn); with "--plain" it shows nothing at all.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    const bool plain = argc > 1 && std::strcmp(argv[1], "--plain") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("BARE"));
    window.resize(320, 240);
    if (!plain) {
        auto* title = new QLabel(QStringLiteral("BRIKX   1.0"), &window);
        title->setFont(QFont(QStringLiteral("Times New Roman"), 20));
        title->setGeometry(10, 10, 300, 40);
    }
    window.show();
    return QApplication::exec();
}
