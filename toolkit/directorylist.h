// The directory list and the drive selector of a file dialog, as the installer uses them: the
// list shows the folders of its current path (each folder from the drive's root down, open,
// then the folders inside the current one, closed) and moves into a folder on a double click;
// the selector lists the drives and moves a list bound to it onto the drive picked.
//
// Neither changes the process's current directory: a program can rely on the directory it was
// started in staying current while the user browses.
#pragma once

#include <QComboBox>
#include <QListWidget>

#include <string>

namespace brikx {

class DirectoryList : public QListWidget {
    Q_OBJECT

public:
    // Shows the process's current directory (nothing when it cannot be listed).
    explicit DirectoryList(QWidget* parent = nullptr);

    // The current directory as a full Windows path: a drive root with its backslash
    // ("C:\"), any other folder without one ("C:\Games\Brikx").
    const std::string& directory() const { return m_directory; }
    // Moves to PATH (a Windows path; the spelling on disk is taken, "." and ".." are resolved)
    // and shows its folders. Emits changed() when the directory is another than before.
    // Throws EInOutError when PATH is not a folder that can be listed; nothing changes then.
    void setDirectory(const std::string& path);
    // Reads the folders of the current path again, e.g. after one was created.
    void refresh();

    // The height of each row, in pixels.
    void setRowHeight(int pixels);
    int rowHeight() const { return m_rowHeight; }

    // The row that stands for the current directory.
    int currentDirectoryRow() const { return m_currentRow; }
    // The full path a row stands for.
    std::string pathAt(int row) const;
    // Opens the folder of ROW, as a double click does. Errors reach the caller.
    void openRow(int row);

signals:
    // The current directory changed, by the program or by the user.
    void changed();

private:
    void fill();

    std::string m_directory;
    int m_rowHeight = 16;
    int m_currentRow = -1;
};

class DriveSelector : public QComboBox {
    Q_OBJECT

public:
    // Lists the drives of the prefix ("c:", "z:").
    explicit DriveSelector(QWidget* parent = nullptr);

    // Binds LIST: picking a drive moves LIST to that drive's root, and the selector follows
    // the drive of LIST's directory. LIST must outlive the binding.
    void setDirList(DirectoryList* list);
    // The drive shown, upper case.
    char drive() const;
    // Picks LETTER as a user does; the bound list moves there. Errors reach the caller.
    void pickDrive(char letter);

private:
    void follow();

    DirectoryList* m_list = nullptr;
};

}  // namespace brikx
