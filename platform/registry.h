// The registry accessor, shaped like the toolkit's registry class: pick a root, open a key
// (optionally creating it), read and write values, close, delete keys with their subkeys.
// Key paths and value names are case-insensitive and case-preserving; "\" separates keys.
// Each root is one SQLite database in the prefix, shared safely by several processes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brikx {

enum class RootKey { LocalMachine, CurrentUser };

// The stored types of a value, numbered as the Windows registry numbers them.
enum class RegDataType : int { None = 0, String = 1, ExpandString = 2, Binary = 3, DWord = 4 };

// A value as stored: its type and its bytes (a DWord is 4 bytes, little-endian).
struct RegValue {
    RegDataType type = RegDataType::None;
    std::vector<unsigned char> data;
};

class Registry {
public:
    Registry();  // root: current user, no key open
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Closes any open key and selects the root the next OpenKey works in.
    void setRootKey(RootKey root);
    RootKey rootKey() const;

    // Opens KEY (relative to the root; a leading "\" is ignored), creating it with its parent
    // keys when canCreate is true. Returns false when the key does not exist and may not be
    // created, or cannot be created in a read-only hive. Throws ERegistryException naming the
    // hive file when the hive exists but is not a registry database.
    bool openKey(const std::string& key, bool canCreate);
    // Like openKey(key, false), but the key is known to be only read.
    bool openKeyReadOnly(const std::string& key);
    void closeKey();
    bool hasCurrentKey() const;
    std::string currentPath() const;  // stored spelling of the open key, empty when none

    // Text of a string value up to its first zero byte; empty when the value (or the open key)
    // is missing. Throws ERegistryException "Invalid data type for '%s'" for a value of another type.
    std::string readString(const std::string& name);
    // Stores NAME as a string value (its characters, no terminating zero). Throws
    // ERegistryException "Failed to set data for '%s'" when no key is open or the hive refuses writes.
    void writeString(const std::string& name, const std::string& value);

    // A 32-bit value: reading a missing value or one of another type throws
    // "Invalid data type for '%s'".
    std::uint32_t readInteger(const std::string& name);
    void writeInteger(const std::string& name, std::uint32_t value);
    std::vector<unsigned char> readBinary(const std::string& name);
    void writeBinary(const std::string& name, const std::vector<unsigned char>& data);

    // Any value as stored; nullopt when it (or the open key) is missing.
    std::optional<RegValue> readValue(const std::string& name);
    // Stores any value; failures as writeString.
    void writeValue(const std::string& name, const RegValue& value);

    bool valueExists(const std::string& name);
    // The value's stored type; RegDataType::None when it is missing.
    RegDataType dataType(const std::string& name);
    bool deleteValue(const std::string& name);

    // Relative to the open key when one is open, else to the root.
    bool keyExists(const std::string& key);
    // Deletes KEY with all its subkeys and values. False when it does not exist or the hive
    // refuses writes.
    bool deleteKey(const std::string& key);

    // Names of the open key's values and direct subkeys, in stored spelling, sorted.
    std::vector<std::string> valueNames();
    std::vector<std::string> keyNames();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace brikx
