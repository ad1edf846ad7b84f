// Purger.exe: started by the uninstaller as it ends, with the path of the uninstaller's own
// file. Deletes that file once the uninstaller has ended, then the emptied install directory.
// It needs no display: it shows nothing, in any case, and has no window to put in a taskbar.
#include "platform/lastguard.h"
#include "platform/prefix.h"
#include "purger/purge.h"

int main(int argc, char** argv)
{
    // Nobody is there to read a message, but the session's log is: what escapes is said there.
    return brikx::runMain("Purger", [&] {
        brikx::prefix::ensure();
        // Only the first argument counts; the rest are ignored.
        if (argc > 1)
            brikx::purger::purge(argv[1]);
        return 0;
    });
}
