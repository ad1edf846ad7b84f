// The host half of process.h: spawning and waiting with POSIX calls.
#pragma once

#include <string>
#include <vector>

namespace brikx::host {

// Environment variable through which a show command reaches a started program.
inline constexpr const char* kShowEnv = "BRIKX_SHOW";

// Spawns PROGRAM with ARGV (argv[0] first) in a session of its own, with kShowEnv set to
// SHOW. Returns 0 or a Windows system error code; with WAIT returns when the child has ended.
int spawnProgram(const std::string& program, const std::vector<std::string>& argv, int show, bool wait);

}  // namespace brikx::host
