/*
 * Fills a list widget with one row for each folder on the path and one for each folder inside it,
 * and keeps a combo box of drives in step with that list. A move goes through setDirectory(),
 * which normalises the path, stores it, rebuilds the rows in fill() and emits changed() if the
 * directory differs; a bound selector answers that signal by showing the new drive. Rows carry
 * their path, level and open state as item data, which the delegate reads to paint them. An empty
 * m_directory means that nothing could be listed.
 */
#include "toolkit/directorylist.h"

#include "platform/dirlist.h"
#include "platform/winpath.h"
#include "toolkit/application.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <cctype>

namespace brikx {

namespace {

// PathRole holds the full path that pathAt() returns; the delegate takes the indent from LevelRole
// and the icon from OpenRole.
enum Role { PathRole = Qt::UserRole, LevelRole, OpenRole };

constexpr int kIndent = 10;    // pixels per level of the tree
constexpr int kIconWidth = 16;
constexpr int kIconHeight = 12;

// The folders from the drive's root down to PATH: "C:\", "C:\Games", "C:\Games\Brikx".
std::vector<std::string> ancestry(const std::string& path)
{
    // Needs a path that begins with drive, colon and backslash. The root keeps its backslash,
    // while current starts as "C:" because each step adds its own: "C:\Games\Brikx" gives "C:\",
    // then "C:\Games", then the whole path. For a bare root the loop does not run.
    std::vector<std::string> chain{path.substr(0, 3)};
    std::string current = path.substr(0, 2);
    std::size_t start = 3;
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        current += "\\" + path.substr(start, end - start);
        chain.push_back(current);
        start = end + 1;
    }
    return chain;
}

// The full path in the list's form: the drive upper case, a root with its backslash.
std::string normalised(const std::string& path)
{
    // Going to the host path and back takes the spelling on disk and drops a trailing backslash,
    // so two spellings of one folder compare equal in setDirectory().
    std::string full = winpath::fromHost(winpath::toHost(path));
    full[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(full[0])));
    return full;
}

void drawFolder(QPainter& painter, const QRect& at, bool open, const QColor& ink)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(ink);
    // A one pixel outline reaches one pixel past the rectangle's size, so a height of 11 covers
    // the 12 rows of the icon. The front of an open folder ends at box.right() + 2, which is the
    // last of its 16 columns.
    const QRect box(at.x(), at.y() + (at.height() - kIconHeight) / 2, kIconWidth - 2, kIconHeight - 1);
    painter.setBrush(open ? QColor(255, 255, 128) : QColor(192, 192, 96));
    QPainterPath tab;
    tab.addRect(box.x(), box.y(), 5, 2);
    painter.drawPath(tab);
    if (open) {
        painter.drawRect(box.adjusted(0, 2, 0, 0));
        painter.setBrush(QColor(255, 255, 192));
        painter.drawPolygon(QPolygon({box.bottomLeft(), QPoint(box.x() + 3, box.y() + 5),
                                      QPoint(box.right() + 2, box.y() + 5), box.bottomRight()}));
    } else {
        painter.drawRect(box.adjusted(0, 2, 0, 0));
    }
    painter.restore();
}

// Draws a row: indented by its level, a folder (open for the path, closed inside it), the name.
class FolderDelegate : public QStyledItemDelegate {
public:
    FolderDelegate(DirectoryList* list) : QStyledItemDelegate(list), m_list(list) {}

    // The height comes from the list, not the font, which is why setRowHeight() has to lay the
    // items out again.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_list->rowHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool current = index.row() == m_list->currentDirectoryRow();
        const QPalette& pal = m_list->palette();
        QColor ink = pal.color(QPalette::Text);
        if (current) {
            painter->fillRect(option.rect, pal.color(QPalette::Highlight));
            ink = pal.color(QPalette::HighlightedText);
        }
        const int level = index.data(LevelRole).toInt();
        // A folder on level 2 has its icon 2 + 2 * 10 = 22 pixels from the left, and its name 19
        // pixels further on.
        QRect at = option.rect.adjusted(2 + level * kIndent, 0, 0, 0);
        drawFolder(*painter, QRect(at.x(), at.y(), kIconWidth, at.height()), index.data(OpenRole).toBool(), ink);
        at.adjust(kIconWidth + 3, 0, 0, 0);
        painter->setPen(ink);
        painter->setFont(m_list->font());
        painter->drawText(at, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    }

private:
    DirectoryList* m_list;
};

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new FolderDelegate(this));
    // The highlight marks the current directory and is painted by the delegate from
    // currentDirectoryRow(), so the view's own selection is switched off.
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { guard([&] { openRow(row(item)); }); });
    try {
        m_directory = normalised(winpath::currentDirectory());
        fill();
    } catch (const std::exception&) {
        m_directory.clear();
        // With the directory left empty, refresh() and the selector's follow() do nothing, and
        // pickDrive() can still move the list to a drive.
        clear();
    }
}

void DirectoryList::setRowHeight(int pixels)
{
    m_rowHeight = pixels;
    doItemsLayout();
}

std::string DirectoryList::pathAt(int row) const
{
    const QListWidgetItem* it = item(row);
    // A row outside the list has no item and gives an empty path, which openRow() ignores.
    return it ? it->data(PathRole).toString().toStdString() : std::string();
}

void DirectoryList::openRow(int row)
{
    const std::string path = pathAt(row);
    if (!path.empty())
        setDirectory(path);
}

void DirectoryList::setDirectory(const std::string& path)
{
    const std::string full = normalised(path);
    // Listed before anything changes, so a folder that cannot be read leaves the list as it was.
    dirlist::subfolders(full);
    // Compared before m_directory is overwritten. The rows are rebuilt even when the directory is
    // the same, but changed() is then not emitted.
    const bool moved = full != m_directory;
    m_directory = full;
    fill();
    if (moved)
        emit changed();
}

void DirectoryList::refresh()
{
    if (!m_directory.empty())
        fill();
}

void DirectoryList::fill()
{
    const std::vector<std::string> chain = ancestry(m_directory);
    // Read before clear(), so the old rows remain if the folder can no longer be listed.
    std::vector<std::string> inside = dirlist::subfolders(m_directory);
    clear();
    int level = 0;
    for (const std::string& folder : chain) {
        const std::string name = level == 0 ? folder : winpath::namePart(folder);
        auto* row = new QListWidgetItem(QString::fromStdString(name), this);
        row->setData(PathRole, QString::fromStdString(folder));
        // After the loop level equals the length of the chain, one deeper than the current
        // directory, and serves for the folders inside. For "C:\Games" the path rows have levels 0
        // and 1, the current row is 1 and the folders inside get level 2.
        row->setData(LevelRole, level++);
        row->setData(OpenRole, true);
    }
    m_currentRow = count() - 1;
    // Only a root already ends in a backslash; adding another would give "C:\\Games".
    const std::string base = m_directory.back() == '\\' ? m_directory : m_directory + "\\";
    for (const std::string& name : inside) {
        auto* row = new QListWidgetItem(QString::fromStdString(name), this);
        row->setData(PathRole, QString::fromStdString(base + name));
        row->setData(LevelRole, level);
        row->setData(OpenRole, false);
    }
    scrollToItem(item(m_currentRow), QAbstractItemView::PositionAtTop);
}

DriveSelector::DriveSelector(QWidget* parent) : QComboBox(parent)
{
    for (char letter : dirlist::drives())
        addItem(QString(QChar::fromLatin1(static_cast<char>(std::tolower(static_cast<unsigned char>(letter))))) + ":",
                QChar::fromLatin1(letter));
    // Qt emits activated() for the user's choice only, so the setCurrentIndex() calls below do not
    // come back here.
    connect(this, &QComboBox::activated, this, [this](int index) {
        guard([&] { pickDrive(itemData(index).toChar().toLatin1()); });
    });
}

void DriveSelector::setDirList(DirectoryList* list)
{
    m_list = list;
    connect(list, &DirectoryList::changed, this, [this] { follow(); });
    follow();
}

char DriveSelector::drive() const
{
    return currentIndex() < 0 ? '\0' : itemData(currentIndex()).toChar().toLatin1();
}

void DriveSelector::pickDrive(char letter)
{
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const int index = findData(QChar::fromLatin1(letter));
    if (index < 0)
        return;
    setCurrentIndex(index);
    // A list already on this drive keeps its folder instead of jumping to the root.
    if (m_list && (m_list->directory().empty() || m_list->directory()[0] != letter)) {
        try {
            m_list->setDirectory(std::string{letter, ':', '\\'});
        } catch (...) {
            follow();  // the list stayed where it was: show its drive again
            throw;
        }
    }
}

void DriveSelector::follow()
{
    if (!m_list || m_list->directory().empty())
        return;
    const int index = findData(QChar::fromLatin1(m_list->directory()[0]));
    if (index >= 0)
        setCurrentIndex(index);
}

}  // namespace brikx
