// The file-open dialog as a player sees it: the file list's columns wide enough for what they
// show, so no name, size or type is cut short.
#include "toolkit/opendialog.h"
#include "toolkit/testsupport.h"

#include "platform/winpath.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QSettings>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <fstream>

namespace {

TEST(OpenDialog, TheFileListsColumnsShowTheirTextsWhole)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "brikx-opendialog-test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "10 - a rather long tune name.mid", std::ios::binary) << std::string(10 * 1024, 'x');
    std::ofstream(dir / "intro.mid", std::ios::binary) << std::string(300, 'x');

    // Qt's file dialog keeps its state in the user's settings: here, in the test's own folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.string()));
    brikx::OpenDialog dialog;
    dialog.setTitle("Open");
    dialog.setFilter("Midi Files|*.mid");
    dialog.setFileName(QString::fromStdString(brikx::winpath::fromHost(dir)));
    bool checked = false;
    // The dialog runs modally: look at it once its list has been filled, then close it.
    std::function<void()> look = [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QTreeView* list = shown ? shown->findChild<QTreeView*>() : nullptr;
        if (!list || !list->model() || list->model()->rowCount(list->rootIndex()) < 2) {
            QTimer::singleShot(50, look);
            return;
        }
        // Column widths narrowed before (Qt keeps a file dialog's columns between runs, in the
        // user's settings) and a narrow window: the columns still take what their texts need
        // (the list scrolls sideways) rather than cutting them.
        for (int column = 0; column < list->header()->count(); ++column)
            list->header()->resizeSection(column, 20);
        shown->resize(420, 300);
        QApplication::processEvents();
        const QImage picture = shown->grab().toImage();
        picture.save(QDir::current().absoluteFilePath(brikx::test::screenshotName("open_dialog", picture)));
        // The list's own measure of the width a column's contents need: public in the base
        // class, protected in the tree view's override that it reaches.
        const QAbstractItemView& measured = *list;
        for (int column = 0; column < list->model()->columnCount(list->rootIndex()); ++column) {
            if (list->header()->isSectionHidden(column))
                continue;
            EXPECT_GE(list->header()->sectionSize(column), measured.sizeHintForColumn(column)) << column;
        }
        checked = true;
        shown->reject();
    };
    QTimer::singleShot(0, look);
    EXPECT_FALSE(dialog.execute());
    EXPECT_TRUE(checked);
    std::filesystem::remove_all(dir);
}

}  // namespace
