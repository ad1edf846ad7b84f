#include "platform/registry.h"
namespace brikx {
struct Registry::Impl {};
Registry::Registry() {}
Registry::~Registry() {}
void Registry::setRootKey(RootKey) {}
bool Registry::openKey(const std::string&, bool) { return false; }
bool Registry::valueExists(const std::string&) { return false; }
void Registry::writeString(const std::string&, const std::string&) {}
}
