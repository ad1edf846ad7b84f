// Small facts of the emulated machine: its folders and its clocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace brikx::sysinfo {

// "C:\Windows": where system-wide helpers are copied.
std::string windowsDirectory();
// The temporary-files folder in drive form, with a trailing backslash; made when missing.
std::string tempDirectory();
// The program's own file, and its folder with a trailing backslash, in drive form.
std::string programFile();
std::string programDirectory();

// Local date and time as a number of days since 30 December 1899, fractions for the time of day.
double nowDays();
// A clock that never goes back, in milliseconds, for measuring waits.
std::int64_t monotonicMs();
// The same clock in nanoseconds.
std::int64_t monotonicNs();
// Lets the calling thread sleep for MS milliseconds without using the processor.
void sleepMs(int ms);
// Lets the calling thread sleep until monotonicNs() reaches DEADLINENS, or until another
// thread has made WAKE non-zero and called wakeSleeper(WAKE). A single system call a sleep:
// for threads that wake many times a second.
void sleepUntilNs(std::int64_t deadlineNs, const std::atomic<std::uint32_t>& wake);
void wakeSleeper(std::atomic<std::uint32_t>& wake);
// Makes the calling thread yield the processor to the program's other threads (and other
// programs) whenever they want it: for work that may take its time in the background.
void runInBackground();
// Whether the machine has somewhere to send sound: the session's sound server (PulseAudio or
// PipeWire) or a sound card with an output.
bool hasSoundOutput();

}  // namespace brikx::sysinfo
