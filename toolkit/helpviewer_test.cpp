#include "toolkit/helpviewer.h"

#include "platform/prefix.h"
#include "platform/winpath.h"
#include "toolkit/application.h"
#include "toolkit/form.h"

#include <QScrollBar>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// A help file long enough to scroll, with its topics as anchors.
const char* const kHelp = R"(<html><head><title>Brikx Help</title></head><body>
<h1><a name="contents"></a>Contents</h1><p><a href="#keys">Keys</a></p>
<p>1</p><p>2</p><p>3</p><p>4</p><p>5</p><p>6</p><p>7</p><p>8</p><p>9</p><p>10</p>
<p>11</p><p>12</p><p>13</p><p>14</p><p>15</p><p>16</p><p>17</p><p>18</p><p>19</p><p>20</p>
<p>21</p><p>22</p><p>23</p><p>24</p><p>25</p><p>26</p><p>27</p><p>28</p><p>29</p><p>30</p>
<h2><a name="keys"></a>Keys</h2><p>Arrows move the piece.</p>
<p>1</p><p>2</p><p>3</p><p>4</p><p>5</p><p>6</p><p>7</p><p>8</p><p>9</p><p>10</p>
<p>11</p><p>12</p><p>13</p><p>14</p><p>15</p><p>16</p><p>17</p><p>18</p><p>19</p><p>20</p>
</body></html>)";

class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldCwd = fs::current_path();
        m_app = std::make_unique<Application>(m_argc, m_argv);
        m_app->setHelpFile("brikx.hlp");
        m_dir = prefix::driveC() / "Brikx";
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "BRIKX.HLP") << kHelp;  // any letter case is found
    }
    void TearDown() override
    {
        fs::current_path(m_oldCwd);
        fs::remove_all(m_dir);
    }
    int scroll() const { return m_app->helpViewer()->browser()->verticalScrollBar()->value(); }

    int m_argc = 1;
    char m_name[16] = "toolkit_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<Application> m_app;
    fs::path m_dir;
    fs::path m_oldCwd;
};

}  // namespace

TEST_F(HelpViewerTest, OpensTheFileFoundThroughTheCurrentDirectoryAtItsContents)
{
    winpath::setCurrentDirectory("C:\\Brikx");
    Form program;
    program.Show();
    ASSERT_TRUE(m_app->helpContents());
    HelpViewer* viewer = m_app->helpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->isWindow());  // its own window, beside the program
    EXPECT_EQ(viewer->windowTitle(), "Brikx Help");
    EXPECT_TRUE(viewer->browser()->toPlainText().contains("Arrows move the piece."));
    const int contents = scroll();

    // The program's request: contents, then a jump to the empty topic, which changes nothing.
    EXPECT_TRUE(m_app->helpJump(""));
    EXPECT_EQ(scroll(), contents);
    EXPECT_TRUE(m_app->helpJump("keys"));
    EXPECT_GT(scroll(), contents);
    EXPECT_FALSE(m_app->helpJump("no such topic"));
    EXPECT_TRUE(m_app->helpContents());
    EXPECT_EQ(scroll(), contents);
}

TEST_F(HelpViewerTest, MissingFileIsReportedOnTheViewersOwnPage)
{
    winpath::setCurrentDirectory("C:\\Windows");  // not where the help file is
    ASSERT_FALSE(m_app->helpContents());
    HelpViewer* viewer = m_app->helpViewer();
    EXPECT_TRUE(viewer->isVisible());
    const QString page = viewer->browser()->toPlainText();
    EXPECT_TRUE(page.contains("brikx.hlp")) << page.toStdString();
    EXPECT_TRUE(page.contains("C:\\Windows")) << page.toStdString();
    EXPECT_FALSE(m_app->helpJump(""));

    // Found again once the directory is right.
    winpath::setCurrentDirectory("C:\\Brikx");
    EXPECT_TRUE(m_app->helpContents());
    EXPECT_EQ(viewer->windowTitle(), "Brikx Help");
}

// A help file the viewer must not take whole (a FIFO, a file over the limit) is named on the
// viewer's own page with the reason, at once.
TEST_F(HelpViewerTest, AHelpFileThatIsNotAPlainFileOrIsTooLargeIsRefused)
{
    winpath::setCurrentDirectory("C:\\Brikx");
    const fs::path help = m_dir / "BRIKX.HLP";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"File too large", [&] { fs::resize_file(help, kMaxHelpFileSize + 1); }},
        {"File access denied", [&] {
             fs::remove(help);
             ASSERT_EQ(::mkfifo(help.c_str(), 0600), 0);
         }},
    };
    for (const auto& [reason, make] : cases) {
        make();
        EXPECT_FALSE(m_app->helpContents()) << reason;
        const QString page = m_app->helpViewer()->browser()->toPlainText();
        EXPECT_TRUE(page.contains("cannot be read: " + QString(reason))) << page.toStdString();
    }
}
