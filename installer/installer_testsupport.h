// Test support for the installer's window tests: a fresh prefix with a package in C:\dist, which
// is the current directory when the windows are made (the installer's source directory), the
// application with a recorder in place of the error box, and both windows wired as main() does.
#pragma once

#include "common/names.h"
#include "installer/install_testsupport.h"
#include "installer/installerbackdrop.h"
#include "installer/installerwindow.h"
#include "platform/registry.h"
#include "platform/shelllink.h"
#include "platform/testprefix.h"
#include "toolkit/application.h"
#include "toolkit/directorylist.h"
#include "toolkit/explorerbutton.h"
#include "toolkit/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace brikx::test {

class InstallerTest : public ::testing::Test {
public:
    InstallerTest()
    {
        writeDistribution(m_prefix.hostC("dist"));
        m_previousDir = std::filesystem::current_path();
        std::filesystem::current_path(m_prefix.hostC("dist"));
        m_app = std::make_unique<Application>(m_argc, m_argv);
        m_app->setTitle("Brikx Installer");
        m_app->setErrorBox([this](const QString& caption, const QString& text) {
            m_boxes.push_back({caption.toStdString(), text.toStdString()});
        });
        window = m_app->createForm<InstallerWindow>();
        backdrop = m_app->createForm<InstallerBackdrop>();
        window->setCompletion(backdrop);
        backdrop->setInstallerWindow(window);
        window->Show();
        // Each activation takes sourceDir anew: its being set shows the handler has run.
        EXPECT_TRUE(spinUntil([this] { return !window->sourceDir.empty(); }));
    }
    ~InstallerTest() override
    {
        m_app.reset();
        std::filesystem::current_path(m_previousDir);
    }

    // The host path of a Windows path below drive C:.
    std::filesystem::path hostC(const std::string& relative) const { return m_prefix.hostC(relative); }

    // The texts the error box showed, in order.
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : m_boxes)
            texts.push_back(box.second);
        return texts;
    }

    // The roles of the installer window's controls that are visible, without "Button" and
    // "Label"; logo, statusLine, drivePanel and clickPlayer left out (they always are).
    std::set<std::string> visibleControls() const
    {
        const std::pair<const char*, QWidget*> controls[] = {
            {"chooseDirectory", window->chooseDirectoryButton},
            {"viewHelp", window->viewHelpButton},
            {"readJoke", window->readJokeButton},
            {"dontClickHere", window->dontClickHereButton},
            {"start", window->startButton},
            {"exit", window->exitButton},
            {"yes", window->yesButton},
            {"no", window->noButton},
            {"directoryMissing", window->directoryMissingLabel},
            {"createQuestion", window->createQuestionLabel},
            {"gatekeeper", window->gatekeeperButton},
            {"directoryList", window->directoryList},
            {"driveSelector", window->driveSelector},
            {"directoryEdit", window->directoryEdit},
        };
        std::set<std::string> shown;
        for (const auto& [name, widget] : controls)
            if (widget->isVisibleTo(window))
                shown.insert(name);
        return shown;
    }

    // A click on the black backdrop: it brings the installer window back, whose activation
    // handler runs again. Returns whether it did.
    bool clickBackdrop()
    {
        window->sourceDir.clear();
        backdrop->activateWindow();
        return spinUntil([this] { return !window->sourceDir.empty(); });
    }

    // Puts TEXT into the directory edit and presses Enter there, as the user does.
    void typeTargetAndEnter(const QString& text)
    {
        window->directoryEdit->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(window->directoryEdit, &press);
    }

    TempPrefix m_prefix;
    int m_argc = 1;
    char m_name[16] = "installer_test";
    char* m_argv[2] = {m_name, nullptr};
    std::filesystem::path m_previousDir;
    std::unique_ptr<Application> m_app;
    std::vector<std::pair<std::string, std::string>> m_boxes;
    InstallerWindow* window = nullptr;
    InstallerBackdrop* backdrop = nullptr;
};

}  // namespace brikx::test
