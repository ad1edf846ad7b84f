// The banner's direct path to an X display: a thread of its own, on a display connection of its
// own, puts each step of the scrolling round straight into the window (MIT-SHM where the
// display offers it, frames queued with Present), so that the program's event loop sleeps while
// the banner scrolls. Where the program does not run on X, or the window does not suit, the
// banner paints through the toolkit instead (banner.cpp).
#include "toolkit/banner.h"

#include "platform/sysinfo.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/present.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <pthread.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace brikx {

namespace {

// The display connection when the program runs on X, else null (the offscreen platform).
xcb_connection_t* xConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether a window of DEPTH takes the banner's 32-bit pixels as they lie in memory.
bool takesPixelsAsTheyAre(xcb_connection_t* c, std::uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32))
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    return false;
}

}  // namespace

// Sends the steps straight to the window from a thread of its own, over a display connection
// of its own, so that neither the program's event loop nor the toolkit's connection is
// disturbed while the banner scrolls. It works on copies of all it needs, made when it starts,
// so the banner may change its motion first and then stop it: the frames it leaves queued then
// show where the new motion stands, which is what the banner paints next.
class Banner::Drawer {
public:
    struct Target {
        std::uint32_t window = 0;
        std::uint8_t depth = 0;
        QPoint origin;  // the banner's place in the window
        int width = 0;
        int height = 0;
    };

    // Connects to the display; started() says whether that worked and the thread runs.
    Drawer(const Target& target, const QImage& round, const Motion& motion, const Clock& clock,
           std::int64_t intervalNs, const std::atomic<bool>& usable)
        : m_target(target), m_round(round), m_motion(motion), m_clock(clock), m_interval(intervalNs), m_usable(usable)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_context = xcb_generate_id(m_connection);
        // A put never needs an exposure event back.
        const std::uint32_t noExposures = 0;
        xcb_create_gc(m_connection, m_context, m_target.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        m_thread = std::thread([this] { run(); });
    }

    // Stops the thread, the lines to be left at AT.
    void stopAt(int at)
    {
        m_endAt = at;
        stop();
    }

    ~Drawer()
    {
        stop();
        // Closing the connection frees its drawing context; the display keeps its attachment
        // of the shared memory until it has read all it was asked to.
        xcb_disconnect(m_connection);
        if (m_shared)
            shmdt(m_shared);
    }

    bool started() const { return m_thread.joinable(); }
    // When the last frame the display holds queued shows (monotonic nanoseconds; 0: none).
    std::int64_t queuedUntilNs() const { return m_queuedUntilNs; }

private:
    void stop()
    {
        if (m_thread.joinable()) {
            m_stop = 1;
            sysinfo::wakeSleeper(m_stop);
            m_thread.join();
        }
    }

    // Puts the round where the X server reads it itself (MIT-SHM): a step then asks for a few
    // bytes instead of sending the slices' pixels. A display without the extension, or one on
    // another machine, gets the pixels.
    void shareRound()
    {
        xcb_connection_t* c = m_connection;
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
        if (!extension || !extension->present)
            return;
        const std::size_t bytes = std::size_t(m_round.sizeInBytes());
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return;
        void* memory = shmat(id, nullptr, 0);
        if (memory != reinterpret_cast<void*>(-1)) {
            std::memcpy(memory, m_round.constBits(), bytes);
            const xcb_shm_seg_t segment = xcb_generate_id(c);
            xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, std::uint32_t(id), 1));
            if (error) {
                std::free(error);
                shmdt(memory);
            } else {
                m_segment = segment;
                m_shared = memory;
            }
        }
        // Gone once both sides have let go of it, however the program ends.
        shmctl(id, IPC_RMID, nullptr);
    }

    // Present, the display's own queue of frames: the frames of the next fifth of a second and
    // more are queued at once, each for the screen refresh it is to appear at and showing the
    // lines where the clock will have carried them by then, so the thread wakes some four times a
    // second instead of at every frame (each waking costs the idle program more than the frames
    // it queues). Needs Present and XFixes (for the part of the pixmap each frame shows).
    bool preparePresent()
    {
        xcb_connection_t* c = m_connection;
        const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &xcb_present_id);
        const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!present || !present->present || !fixes || !fixes->present)
            return false;
        // Each serves a client that has said which version it speaks.
        std::free(xcb_present_query_version_reply(c, xcb_present_query_version(c, 1, 0), nullptr));
        std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        const int round = m_round.height();
        const int width = m_target.width;
        const int rows = round + m_target.height;
        // The round, then its first rows again: every position is one rectangle of the pixmap.
        m_pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, m_target.depth, m_pixmap, m_target.window, std::uint16_t(width), std::uint16_t(rows));
        const std::size_t lineBytes = std::size_t(m_round.bytesPerLine());
        const int chunk = std::max(1, int(65536 / lineBytes));  // far below any request limit
        for (int y = 0; y < rows;) {
            const int from = y % round;
            const int count = std::min({chunk, rows - y, round - from});
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_pixmap, m_context, std::uint16_t(width), std::uint16_t(count), 0,
                          std::int16_t(y), 0, m_target.depth, std::uint32_t(lineBytes * std::size_t(count)),
                          m_round.constScanLine(from));
            y += count;
        }
        m_region = xcb_generate_id(c);
        xcb_xfixes_create_region(c, m_region, 0, nullptr);
        // The completion notices tell which refresh is on screen when (one comes for each frame
        // shown; they are read a batch at a time).
        xcb_present_select_input(c, xcb_generate_id(c), m_target.window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
        xcb_present_notify_msc(c, m_target.window, 0, 0, 0, 0);
        // A refusal of any of it (an old server, say) comes back as an error: then the pixels go
        // the usual way.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (!readNotices()) {
            xcb_free_pixmap(c, m_pixmap);
            m_pixmap = 0;
            return false;
        }
        return true;
    }

    // Takes in the completion notices that came; false when an error came instead.
    bool readNotices()
    {
        bool fine = true;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if (event->response_type == 0) {
                fine = false;
            } else if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
                const auto* notice = reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
                if (notice->event_type == XCB_PRESENT_COMPLETE_NOTIFY && notice->msc > m_msc) {
                    if (!m_firstMsc) {
                        m_firstMsc = notice->msc;
                        m_firstUst = notice->ust;
                    }
                    m_msc = notice->msc;
                    m_ust = notice->ust;
                }
            }
            std::free(event);
        }
        return fine;
    }

    // Until stopped, or until the display refuses a frame (then the pixels path takes over,
    // without shared memory).
    void runPresenting()
    {
        constexpr std::uint64_t kAhead = 18;
        const int round = m_round.height();
        std::uint64_t queued = 0;
        std::uint32_t serial = 1;
        int last = -1;
        const auto present = [&](int at, std::uint64_t msc) {
            const xcb_rectangle_t part{0, std::int16_t(at), std::uint16_t(m_target.width), std::uint16_t(m_target.height)};
            xcb_xfixes_set_region(m_connection, m_region, 1, &part);
            xcb_present_pixmap(m_connection, m_target.window, m_pixmap, serial++, 0, m_region,
                               std::int16_t(m_target.origin.x()), std::int16_t(m_target.origin.y() - at), 0, 0, 0,
                               XCB_PRESENT_OPTION_NONE, msc, 0, 0, 0, nullptr);
        };
        // Microseconds a refresh, from the notices (a 60 Hz guess until two have come).
        const auto frameUs = [&] {
            return m_msc > m_firstMsc ? double(m_ust - m_firstUst) / double(m_msc - m_firstMsc) : 1e6 / 60;
        };
        // The refresh on screen now, by the notices' clock.
        const auto currentMsc = [&] {
            const double frame = frameUs();
            const std::int64_t nowUs = sysinfo::monotonicNs() / 1000;
            return m_msc + std::uint64_t(std::max<double>(0, double(nowUs - std::int64_t(m_ust)) / frame));
        };
        while (!m_stop) {
            if (!readNotices())
                return;
            if (!m_msc) {
                sysinfo::sleepUntilNs(sysinfo::monotonicNs() + 2000000, m_stop);
                continue;
            }
            const double frame = frameUs();
            const std::uint64_t current = currentMsc();
            // The banner's clock may be a test's own; the display's counts on the monotonic one.
            const std::int64_t clockOffset = m_clock() - sysinfo::monotonicMs();
            for (std::uint64_t msc = std::max(queued, current) + 1; msc <= current + kAhead; ++msc) {
                queued = msc;
                const auto shownAt = std::int64_t((double(m_ust) + double(msc - m_msc) * frame) / 1000);
                const int at = m_motion.position(shownAt + clockOffset, round);
                if (at == last)
                    continue;
                last = at;
                present(at, msc);
                m_queuedUntilNs = std::int64_t((double(m_ust) + double(msc - m_msc) * frame) * 1000);
            }
            xcb_flush(m_connection);
            // Awake again two refreshes before the queue runs out.
            const double wakeUs = double(m_ust) + (double(queued - m_msc) - 2) * frame;
            sysinfo::sleepUntilNs(std::int64_t(wakeUs * 1000), m_stop);
        }
        // Stopped: the frames still queued would carry the lines on past where they stopped, and
        // a busy display may show the last of them after the toolkit's repaint. A frame for the
        // same refresh takes the place of the one queued, so each queued refresh gets where the
        // lines stand now.
        if (queued && m_endAt >= 0) {
            const int at = m_endAt;
            for (std::uint64_t msc = currentMsc() + 1; msc <= queued; ++msc)
                present(at, msc);
            xcb_flush(m_connection);
        }
    }

    void run()
    {
        // Named for whoever looks at the program's threads.
        pthread_setname_np(pthread_self(), "banner");
        // The set-up asks the display and waits for its answers: here, not on the window's thread.
        if (preparePresent())
            runPresenting();
        else
            shareRound();
        std::int64_t next = sysinfo::monotonicNs();
        int shown = -1;
        while (!m_stop) {
            const int at = m_motion.position(m_clock(), m_round.height());
            // While the window's exposed picture waits for the toolkit's repaint, that repaint
            // draws the banner.
            if (at != shown && m_usable.load()) {
                draw(at);
                shown = at;
            }
            next = std::max(next + m_interval, sysinfo::monotonicNs());
            sysinfo::sleepUntilNs(next, m_stop);
        }
    }

    // The round from AT down, then from its top again: two slices at most.
    void draw(int at)
    {
        const Target& t = m_target;
        const std::size_t lineBytes = std::size_t(m_round.bytesPerLine());
        int row = at;
        for (int y = 0; y < t.height;) {
            const int rows = std::min(t.height - y, m_round.height() - row);
            const auto x = std::int16_t(t.origin.x());
            const auto top = std::int16_t(t.origin.y() + y);
            if (m_segment)
                xcb_shm_put_image(m_connection, t.window, m_context, std::uint16_t(t.width),
                                  std::uint16_t(m_round.height()), 0, std::uint16_t(row), std::uint16_t(t.width),
                                  std::uint16_t(rows), x, top, t.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
            else
                xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, t.window, m_context, std::uint16_t(t.width),
                              std::uint16_t(rows), x, top, 0, t.depth, std::uint32_t(lineBytes * std::size_t(rows)),
                              m_round.constScanLine(row));
            y += rows;
            row = 0;
        }
        xcb_flush(m_connection);
    }

    const Target m_target;
    const QImage m_round;
    const Motion m_motion;
    const Clock m_clock;
    const std::int64_t m_interval;  // nanoseconds
    const std::atomic<bool>& m_usable;
    xcb_connection_t* m_connection = nullptr;
    xcb_gcontext_t m_context = 0;
    xcb_shm_seg_t m_segment = 0;
    void* m_shared = nullptr;
    // The Present path: the pixmap of the round, the part each frame shows, and the latest and
    // first refresh (count and microsecond time) the display has told of.
    xcb_pixmap_t m_pixmap = 0;
    xcb_xfixes_region_t m_region = 0;
    std::uint64_t m_msc = 0;
    std::uint64_t m_ust = 0;
    std::uint64_t m_firstMsc = 0;
    std::uint64_t m_firstUst = 0;
    std::atomic<std::int64_t> m_queuedUntilNs = 0;
    std::atomic<std::uint32_t> m_stop = 0;
    std::atomic<int> m_endAt = -1;  // where the lines are to stay once stopped; -1: not known
    std::thread m_thread;
};

void Banner::DrawerDeleter::operator()(Drawer* drawer) const { delete drawer; }

bool Banner::startDrawer()
{
    xcb_connection_t* c = xConnection();
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    const int round = roundHeight();
    if (!c || !handle || devicePixelRatioF() != 1.0 || round < height() || width() <= 0 || height() <= 0
        || m_round.isNull() || m_round.width() != width())
        return false;
    if (m_watched != handle) {
        // Exposing the window shows what the toolkit holds of it, which the steps drawn
        // here never updated: each exposure has the banner painted the usual way first.
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = handle;
        m_watched->installEventFilter(this);
        m_directUsable = false;
        m_windowId = std::uint32_t(top->winId());
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, m_windowId), nullptr);
        m_depth = geometry && takesPixelsAsTheyAre(c, geometry->depth) ? geometry->depth : 0;
        std::free(geometry);
    }
    const std::size_t lineBytes = std::size_t(m_round.bytesPerLine());
    if (!m_directUsable || !m_depth || lineBytes != std::size_t(width()) * 4
        || lineBytes * std::size_t(height()) + 32 > std::size_t(xcb_get_maximum_request_length(c)) * 4)
        return false;
    const Drawer::Target target{m_windowId, m_depth, mapTo(top, QPoint(0, 0)), width(), height()};
    m_drawer.reset(new Drawer(target, m_round, m_motion, m_clock, tickIntervalNs(), m_directUsable));
    if (!m_drawer->started()) {
        // No connection of its own to the display: the toolkit's repaint goes on, and no step
        // tries to connect again while the banner stays in this window.
        m_drawer.reset();
        m_depth = 0;
    }
    return m_drawer != nullptr;
}

void Banner::stopDrawer()
{
    if (!m_drawer)
        return;
    const std::int64_t queuedUntil = m_drawer->queuedUntilNs();
    m_drawer->stopAt(position());
    m_drawer.reset();
    // The display shows the frames it holds after the thread has gone, and they may show what
    // no longer holds (the lines, where they stand, their motion): once they have shown, the
    // banner is painted again the usual way.
    const std::int64_t left = std::max<std::int64_t>(queuedUntil - sysinfo::monotonicNs(), 0);
    if (queuedUntil > 0 && isVisible()) {
        m_lateRepaintDue = true;
        m_afterQueuedFrames.start(int(left / 1000000) + 1);
    }
}

}  // namespace brikx
