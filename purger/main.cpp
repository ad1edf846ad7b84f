// Purger.exe: started by the uninstaller as it ends, with the path of the uninstaller's own
// file. Deletes that file once the uninstaller has ended, then the emptied install directory.
// It needs no display: it shows nothing, in any case, and has no window to put in a taskbar.
#include "platform/prefix.h"
#include "purger/purge.h"

#include <exception>

int main(int argc, char** argv)
{
    try {
        brikx::prefix::ensure();
        // Only the first argument counts; the rest are ignored.
        if (argc > 1)
            brikx::purger::purge(argv[1]);
    } catch (const std::exception&) {
        // Nobody is there to read a message: the purger ends quietly.
    }
    return 0;
}
