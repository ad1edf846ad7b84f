#include "purger/purge.h"

#include "platform/files.h"
#include "platform/sysinfo.h"
#include "platform/winpath.h"

#include <cstdint>

namespace brikx::purger {

bool purge(const std::string& file, int limitMs)
{
    const std::int64_t start = sysinfo::monotonicMs();
    bool gone = false;
    for (;;) {
        // Deleting fails while the uninstaller still runs; a file already gone needs no wait.
        gone = tryDeleteFile(file) || !fileExists(file);
        if (gone || sysinfo::monotonicMs() - start > limitMs)
            break;
        sysinfo::sleepMs(kPauseMs);
    }
    tryRemoveDir(winpath::directoryPart(file));
    return gone;
}

}  // namespace brikx::purger
