// Test support for the installer's window tests: a fresh prefix with a package in C:\dist, which
// is the current directory when the windows are made (the installer's source directory), the
// application with a recorder in place of the error box, and both windows wired as main() does.
#pragma once

#include "common/names.h"
#include "installer/form1.h"
#include "installer/form2.h"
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

// One entry of a package: its name below the target directory and its bytes.
struct PackageFile {
    std::string name;
    std::string content;
};

// The files the installation is expected to put into the target directory.
inline std::vector<PackageFile> gamePackage()
{
    return {
        {names::kInstallLog, "Brikxgame.exe\r\nUninstall.exe\r\nPurger.exe\r\nmidi\\orvel1.mid\r\n\x1a"},
        {names::kGameExe, "game program"},
        {names::kUninstallExe, "uninstaller"},
        {names::kPurgerExe, "purger"},
        {"midi\\orvel1.mid", std::string("MThd\0\0\0\6", 8)},
    };
}

// Writes FILES as a package archive to HOST; CUTAT, when given, ends the archive after that
// many bytes, as a damaged download would.
inline void writePackage(const std::filesystem::path& host, const std::vector<PackageFile>& files,
                         std::size_t cutAt = std::string::npos)
{
    std::string bytes;
    for (const PackageFile& file : files) {
        bytes += file.name;
        bytes += '\0';
        const auto size = static_cast<std::uint32_t>(file.content.size());
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((size >> shift) & 0xff);
        bytes += file.content;
    }
    std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes.substr(0, cutAt);
}

// Reads a string value, "" when missing.
inline std::string registryText(RootKey root, const std::string& key, const std::string& value)
{
    Registry reg;
    reg.setRootKey(root);
    if (!reg.openKeyReadOnly(key))
        return {};
    return reg.readString(value);
}

class InstallerTest : public ::testing::Test {
public:
    InstallerTest()
    {
        std::filesystem::create_directories(m_prefix.hostC("dist"));
        writePackage(m_prefix.hostC("dist") / names::kArchive, gamePackage());
        m_previousDir = std::filesystem::current_path();
        std::filesystem::current_path(m_prefix.hostC("dist"));
        m_app = std::make_unique<Application>(m_argc, m_argv);
        m_app->setTitle("Brikx Installer");
        m_app->setErrorBox([this](const QString& caption, const QString& text) {
            m_boxes.push_back({caption.toStdString(), text.toStdString()});
        });
        form1 = m_app->createForm<TForm1>();
        form2 = m_app->createForm<TForm2>();
        form1->setCompletion(form2);
        form2->setInstallerWindow(form1);
        form1->Show();
        // Each activation takes SourceDir anew: its being set shows the handler has run.
        EXPECT_TRUE(spinUntil([this] { return !form1->SourceDir.empty(); }));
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

    // Names of the installer window's controls that are visible, Image1, Label1, Panel1 and
    // wav left out (they always are).
    std::set<std::string> visibleControls() const
    {
        const std::pair<const char*, QWidget*> controls[] = {
            {"CD", form1->CD},       {"VH", form1->VH},       {"RJ", form1->RJ},
            {"DNCH", form1->DNCH},   {"Start", form1->Start}, {"exit", form1->exit},
            {"yes", form1->yes},     {"no", form1->no},       {"Label2", form1->Label2},
            {"Label3", form1->Label3},         {"Pi", form1->Pi},       {"DL1", form1->DL1},
            {"DC1", form1->DC1},     {"Dname", form1->Dname},
        };
        std::set<std::string> shown;
        for (const auto& [name, widget] : controls)
            if (widget->isVisibleTo(form1))
                shown.insert(name);
        return shown;
    }

    // A click on the black backdrop: it brings the installer window back, whose activation
    // handler runs again. Returns whether it did.
    bool clickBackdrop()
    {
        form1->SourceDir.clear();
        form2->activateWindow();
        return spinUntil([this] { return !form1->SourceDir.empty(); });
    }

    // Puts TEXT into Dname and presses Enter there, as the user does.
    void typeTargetAndEnter(const QString& text)
    {
        form1->Dname->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(form1->Dname, &press);
    }

    TempPrefix m_prefix;
    int m_argc = 1;
    char m_name[16] = "installer_test";
    char* m_argv[2] = {m_name, nullptr};
    std::filesystem::path m_previousDir;
    std::unique_ptr<Application> m_app;
    std::vector<std::pair<std::string, std::string>> m_boxes;
    TForm1* form1 = nullptr;
    TForm2* form2 = nullptr;
};

}  // namespace brikx::test
