// Start-up, idle and memory figures of the real Brikxgame.exe on an X display with a window
// manager (started under cmake/under-x.sh when no display is set) and a session message bus
// (started with dbus-run-session when there is none, as a desktop session always has one), in a
// temporary prefix holding the install tree of this build:
//   - exec to the main menu window mapped (the X server's map event), over several starts
//     (median and worst), beside a bare Qt Widgets window showing a line of text, the yardstick,
//     and a plain one without, started alternately with it, and the window thread's CPU time
//     until then (a figure the load of other programs on the machine disturbs less);
//   - the main menu idle with the banner scrolling and music off: share of one core, and the
//     window thread's, the banner's, the sound threads' and the other threads' parts of it;
//   - the same with the menu music on;
//   - resident memory while the menu music plays;
//   - a click on Start, Options and Credits to the game window, Options or Credits mapped,
//     clicked as soon as the main menu is mapped (sooner than a hand can) and 300 ms after;
//   - the main menu mapped to the menu music sounding, read from what SDL's disk driver writes.
// Usage: game_startup_bench [STARTS [GAME [OTHER]]]: GAME measures another build of
// Brikxgame.exe; OTHER, a second build (a copy of the one before a change), is started in turn
// with GAME and the bare window, so that its start-up and resident figures come from the same
// minutes of the same machine: on a machine others load, runs minutes apart differ more than a
// change does.
// Prints the figures; it is a measurement, never a test.
#include "common/names.h"
#include "platform/prefix.h"
#include "platform/registry.h"
#include "platform/winpath.h"
#include "media/mediafixtures.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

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
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

std::string windowName(xcb_connection_t* c, xcb_window_t w)
{
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
    std::string name;
    if (reply)
        name.assign(static_cast<const char*>(xcb_get_property_value(reply)), std::size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return name;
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

// The CPU time the process's first thread (the window thread) has used, in milliseconds.
double windowThreadCpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e6;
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

struct Display {
    xcb_connection_t* c;
    xcb_window_t root;
};

// Waits up to 20 s for a window named TITLE to be mapped; returns it (0 when none came) and
// the time the X server's map event came. Under a window manager that is the map of the frame
// the client was put into (the client's own map shows nothing yet); without one, the client's.
std::pair<xcb_window_t, Clock::time_point> waitMapped(const Display& d, const char* title)
{
    const auto t0 = Clock::now();
    std::map<xcb_window_t, xcb_window_t> clientOfFrame;
    while (msSince(t0) < 20000) {
        xcb_generic_event_t* e = xcb_poll_for_event(d.c);
        if (!e) {
            pollfd wait{xcb_get_file_descriptor(d.c), POLLIN, 0};
            poll(&wait, 1, 100);
            continue;
        }
        const auto at = Clock::now();
        xcb_window_t mapped = 0;
        switch (e->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY: {
            const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
            if (r->parent != d.root)
                clientOfFrame[r->parent] = r->window;
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            const auto frame = clientOfFrame.find(m->window);
            mapped = frame == clientOfFrame.end() ? m->window : frame->second;
            break;
        }
        default:
            break;
        }
        std::free(e);
        if (mapped && windowName(d.c, mapped) == title)
            return {mapped, at};
    }
    return {0, Clock::now()};
}

struct Run {
    pid_t pid = 0;
    xcb_window_t window = 0;
    double mappedMs = -1;
    Clock::time_point mappedAt;
    double windowCpuMs = -1;  // the window thread's CPU time when the window was seen mapped
};

// Starts PROGRAM and waits for its window named TITLE to be mapped. QUIET leaves out what the
// program writes on its standard error.
Run start(const Display& d, const char* program, const char* title, bool quiet = false, const char* argument = nullptr)
{
    Run run;
    const auto t0 = Clock::now();
    run.pid = fork();
    if (run.pid == 0) {
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        execl(program, program, argument, nullptr);
        _exit(127);
    }
    const auto [window, at] = waitMapped(d, title);
    if (window) {
        run.window = window;
        run.mappedAt = at;
        run.mappedMs = std::chrono::duration<double, std::milli>(at - t0).count();
        run.windowCpuMs = windowThreadCpuMs(run.pid);
    }
    return run;
}

void stopGame(const Run& run)
{
    kill(run.pid, SIGTERM);
    int status = 0;
    waitpid(run.pid, &status, 0);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A click of the first mouse button at X,Y of WINDOW, through the XTEST extension as a hand
// on the mouse would make it. Returns once the server has it.
void click(const Display& d, xcb_window_t window, int x, int y)
{
    auto* at = xcb_translate_coordinates_reply(d.c, xcb_translate_coordinates(d.c, window, d.root, std::int16_t(x), std::int16_t(y)), nullptr);
    if (!at)
        return;
    xcb_test_fake_input(d.c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, d.root, at->dst_x, at->dst_y, 0);
    xcb_test_fake_input(d.c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(d.c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(at);
    std::free(xcb_get_input_focus_reply(d.c, xcb_get_input_focus(d.c), nullptr));
}

// The time from a click on a main-menu button to the window it opens mapped, with the click
// made as soon as the menu is mapped (the window may not be made yet) or SETTLEMS after.
struct Place {
    int x, y;
};

std::vector<double> clickTimes(const Display& d, const char* game, Place button, const char* title, int settleMs, int starts)
{
    std::vector<double> times;
    for (int i = 0; i < starts; ++i) {
        const Run run = start(d, game, "ORVEL");
        if (run.window) {
            std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
            click(d, run.window, button.x, button.y);
            const auto clicked = Clock::now();
            const auto [window, at] = waitMapped(d, title);
            if (window)
                times.push_back(std::chrono::duration<double, std::milli>(at - clicked).count());
        }
        stopGame(run);
    }
    return times;
}

// The time from the main menu mapped to the first sound in FILE, where SDL's disk driver
// writes what the game plays; -1 when nothing sounds within five seconds.
double musicDelay(const Run& run, const fs::path& file)
{
    std::vector<char> buffer(1 << 16);
    std::uintmax_t offset = 0;
    const auto t0 = Clock::now();
    while (msSince(t0) < 5000) {
        if (const int fd = open(file.c_str(), O_RDONLY); fd >= 0) {
            for (ssize_t got; (got = pread(fd, buffer.data(), buffer.size(), off_t(offset))) > 0; offset += std::uintmax_t(got)) {
                if (std::any_of(buffer.begin(), buffer.begin() + got, [](char b) { return b != 0; })) {
                    close(fd);
                    return std::chrono::duration<double, std::milli>(Clock::now() - run.mappedAt).count();
                }
            }
            close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* startsArg = argc > 1 ? argv[1] : nullptr;
    const char* gameArg = argc > 2 ? argv[2] : nullptr;
    const char* otherArg = argc > 3 ? argv[3] : nullptr;
    // Without a bus, each library that looks for one (Qt's accessibility, SDL) tries to start
    // one and fails: a cost no desktop has.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && access("/usr/bin/dbus-run-session", X_OK) == 0) {
        execl("/usr/bin/dbus-run-session", "dbus-run-session", "--", argv[0], startsArg, gameArg, otherArg, nullptr);
        std::perror("dbus-run-session");
        return 1;
    }
    if (!std::getenv("DISPLAY")) {
        execl(BRIKX_UNDER_X, BRIKX_UNDER_X, argv[0], startsArg, gameArg, otherArg, nullptr);
        std::perror("under-x.sh");
        return 1;
    }
    const int starts = startsArg ? std::max(1, std::atoi(startsArg)) : 7;
    const char* game = gameArg ? gameArg : BRIKX_GAME;
    char pattern[] = "/tmp/brikx-bench-XXXXXX";
    const fs::path prefixRoot = mkdtemp(pattern);
    setenv("BRIKX_PREFIX", prefixRoot.c_str(), 1);
    brikx::prefix::ensure();

    Display d{xcb_connect(nullptr, nullptr), 0};
    d.root = xcb_setup_roots_iterator(xcb_get_setup(d.c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(d.c, d.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(d.c);

    for (bool musicOn : {false, true}) {
        seedInstall(prefixRoot, musicOn);
        std::vector<double> mapped, bareMapped, cpu, bareCpu, plainMapped, plainCpu, otherMapped, otherCpu;
        for (int i = 0; i < starts; ++i) {
            // The yardsticks are started alternately with the game, so all see the same load.
            const Run bare = start(d, BRIKX_BARE_WINDOW, "BARE");
            bareMapped.push_back(bare.mappedMs);
            bareCpu.push_back(bare.windowCpuMs);
            stopGame(bare);
            const Run plain = start(d, BRIKX_BARE_WINDOW, "BARE", false, "--plain");
            plainMapped.push_back(plain.mappedMs);
            plainCpu.push_back(plain.windowCpuMs);
            stopGame(plain);
            if (otherArg) {
                const Run other = start(d, otherArg, "ORVEL");
                otherMapped.push_back(other.mappedMs);
                otherCpu.push_back(other.windowCpuMs);
                // Resident as the game's below, the same time after its start.
                if (i + 1 == starts) {
                    std::this_thread::sleep_for(std::chrono::seconds(13));
                    std::printf("music %-3s: other build: resident %ld kB\n", musicOn ? "on" : "off", residentKb(other.pid));
                }
                stopGame(other);
            }
            const Run run = start(d, game, "ORVEL");
            mapped.push_back(run.mappedMs);
            cpu.push_back(run.windowCpuMs);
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
        std::printf("music %-3s: exec to main menu mapped, %d starts: median %.1f ms, best %.1f ms, worst %.1f ms; "
                    "bare Qt window with a line of text median %.1f ms, best %.1f ms; ratio of medians %.2f\n",
                    musicOn ? "on" : "off", starts, median(mapped), mapped.front(), mapped.back(), median(bareMapped),
                    bareMapped.front(), median(mapped) / median(bareMapped));
        std::printf("music %-3s: plain bare Qt window (no text) median %.1f ms; ratio of medians %.2f\n",
                    musicOn ? "on" : "off", median(plainMapped), median(mapped) / median(plainMapped));
        std::printf("music %-3s: window thread CPU until mapped: median %.1f ms; bare Qt window with text %.1f ms, ratio "
                    "%.2f; plain %.1f ms, ratio %.2f\n",
                    musicOn ? "on" : "off", median(cpu), median(bareCpu), median(cpu) / median(bareCpu), median(plainCpu),
                    median(cpu) / median(plainCpu));
        if (otherArg) {
            std::printf("music %-3s: other build: exec to main menu mapped median %.1f ms, ratio of medians %.2f; window "
                        "thread CPU until mapped median %.1f ms, ratio %.2f\n",
                        musicOn ? "on" : "off", median(otherMapped), median(otherMapped) / median(bareMapped),
                        median(otherCpu), median(otherCpu) / median(bareCpu));
        }
        std::fflush(stdout);
    }

    // With the settings an installation writes: music on.
    const struct {
        const char* button;
        Place place;
        const char* window;
    } buttons[] = {{"Start", {33, 110}, "BRIKX"}, {"Options", {115, 110}, "Options"}, {"Credits", {214, 110}, "Credits"}};
    for (const auto& b : buttons) {
        for (int settleMs : {0, 300}) {
            std::vector<double> times = clickTimes(d, game, b.place, b.window, settleMs, starts);
            std::sort(times.begin(), times.end());
            std::printf("click on %-7s %s: %s mapped, %zu of %d: median %.1f ms, worst %.1f ms\n", b.button,
                        settleMs ? "300 ms after the menu" : "as the menu maps", b.window, times.size(), starts,
                        median(times), times.empty() ? -1.0 : times.back());
            std::fflush(stdout);
        }
    }

    // SDL's disk driver writes the mixed sound to a file at the pace of a sound card.
    const fs::path sound = prefixRoot / "sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
    std::vector<double> delays;
    for (int i = 0; i < starts; ++i) {
        fs::remove(sound);
        // The disk driver says on standard error, each time, that it is no sound card.
        const Run run = start(d, game, "ORVEL", true);
        if (run.window)
            delays.push_back(musicDelay(run, sound));
        stopGame(run);
    }
    std::sort(delays.begin(), delays.end());
    std::printf("music on : main menu mapped to the menu music sounding, %d starts: median %.1f ms, best %.1f ms, worst "
                "%.1f ms (-1: silent for 5 s)\n",
                starts, median(delays), delays.empty() ? -1.0 : delays.front(), delays.empty() ? -1.0 : delays.back());
    xcb_disconnect(d.c);
    fs::remove_all(prefixRoot);
    return 0;
}
