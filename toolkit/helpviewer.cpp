/*
 * Loads a help file into a text browser, scrolls to its contents or to a topic, and places the
 * window next to the program's active form. Opening checks the file before the browser loads it,
 * so that a failure can be explained on a page of its own. The browser's source address is the
 * shared state: it tells a jump whether the wanted file is already shown, and the error pages
 * clear it so that the next request tries the file again.
 */
#include "toolkit/helpviewer.h"

#include "platform/files.h"
#include "platform/winpath.h"
#include "toolkit/form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace brikx {

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 440;
const QString kContentsAnchor = QStringLiteral("contents");

// A browser that reads local files through the platform's reader of whole files, so that a
// FIFO or a huge file named by the help file (or in its place) is refused, never waited on.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // The browser asks here for the page itself and for the pictures in it, so the size limit
    // applies to each file separately. A file that cannot be read gives an empty result, and no
    // exception passes into Qt.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (!name.isLocalFile())
            return QTextBrowser::loadResource(type, name);
        try {
            const std::vector<unsigned char> bytes = readWholeFile(name.toLocalFile().toStdString(), kMaxHelpFileSize);
            // This constructor copies the bytes, so the result stays valid after the vector is
            // gone.
            return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        } catch (const std::exception&) {
            return {};
        }
    }
};

}  // namespace

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new HelpBrowser(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenExternalLinks(true);
    resize(kWidth, kHeight);
    setWindowTitle(tr("Help"));
}

HelpViewer::~HelpViewer() = default;

QUrl HelpViewer::currentSource() const
{
    return m_browser->source();
}

bool HelpViewer::showContents(const QString& file)
{
    const bool found = open(file);
    // Placing and showing happen even when opening failed, because the page then carries the error
    // message.
    placeBesideProgram();
    if (isVisible())
        raise();
    else
        show();
    activateWindow();
    return found;
}

bool HelpViewer::jump(const QString& file, const QString& topic)
{
    bool shown = true;
    QUrl url;
    try {
        url = QUrl::fromLocalFile(QString::fromStdString(winpath::toHost(file.toStdString()).string()));
    } catch (const std::exception&) {
        // A name Windows could not hold: open() below reports it as not found.
    }
    // An empty address, from a name that could not be converted, must not match the empty source
    // of an error page; it goes through showContents(), which reports the failure.
    if (url.isEmpty() || url != m_browser->source())
        shown = showContents(file);
    if (!shown)
        return false;
    if (topic.isEmpty())
        return true;
    // scrollToAnchor() returns nothing, so the topic is looked up first to give the caller an
    // answer.
    if (!hasAnchor(topic))
        return false;
    m_browser->scrollToAnchor(topic);
    return true;
}

bool HelpViewer::open(const QString& file)
{
    std::filesystem::path host;
    try {
        host = winpath::toHost(file.toStdString());
    } catch (const std::exception&) {
        showNotFound(file);
        return false;
    }
    // With an error code, exists() answers false instead of throwing, so a path that cannot be
    // examined counts as not found.
    std::error_code ec;
    if (file.isEmpty() || !std::filesystem::exists(host, ec)) {
        showNotFound(file);
        return false;
    }
    try {
        // The bytes are dropped; the read is made for its exception, whose text gives the reason
        // shown. loadResource() could only hand back an empty page.
        readWholeFile(host.string(), kMaxHelpFileSize);
    } catch (const std::exception& e) {
        showUnreadable(file, QString::fromStdString(e.what()));
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(host.string()));
    // Setting the source it already has would not make the browser read the file again, so a file
    // changed on disk needs reload().
    if (url == m_browser->source())
        m_browser->reload();
    else
        m_browser->setSource(url, QTextDocument::HtmlResource);
    const QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? tr("Help") : title);
    if (hasAnchor(kContentsAnchor))
        m_browser->scrollToAnchor(kContentsAnchor);
    else
        m_browser->verticalScrollBar()->setValue(0);
    return true;
}

void HelpViewer::showNotFound(const QString& file)
{
    m_browser->setSource(QUrl());
    m_browser->clear();
    QString where;
    try {
        where = QString::fromStdString(winpath::currentDirectory());
    } catch (const std::exception&) {
        where = tr("the current directory");
    }
    // Both values go in with one arg() call, so a "%2" within the file name is not taken for a
    // placeholder. Escaping keeps characters such as "<" as text.
    m_browser->setHtml(tr("<h3>Help file not found</h3><p>Cannot find the help file \"%1\" in %2.</p>")
                           .arg(file.toHtmlEscaped(), where.toHtmlEscaped()));
    setWindowTitle(tr("Help"));
}

void HelpViewer::showUnreadable(const QString& file, const QString& why)
{
    m_browser->setSource(QUrl());
    m_browser->clear();
    m_browser->setHtml(tr("<h3>Help file cannot be read</h3><p>The help file \"%1\" cannot be read: %2.</p>")
                           .arg(file.toHtmlEscaped(), why.toHtmlEscaped()));
    setWindowTitle(tr("Help"));
}

// Walks each text fragment of each block, since Qt keeps anchor names in the character format. The
// match is exact, including letter case.
bool HelpViewer::hasAnchor(const QString& name) const
{
    const QTextDocument* doc = m_browser->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(name))
                return true;
        }
    }
    return false;
}

void HelpViewer::placeBesideProgram()
{
    if (m_placed)
        return;
    // Set before the screen is looked up, so placement is tried once and a viewer the user has
    // moved stays where it is.
    m_placed = true;
    const QWidget* program = Form::activeForm();
    QScreen* screen = program ? program->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QPoint at = area.topLeft();
    if (program) {
        const QRect frame = program->frameGeometry();
        // QRect's right() is the last column inside, hence the 1. A frame covering x 1248 to 1500
        // puts the viewer at 1501; on a screen 1920 wide, 1501 + 520 is too far, so it goes to
        // 1248 - 520 = 728.
        at = {frame.right() + 1, frame.top()};
        // No room to the right: the left side, else whatever the screen allows.
        if (at.x() + width() > area.right() + 1)
            at.setX(frame.left() - width());
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A viewer 440 high on an area 400 high from 0 would give -40, so 0 is used and its
    // top stays visible.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    move(at);
}

}  // namespace brikx
