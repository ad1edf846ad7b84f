// What the game window's benchmarks share: the program around the window, silent; the settings
// of an install in the block sets the build made; the process's CPU time; a pumped event loop.
// Header-only, for the benchmark programs alone (BRIKX_ASSETS_DIR is theirs).
#pragma once

#include "common/names.h"
#include "game/store/gamemodel.h"
#include "game/window/gameservices.h"
#include "platform/registry.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <sys/resource.h>

#include <string>
#include <utility>

namespace brikx::engine::bench {

// The program around the window, silent: its reload loads the settings the bench stored.
class SilentServices : public GameServices {
public:
    explicit SilentServices(GameModel& model) : m_model(model) {}
    void reloadSettings() override { m_model.loadSettings(); }
    void playGameMusic() override {}
    void stopMusic() override {}
    void openEffectPlayer() override {}
    void playRowClear() override {}
    void showOptions() override {}
    void showMainMenu() override {}

private:
    GameModel& m_model;
};

// The settings of an install in the block sets the build made, reached through drive Z:, the
// host's root; music and sound off.
inline void storeSettings()
{
    Registry registry;
    registry.setRootKey(RootKey::LocalMachine);
    registry.openKey(names::kSettingsKey, true);
    const std::string assets = "\\" + QString::fromUtf8(BRIKX_ASSETS_DIR).mid(1).replace('/', '\\').toStdString();
    const std::pair<const char*, std::string> values[] = {
        {names::kDrive, "Z:"}, {names::kDirectory, assets}, {names::kMusic, "off"}, {names::kSound, "off"},
        {names::kBloc, "0"}, {names::kCom, "0"}, {names::kIrq, "0"}, {names::kBaud, "0"}};
    for (const auto& [name, value] : values)
        registry.writeString(name, value);
}

inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for MS milliseconds.
inline void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace brikx::engine::bench
