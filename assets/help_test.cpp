// The help file read back through the game's own help viewer: it opens at its contents, every
// topic the contents promise is there, and every link inside it lands somewhere.
#include "toolkit/helpviewer.h"
#include "toolkit/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Checks the help file in two forms: as raw text, where regular expressions collect its anchors
// and links, and as the help viewer shows it, where topics are jumped to and the page's plain text
// is searched for telling words. The raw text proves that the links are consistent; the viewer
// proves that the same names can be reached and read. Tests that build a viewer call ensureApp()
// first, because Qt widgets need an application object.
const QString kHelpFile = QStringLiteral(BRIKX_SOURCE_DIR "/assets/help/brikx.hlp");

// A file that won't open is recorded as a failure here, yet the caller carries on with whatever
// text was read.
QString helpText()
{
    QFile file(kHelpFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

TEST(HelpFile, ContentsComeFirstAndEveryLinkLandsOnATopic)
{
    const QString text = helpText();
    std::set<QString> anchors;
    QString first;
    // Matches come in document order, so the first capture is the topmost anchor. The pattern
    // wants name directly after the tag's a, with double quotes.
    for (const auto& m : QRegularExpression(R"re(<a name="([^"]+)")re").globalMatch(text)) {
        if (first.isEmpty())
            first = m.captured(1);
        anchors.insert(m.captured(1));
    }
    EXPECT_EQ(first, "contents");
    int links = 0;
    for (const auto& m : QRegularExpression(R"re(<a href="#([^"]+)")re").globalMatch(text)) {
        EXPECT_TRUE(anchors.count(m.captured(1))) << m.captured(1).toStdString();
        ++links;
    }
    // With no link matched, the loop above would check nothing and still pass.
    EXPECT_GT(links, 0);
}

TEST(HelpFile, TheViewerShowsEveryTopicTheGameNeedsExplained)
{
    brikx::test::ensureApp();
    brikx::HelpViewer viewer;
    viewer.resize(560, 600);
    ASSERT_TRUE(viewer.showContents(kHelpFile));
    const QString dir = QString::fromLocal8Bit(std::getenv("BRIKX_ART_DIR")) + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(dir));
    brikx::test::pumpEvents(50);
    EXPECT_TRUE(viewer.grab().save(dir + "/help_contents.png"));

    const struct {
        const char* topic;
        const char* mentions;
    } topics[] = {
        {"howtoplay", "NEXT"},      {"keys", "Right arrow"},    {"joysticks", "Button 1"},
        {"pause", "Ctrl+P"},        {"twoplayers", "rubble"},   {"gametypes", "Starting level"},
        {"scoring", "400"},         {"options", "Sounds Menu"}, {"blocksets", "Set 4"},
        {"music", "orvel1.mid"},    {"installing", "Brikx.edt"}, {"removing", "Uninstall Brikx"},
        {"licences", "GNU LGPL 3"},
    };
    // This is the whole document's text, taken once before the jumps, so a phrase counts wherever
    // in the file it stands, not only under its topic.
    const QString plain = viewer.browser()->toPlainText();
    for (const auto& t : topics) {
        EXPECT_TRUE(viewer.jump(kHelpFile, t.topic)) << t.topic;
        EXPECT_TRUE(plain.contains(t.mentions)) << t.mentions;
    }
    EXPECT_TRUE(plain.contains("Caps Lock")) << "player 2's keys work only as small letters";
    viewer.jump(kHelpFile, "keys");
    brikx::test::pumpEvents(50);
    EXPECT_TRUE(viewer.grab().save(dir + "/help_keys.png"));
}

// Every topic is reached from the contents page: a topic that only another topic links to is
// one a reader of the contents never finds.
TEST(HelpFile, EveryTopicIsLinkedFromTheContents)
{
    const QString text = helpText();
    const qsizetype firstTopic = text.indexOf(QStringLiteral("<h2>"));
    // indexOf gives -1 when there is no heading, and left(-1) would return the whole text, so
    // links from inside topics would count as contents links.
    ASSERT_GT(firstTopic, 0);
    const QString contents = text.left(firstTopic);
    std::set<QString> linked;
    for (const auto& m : QRegularExpression(R"re(<a href="#([^"]+)")re").globalMatch(contents))
        linked.insert(m.captured(1));
    std::set<QString> topics;
    // Only an anchor placed directly inside an h2 heading counts as a topic here; other anchors
    // need no contents link.
    for (const auto& m : QRegularExpression(R"re(<h2><a name="([^"]+)")re").globalMatch(text))
        topics.insert(m.captured(1));
    for (const QString& topic : topics)
        EXPECT_TRUE(linked.count(topic)) << topic.toStdString() << " is not in the contents";

    // The Extras features each have a topic of their own, with what a player must know.
    brikx::test::ensureApp();
    brikx::HelpViewer viewer;
    ASSERT_TRUE(viewer.showContents(kHelpFile));
    const QString plain = viewer.browser()->toPlainText();
    // One phrase per row, so a topic with two things to explain, such as network, has two rows.
    const struct {
        const char* topic;
        const char* mentions;
    } extras[] = {
        {"extras", "Help on Extras"},   {"harddrop", "Space"},        {"turnback", "anticlockwise"},
        {"shadow", "faint copy"},       {"holdingpause", "Pause holds the pieces"},
        {"ownrepeat", "170 and 50"},    {"focuspause", "minimised"},  {"controls", "Cancel"},
        {"fullscreen", "F11"},          {"quickstart", "F2"},         {"computer", "Watch the computer play"},
        {"network", "forfeit"},         {"network", "connection was lost"}, {"replays", ".brp"},
        {"replays", "Watch"},
    };
    for (const auto& t : extras) {
        // Stricter than the jump below: the name must belong to an h2 heading, not merely be
        // somewhere the viewer can go.
        EXPECT_TRUE(topics.count(QString::fromLatin1(t.topic))) << t.topic;
        EXPECT_TRUE(viewer.jump(kHelpFile, t.topic)) << t.topic;
        EXPECT_TRUE(plain.contains(QString::fromLatin1(t.mentions))) << t.mentions;
    }
}
