// The help viewer: shows a program's help file in a window of its own beside the program. A
// help file is an HTML document (brikx.hlp is one); its contents page is the anchor named
// "contents" when it has one, else its beginning. A file that cannot be found is reported on
// the viewer's own page; the program gets only a false answer, never an error.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstddef>

class QTextBrowser;

namespace brikx {

// The largest help file (and picture inside one) the viewer reads: brikx.hlp is some KiB.
inline constexpr std::size_t kMaxHelpFileSize = 8u << 20;

class HelpViewer : public QWidget {
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    // Opens FILE at its contents page and brings the viewer to the front. FILE is a Windows
    // path; a bare name is found through the current directory at the time of the call.
    // Returns false when there is no such file, or it is not a plain file or is larger than
    // kMaxHelpFileSize (the viewer then says so on its page).
    bool showContents(const QString& file);

    // Shows the topic with the identifier TOPIC (an anchor name) of FILE, opening FILE at its
    // contents page first unless it is the file shown. An empty or unknown identifier leaves
    // the page as it is. Returns whether FILE is shown and, for a non-empty identifier,
    // whether the topic was found.
    bool jump(const QString& file, const QString& topic);

    // The file shown, as a host URL; empty while a "not found" page is shown.
    QUrl currentSource() const;
    QTextBrowser* browser() const { return m_browser; }

private:
    bool open(const QString& file);
    void showNotFound(const QString& file);
    void showUnreadable(const QString& file, const QString& why);
    bool hasAnchor(const QString& name) const;
    void placeBesideProgram();

    QTextBrowser* m_browser;
    bool m_placed = false;
};

}  // namespace brikx
