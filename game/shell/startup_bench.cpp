// Start-up, idle and memory figures of the real Brikxgame.exe on an X display with a window
// manager (started under cmake/under-x.sh when no display is set) and a session message bus
// (started with dbus-run-session when there is none, as a desktop session always has one), in a
// temporary prefix holding the install tree of this build:
//   - exec to the main menu window mapped, over several starts (median and worst);
//   - the main menu idle with the banner scrolling and music off: share of one core, and the
//     window thread's, the banner's, the sound threads' and the other threads' parts of it;
//   - the same with the menu music on;
//   - resident memory while the menu music plays.
// Prints the figures; it is a measurement, never a test.
#include "common/names.h"
#include "platform/prefix.h"
#include "platform/registry.h"
#include "platform/winpath.h"
#include "media/mediafixtures.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

std::string windowName(xcb_connection_t* c, xcb_window_t w)
{
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
    std::string name;
    if (reply)
        name.assign(static_cast<const char*>(xcb_get_property_value(reply)), std::size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return name;
}

bool viewable(xcb_connection_t* c, xcb_window_t w)
{
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return result;
}

// The viewable window named NAME among the window manager's clients, or 0.
xcb_window_t findClient(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList, const std::string& name)
{
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 256), nullptr);
    xcb_window_t found = 0;
    if (reply) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            if (windowName(c, windows[i]) == name && viewable(c, windows[i]))
                found = windows[i];
    }
    std::free(reply);
    return found;
}

std::string threadName(pid_t pid, const std::string& tid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + tid + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Nanoseconds of CPU each thread of the process has used, by thread id, with its name.
std::map<std::string, std::pair<std::string, double>> threadCpu(pid_t pid)
{
    std::map<std::string, std::pair<std::string, double>> result;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
            double ns = 0;
            if (in >> ns)
                result[entry->d_name] = {threadName(pid, entry->d_name), ns};
        }
        closedir(dir);
    }
    return result;
}

// The share of a core each kind of thread took between two looks (a thread that ended in
// between is left out): the window thread (the process's first), the banner's, SDL's sound
// threads, and the rest. "total" sums them.
std::map<std::string, double> shares(pid_t pid, const std::map<std::string, std::pair<std::string, double>>& before,
                                     const std::map<std::string, std::pair<std::string, double>>& after, double seconds)
{
    std::map<std::string, double> result{{"window", 0}, {"banner", 0}, {"sound", 0}, {"other", 0}, {"total", 0}};
    for (const auto& [tid, now] : after) {
        const auto was = before.find(tid);
        const double used = now.second - (was == before.end() ? 0 : was->second.second);
        const std::string& name = now.first;
        const std::string kind = tid == std::to_string(pid)      ? "window"
                                 : name == "banner"                 ? "banner"
                                 : name.rfind("SDLAudio", 0) == 0 ? "sound"
                                                                    : "other";
        const double share = 100.0 * used / 1e9 / seconds;
        result[kind] += share;
        result["total"] += share;
    }
    return result;
}

long residentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void writeFile(const fs::path& file, const brikx::test::Bytes& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A minute of music for eight General MIDI instruments and drums, for a tree without the
// game's own tunes.
brikx::test::Bytes bandTune()
{
    using brikx::test::Track;
    Track t;
    const unsigned char programs[] = {0, 33, 48, 56, 65, 73, 81, 24};
    for (unsigned char ch = 0; ch < 8; ++ch)
        t.ev(0, {static_cast<unsigned char>(0xC0 | ch), programs[ch]});
    for (int beat = 0; beat < 120; ++beat) {
        for (unsigned char ch = 0; ch < 8; ++ch)
            t.ev(0, {static_cast<unsigned char>(0x90 | ch), static_cast<unsigned char>(48 + ch * 3 + beat % 5), 80});
        t.ev(0, {0x99, static_cast<unsigned char>(beat % 2 ? 38 : 36), 100});
        t.ev(240, {0x89, static_cast<unsigned char>(beat % 2 ? 38 : 36), 0});
        for (unsigned char ch = 0; ch < 8; ++ch)
            t.ev(0, {static_cast<unsigned char>(0x80 | ch), static_cast<unsigned char>(48 + ch * 3 + beat % 5), 0});
    }
    return brikx::test::smf(480, {t.end(0).bytes});
}

void seedInstall(const fs::path& prefixRoot, bool musicOn)
{
    const fs::path install = prefixRoot / "drive_c" / "Brikx";
    fs::remove_all(install);
    fs::copy(BRIKX_DIST_TREE, install, fs::copy_options::recursive);
    // Found the way the game finds them, whatever the folder's letter case ("Midi").
    for (const char* tune : {"intro.mid", "credits.mid", "orvel1.mid"})
        if (!fs::exists(brikx::winpath::toHost(std::string("C:\\Brikx\\midi\\") + tune)))
            writeFile(install / "midi" / tune, bandTune());
    brikx::Registry registry;
    registry.setRootKey(brikx::RootKey::LocalMachine);
    registry.openKey(brikx::names::kSettingsKey, true);
    const std::pair<const char*, std::string> values[] = {
        {"drive", "C:"}, {"directory", "\\Brikx"}, {"com", "1"}, {"irq", "0"}, {"baud", "2"}, {"tone", "on"},
        {"music", musicOn ? "on" : "off"}, {"sound", "on"}, {"joystick", "off"}, {"init", "ATZ"}, {"bloc", "0"},
        {"setnumber", "4"}, {"track", "C:\\Brikx\\midi\\orvel1.mid"}};
    for (const auto& [name, text] : values)
        registry.writeString(name, text);
}

struct Run {
    pid_t pid = 0;
    double mappedMs = -1;
};

// Starts PROGRAM and waits for its window named TITLE to be mapped.
Run start(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList, const char* program, const char* title)
{
    Run run;
    const auto t0 = Clock::now();
    run.pid = fork();
    if (run.pid == 0) {
        execl(program, program, nullptr);
        _exit(127);
    }
    while (msSince(t0) < 20000) {
        if (findClient(c, root, clientList, title)) {
            run.mappedMs = msSince(t0);
            break;
        }
        // Woken by the window manager's changes to the root window; the short wait bounds
        // the delay when a map comes without one.
        if (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            std::free(e);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return run;
}

Run startGame(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList)
{
    return start(c, root, clientList, BRIKX_GAME, "ORVEL");
}

void stopGame(const Run& run)
{
    kill(run.pid, SIGTERM);
    int status = 0;
    waitpid(run.pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* startsArg = argc > 1 ? argv[1] : nullptr;
    // Without a bus, each library that looks for one (Qt's accessibility, SDL) tries to start
    // one and fails: a cost no desktop has.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && access("/usr/bin/dbus-run-session", X_OK) == 0) {
        execl("/usr/bin/dbus-run-session", "dbus-run-session", "--", argv[0], startsArg, nullptr);
        std::perror("dbus-run-session");
        return 1;
    }
    if (!std::getenv("DISPLAY")) {
        execl(BRIKX_UNDER_X, BRIKX_UNDER_X, argv[0], startsArg, nullptr);
        std::perror("under-x.sh");
        return 1;
    }
    const int starts = argc > 1 ? std::atoi(argv[1]) : 7;
    char pattern[] = "/tmp/brikx-bench-XXXXXX";
    const fs::path prefixRoot = mkdtemp(pattern);
    setenv("BRIKX_PREFIX", prefixRoot.c_str(), 1);
    brikx::prefix::ensure();

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    xcb_flush(c);

    for (bool musicOn : {false, true}) {
        seedInstall(prefixRoot, musicOn);
        std::vector<double> mapped;
        std::vector<double> bareMapped;
        for (int i = 0; i < starts; ++i) {
            // The yardstick is started alternately with the game, so both see the same load.
            const Run bare = start(c, root, clientList, BRIKX_BARE_WINDOW, "BARE");
            bareMapped.push_back(bare.mappedMs);
            stopGame(bare);
            const Run run = startGame(c, root, clientList);
            mapped.push_back(run.mappedMs);
            if (i + 1 < starts) {
                stopGame(run);
                continue;
            }
            // The last start stays on for the idle figures.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const auto before = threadCpu(run.pid);
            const auto t0 = Clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            auto share = shares(run.pid, before, threadCpu(run.pid), msSince(t0) / 1000.0);
            std::printf("music %-3s: main menu idle %.2f %% of a core (window thread %.2f, banner %.2f, sound %.2f, other "
                        "%.2f), resident %ld kB\n",
                        musicOn ? "on" : "off", share["total"], share["window"], share["banner"], share["sound"],
                        share["other"], residentKb(run.pid));
            stopGame(run);
        }
        std::sort(mapped.begin(), mapped.end());
        std::sort(bareMapped.begin(), bareMapped.end());
        const double median = mapped[mapped.size() / 2];
        const double bareMedian = bareMapped[bareMapped.size() / 2];
        std::printf("music %-3s: exec to main menu mapped, %d starts: median %.1f ms, best %.1f ms, worst %.1f ms; "
                    "bare Qt window median %.1f ms, best %.1f ms; ratio of medians %.2f\n",
                    musicOn ? "on" : "off", starts, median, mapped.front(), mapped.back(), bareMedian,
                    bareMapped.front(), median / bareMedian);
    }
    xcb_disconnect(c);
    fs::remove_all(prefixRoot);
    return 0;
}
