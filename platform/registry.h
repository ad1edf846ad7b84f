// The registry accessor, shaped like the toolkit's registry class: pick a root, open a key
// (optionally creating it), read and write values, close, delete keys with their subkeys.
// Key paths and value names are case-insensitive (for the whole of Unicode, as Windows folds
// letter case) and case-preserving; "\" separates keys.
// Each root is one SQLite database in the prefix, shared safely by several processes.
#pragma once

#include <cstdint>
#include <functional>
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

// One key as Registry::walkTree meets it: its path below the root in stored spelling (empty
// for the root) and its values, sorted by name.
struct RegKeyContents {
    std::string path;
    std::vector<std::pair<std::string, RegValue>> values;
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
    // Why KEY could not be made, in words: a name part holding a control character or more
    // than 255 characters, or more than 512 levels, which Windows refuses too; empty when it
    // could be. openKey() makes no such key.
    static std::string keyNameProblem(const std::string& key);
    // Why the last write or key creation of this accessor was refused ("the hive ... is
    // read-only", "another program held the registry's lock for 10 s"...), for tools that
    // name the cause; the programs show the classic texts. Empty when nothing was refused.
    std::string lastWriteRefusal() const;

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
    // The size in bytes of NAME's data, found without reading the data; nullopt when it (or the
    // open key) is missing.
    std::optional<std::size_t> valueSize(const std::string& name);
    // The value's stored type; RegDataType::None when it is missing.
    RegDataType dataType(const std::string& name);
    bool deleteValue(const std::string& name);

    // Relative to the open key when one is open, else to the root.
    bool keyExists(const std::string& key);
    // Deletes KEY with all its subkeys and values. False when it does not exist or the hive
    // refuses writes.
    bool deleteKey(const std::string& key);

    // Calls VISIT for KEY (relative to the root) and then every key below it, each key before
    // its subkeys and subkeys in name order, all from one snapshot of the hive. The work grows
    // with what is visited, not with the square of the depth. False when KEY does not exist.
    // Throws ERegistryException for a hive that is not a registry database.
    bool walkTree(const std::string& key, const std::function<void(const RegKeyContents&)>& visit);

    // Names of the open key's values and direct subkeys, in stored spelling, sorted.
    std::vector<std::string> valueNames();
    std::vector<std::string> keyNames();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The path of the key NAME below the key at BASE, "BASE\NAME"; NAME alone below the root
// (BASE empty).
std::string joinKeyPath(const std::string& base, const std::string& name);

}  // namespace brikx
