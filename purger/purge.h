// The deferred deletion: a program's file that can only go once the program has ended, then
// the folder that held it.
#pragma once

#include <string>

namespace brikx::purger {

// How long the purger waits for the file to become deletable.
inline constexpr int kLimitMs = 8640;
// The pause between two attempts: short, so the file goes soon after its program has ended.
inline constexpr int kPauseMs = 20;

// Tries to delete FILE until it is gone or LIMITMS have passed on a clock that never jumps,
// pausing between attempts; at least one attempt is made. Then removes the folder part of FILE
// (up to its last backslash or colon) when it is empty; a folder that cannot be removed stays.
// Returns whether FILE is gone. Never throws, never shows anything.
bool purge(const std::string& file, int limitMs = kLimitMs);

}  // namespace brikx::purger
