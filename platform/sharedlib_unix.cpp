/*
 * Wraps dlopen and dlsym.
 */
#include "platform/sharedlib.h"

#include <dlfcn.h>

namespace brikx::sharedlib {

void* open(const char* name, std::string& error)
{
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror may return null, so the library's name then stands in as the reason.
        const char* reason = dlerror();
        error = reason ? reason : name;
    }
    return library;
}

void* symbol(void* library, const char* symbol)
{
    return dlsym(library, symbol);
}

}  // namespace brikx::sharedlib
