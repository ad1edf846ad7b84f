// Shared libraries opened while the program runs, for code that should not make the program
// wait for them at its start.
#pragma once

#include <string>

namespace brikx::sharedlib {

// Opens the library NAME as the system's loader finds it ("libz.so.1"), with every symbol
// bound at once, and keeps it open for the program's life. Returns null, with the loader's
// reason in ERROR, when it cannot be opened.
void* open(const char* name, std::string& error);
// The address of SYMBOL in an opened LIBRARY, or null.
void* symbol(void* library, const char* symbol);

}  // namespace brikx::sharedlib
