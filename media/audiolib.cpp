// The table is filled here under the functions' own names.
#define BRIKX_AUDIOLIB_DIRECT
#include "media/audiolib.h"

#include "platform/sharedlib.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace brikx::audiolib {

namespace {

// The libraries' names as their packages install them for programs (the ABI they were
// built against). SDL_mixer brings SDL and FluidSynth with it; they are opened by name too
// so that every function is looked for where it is defined.
constexpr const char* kLibraries[] = {"libSDL2-2.0.so.0", "libSDL2_mixer-2.0.so.0", "libfluidsynth.so.3"};

struct Loader {
    std::once_flag started;
    std::thread thread;
    std::mutex joining;
    bool found = false;
    std::atomic<bool> ended = false;
    void (*then)() = nullptr;
    std::string missing;
    Functions table;

    ~Loader()
    {
        // A program may end before anything asked for the libraries.
        if (thread.joinable())
            thread.join();
    }

    // Runs on the loading thread; the results are read only after it has been joined.
    void load()
    {
        struct End {
            std::atomic<bool>& ended;
            ~End() { ended = true; }
        } end{ended};
        void* handles[std::size(kLibraries)] = {};
        for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
            handles[i] = sharedlib::open(kLibraries[i], missing);
            if (!handles[i])
                return;
        }
        const auto find = [&](const char* name) -> void* {
            for (void* library : handles)
                if (void* address = sharedlib::symbol(library, name))
                    return address;
            if (missing.empty())
                missing = std::string("The function ") + name + " is missing from the sound libraries";
            return nullptr;
        };
#define BRIKX_AUDIO_FIND(name) table.name = reinterpret_cast<decltype(table.name)>(find(#name));
        BRIKX_AUDIO_FUNCTIONS(BRIKX_AUDIO_FIND)
#undef BRIKX_AUDIO_FIND
        found = missing.empty();
        if (found && then)
            then();
    }

    void wait()
    {
        preload();
        std::lock_guard lock(joining);
        if (thread.joinable())
            thread.join();
    }
};

Loader& loader()
{
    static Loader l;
    return l;
}

}  // namespace

void preload(void (*then)())
{
    Loader& l = loader();
    std::call_once(l.started, [&l, then] {
        l.then = then;
        l.thread = std::thread([&l] { l.load(); });
    });
}

bool loaded() { return loader().ended; }

bool available()
{
    Loader& l = loader();
    l.wait();
    return l.found;
}

std::string error()
{
    Loader& l = loader();
    l.wait();
    return l.missing;
}

const Functions& functions()
{
    return loader().table;
}

}  // namespace brikx::audiolib
