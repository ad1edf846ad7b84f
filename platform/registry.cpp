#include "platform/registry.h"

#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/sqlitedb.h"
#include "platform/unicodecase.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <limits>
#include <system_error>
#include <type_traits>

namespace fs = std::filesystem;

namespace brikx {

namespace {

using namespace sqlite;

// A hive's layout. Keys form a tree through their parent's id; the root itself has no row and
// the id 0. Names are found through brikx_fold(), the letter case Windows folds for the whole
// of Unicode; NOCASE (ASCII only) keeps the columns' old uniqueness, so hives stay as they were.
// Key ids are never reused, so a handle on a deleted key can never come to point at a newer one.
// Values live in a rowid table found through a small index of their names: a seek compares
// index cells only, and a value's overflow pages are read only when that value itself is read.
// (Format 1 kept each whole value in the index cell, and a seek that passed a large one loaded
// all of it; its statements read both layouts, and a writer moves it to this one.)
constexpr int kSchemaVersion = 2;
constexpr const char* kKeysTable =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE(parent, name));";
constexpr const char* kValsTable =
    "CREATE TABLE vals("
    "  id INTEGER PRIMARY KEY,"
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL);"  // last, so the other columns stay on the row's first page
    "CREATE UNIQUE INDEX vals_name ON vals(key, name);";

constexpr std::int64_t kRootId = 0;

// A write that the hive refuses, and why, in words for the tools' messages.
struct WriteRefused {
    std::string reason;
};

// What Windows allows a key name: 255 characters a part, 512 levels.
constexpr std::size_t kMaxKeyPart = 255;
constexpr std::size_t kMaxKeyDepth = 512;

void foldFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string folded = unicodecase::fold(text ? std::string_view(text, std::size_t(sqlite3_value_bytes(argv[0]))) : "");
    sqlite3_result_text(context, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

// A name shown in a message, its control characters written as \xNN.
std::string shown(const std::string& name)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// UTF-16 units, as Windows counts a name's characters: one a character, two beyond the
// Basic Multilingual Plane (a four-byte sequence in UTF-8).
std::size_t utf16Length(const std::string& utf8)
{
    std::size_t units = 0;
    for (unsigned char c : utf8)
        units += (c & 0xC0) == 0x80 ? 0 : (c & 0xF8) == 0xF0 ? 2 : 1;
    return units;
}

struct Hive {
    fs::path file;
    sqlite3* db = nullptr;
    bool readOnly = false;
    bool hasSchema = false;
    std::int64_t version = 0;  // of the layout, as last seen

    Hive() = default;
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;
    ~Hive() { sqlite3_close_v2(db); }
};

ERegistryException hiveError(const fs::path& file, const std::string& what)
{
    return ERegistryException("The registry hive '" + file.string() + "' " + what);
}

ERegistryException hiveError(const fs::path& file, const SqlError& e)
{
    if (e.code == SQLITE_NOTADB)
        return hiveError(file, "is not a registry database");
    if (e.code == SQLITE_CORRUPT)
        return hiveError(file, "is damaged");
    return hiveError(file, "cannot be used: " + e.text);
}

ERegistryException failedToSet(const std::string& name)
{
    return ERegistryException("Failed to set data for '" + name + "'");
}

ERegistryException invalidType(const std::string& name)
{
    return ERegistryException("Invalid data type for '" + name + "'");
}

// Key path components; a leading "\" and empty components are ignored.
std::vector<std::string> splitKey(const std::string& key)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string::npos)
            end = key.size();
        if (end > start)
            parts.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A file name as a URI path: everything but the unreserved characters and "/" escaped.
std::string uriPath(const std::string& file)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string uri;
    for (unsigned char c : file) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

bool keyAlive(sqlite3* db, std::int64_t id)
{
    if (id == kRootId)
        return true;
    Statement s(db, "SELECT 1 FROM keys WHERE id = ?");
    return s.bind(1, id).step();
}

std::optional<std::pair<std::int64_t, std::string>> findChild(sqlite3* db, std::int64_t parent, const std::string& name)
{
    Statement s(db, "SELECT id, name FROM keys WHERE parent = ? AND brikx_fold(name) = ? ORDER BY name LIMIT 1");
    if (!s.bind(1, parent).bind(2, unicodecase::fold(name)).step())
        return std::nullopt;
    return std::make_pair(s.integer(0), s.text(1));
}

// Why SQLite refused a write, for the tools' messages.
std::string refusalOf(const SqlError& e)
{
    if (e.code == SQLITE_BUSY || e.code == SQLITE_LOCKED)
        return "another program held the registry's lock for " + std::to_string(kBusyTimeoutMs / 1000) + " s";
    if (e.code == SQLITE_READONLY)
        return "the hive is read-only";
    return "the hive refused the write: " + e.text;
}

}  // namespace

struct Registry::Impl {
    RootKey root = RootKey::CurrentUser;
    std::array<std::unique_ptr<Hive>, 2> hives;
    bool open = false;
    std::int64_t keyId = kRootId;
    std::string path;

    struct Found {
        std::int64_t id;
        std::string path;
    };

    // The current root's hive, connected on first use. For reading, nullptr while the hive file
    // does not exist; for writing, the file is made then, and WriteRefused thrown when it is
    // read-only or cannot be made.
    Hive* hive(bool forWrite);
    fs::path hiveFile() const;
    Hive* connect(bool forWrite);
    void checkSchema(Hive& h);
    void createSchema(Hive& h);
    void upgradeSchema(Hive& h);

    std::optional<Found> lookup(std::int64_t start, const std::string& startPath, const std::string& key);
    std::optional<Found> create(const std::string& key);
    // Why the last write was refused; empty after a write that succeeded.
    std::string refusal;
    // The open key's value NAME; its data only when it holds at most MAXBYTES, else it stays
    // unread and reads as none.
    std::optional<RegValue> read(const std::string& name, std::int64_t maxBytes = std::numeric_limits<std::int64_t>::max());
    void write(const std::string& name, const RegValue& value);

    // Runs WRITE, which returns its result. A refused write gives nothing and keeps the reason
    // in `refusal`; a damaged hive throws, since readers would meet it too.
    template <typename Write>
    std::optional<std::invoke_result_t<Write>> refusable(Write write)
    {
        try {
            return write();
        } catch (const WriteRefused& e) {
            refusal = e.reason;
        } catch (const SqlError& e) {
            if (e.damaged())
                throw hiveError(hiveFile(), e);
            refusal = refusalOf(e);
        }
        return std::nullopt;
    }
};

Hive* Registry::Impl::hive(bool forWrite)
{
    try {
        Hive* h = connect(forWrite);
        if (h && !h->hasSchema)
            checkSchema(*h);  // an empty hive may have been filled by another program since
        if (h && forWrite) {
            if (h->readOnly)
                throw WriteRefused{"the hive '" + h->file.string() + "' is read-only"};
            if (!h->hasSchema)
                createSchema(*h);
            else if (h->version < kSchemaVersion)
                upgradeSchema(*h);
        }
        return h;
    } catch (const SqlError& e) {
        // A refused write only matters to writers; a damaged hive matters to everyone.
        if (forWrite && !e.damaged())
            throw;
        throw hiveError(hiveFile(), e);
    }
}

fs::path Registry::Impl::hiveFile() const
{
    if (const auto& h = hives[int(root)])
        return h->file;
    return root == RootKey::LocalMachine ? prefix::localMachineHive() : prefix::currentUserHive();
}

Hive* Registry::Impl::connect(bool forWrite)
{
    auto& slot = hives[int(root)];
    if (slot)
        return slot.get();

    auto h = std::make_unique<Hive>();
    h->file = hiveFile();
    struct stat st {};
    int flags = SQLITE_OPEN_READWRITE;
    if (::stat(h->file.c_str(), &st) != 0) {
        if (!forWrite)
            return nullptr;
        std::error_code ec;
        fs::create_directories(h->file.parent_path(), ec);
        if (ec)
            throw WriteRefused{"the hive's folder cannot be made: " + ec.message()};
        flags |= SQLITE_OPEN_CREATE;
    } else {
        if (!S_ISREG(st.st_mode))
            throw hiveError(h->file, "is not a registry database");
        // Root may write any file; a hive without its owner's write bit is still read-only
        // to us, the way it is to its owner. A writer also needs the folder, for the log files
        // that WAL keeps beside the hive.
        h->readOnly = !(st.st_mode & S_IWUSR) || ::access(h->file.c_str(), W_OK) != 0 ||
                      ::access(h->file.parent_path().c_str(), W_OK) != 0;
        if (h->readOnly)
            flags = SQLITE_OPEN_READONLY;
    }

    std::string name = h->file.string();
    // Reading a WAL hive takes an index file beside it. In a folder nobody but root may write,
    // none can be made, but then no other program can be writing either: the hive is read as
    // it lies. A log left there by a writer that died still needs a folder we may write.
    if (h->readOnly && ::access(h->file.parent_path().c_str(), W_OK) != 0 &&
        !fs::exists(name + "-wal") && !fs::exists(name + "-shm")) {
        name = "file:" + uriPath(name) + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    int rc = sqlite3_open_v2(name.c_str(), &h->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (forWrite && !(rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT))
            throw WriteRefused{std::string("the hive cannot be opened: ") + sqlite3_errstr(rc)};
        throw hiveError(h->file, SqlError{rc & 0xff, h->db ? sqlite3_errmsg(h->db) : sqlite3_errstr(rc)});
    }
    sqlite3_busy_timeout(h->db, kBusyTimeoutMs);
    sqlite3_create_function_v2(h->db, "brikx_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction,
                               nullptr, nullptr, nullptr);
    checkSchema(*h);
    if (!h->readOnly)
        exec(h->db, "PRAGMA synchronous = NORMAL");  // safe against crashes in WAL mode
    slot = std::move(h);
    return slot.get();
}

// Reads the hive's header: throws for a file that is not ours, notes whether our tables exist.
// Never writes.
void Registry::Impl::checkSchema(Hive& h)
{
    // One statement reads one snapshot: another program may be making the hive meanwhile.
    Statement s(h.db,
                "SELECT (SELECT user_version FROM pragma_user_version),"
                "  (SELECT count(*) FROM sqlite_master),"
                "  (SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('keys', 'vals'))");
    s.step();
    const std::int64_t version = s.integer(0);
    if (version > kSchemaVersion)
        throw hiveError(h.file, "was written by a newer version of Brikx (format " + std::to_string(version) + ")");
    // An empty database becomes a hive at the first write; anyone else's database stays theirs.
    const bool ours = version > 0 ? s.integer(2) == 2 : s.integer(1) == 0;
    if (!ours)
        throw hiveError(h.file, "is not a registry database");
    h.hasSchema = version > 0;
    h.version = version;
}

void Registry::Impl::createSchema(Hive& h)
{
    // WAL lets readers go on while one program writes; the mode stays with the file.
    exec(h.db, "PRAGMA journal_mode = WAL");
    Transaction t(h.db);
    // Another program may have made the hive since we looked.
    if (queryInteger(h.db, "PRAGMA user_version") == 0) {
        exec(h.db, kKeysTable);
        exec(h.db, kValsTable);
        exec(h.db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    }
    t.commit();
    checkSchema(h);
}

// Moves a format-1 hive's values into their own table, all of them or none. The game, the
// installer and the uninstaller may open the hive at once: the first to write moves it, the
// others find it moved. Readers go on reading either layout meanwhile.
void Registry::Impl::upgradeSchema(Hive& h)
{
    Transaction t(h.db);
    if (queryInteger(h.db, "PRAGMA user_version") == 1) {
        exec(h.db, "ALTER TABLE vals RENAME TO vals_v1");
        exec(h.db, kValsTable);
        exec(h.db,
             "INSERT INTO vals(key, name, type, data) SELECT key, name, type, data FROM vals_v1 ORDER BY key, name;"
             "DROP TABLE vals_v1;");
        exec(h.db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    }
    t.commit();
    checkSchema(h);
}

std::optional<Registry::Impl::Found> Registry::Impl::lookup(std::int64_t start, const std::string& startPath, const std::string& key)
{
    Hive* h = hive(false);
    Found found{start, startPath};
    if (!h || (!h->hasSchema && start != kRootId))
        return std::nullopt;
    try {
        for (const std::string& part : splitKey(key)) {
            if (!h->hasSchema)
                return std::nullopt;
            auto child = findChild(h->db, found.id, part);
            if (!child)
                return std::nullopt;
            found = {child->first, joinKeyPath(found.path, child->second)};
        }
    } catch (const SqlError& e) {
        throw hiveError(h->file, e);
    }
    return found;
}

std::optional<Registry::Impl::Found> Registry::Impl::create(const std::string& key)
{
    refusal = keyNameProblem(key);
    if (!refusal.empty())
        return std::nullopt;
    return refusable([&] {
        Hive* h = hive(true);
        Transaction t(h->db);
        Found found{kRootId, std::string()};
        for (const std::string& part : splitKey(key)) {
            if (auto child = findChild(h->db, found.id, part)) {
                found = {child->first, joinKeyPath(found.path, child->second)};
                continue;
            }
            Statement s(h->db, "INSERT INTO keys(parent, name) VALUES(?, ?)");
            s.bind(1, found.id).bind(2, part).step();
            found = {sqlite3_last_insert_rowid(h->db), joinKeyPath(found.path, part)};
        }
        t.commit();
        return found;
    });
}

std::optional<RegValue> Registry::Impl::read(const std::string& name, std::int64_t maxBytes)
{
    if (!open)
        return std::nullopt;
    Hive* h = hive(false);
    if (!h || !h->hasSchema)
        return std::nullopt;
    try {
        Statement s(h->db,
                    "SELECT type, CASE WHEN length(data) <= ? THEN data END FROM vals "
                    "WHERE key = ? AND brikx_fold(name) = ? ORDER BY name LIMIT 1");
        if (!s.bind(1, maxBytes).bind(2, keyId).bind(3, unicodecase::fold(name)).step())
            return std::nullopt;
        return RegValue{RegDataType(s.integer(0)), s.blob(1)};
    } catch (const SqlError& e) {
        throw hiveError(h->file, e);
    }
}

void Registry::Impl::write(const std::string& name, const RegValue& value)
{
    const bool known = value.type == RegDataType::String || value.type == RegDataType::ExpandString ||
                       value.type == RegDataType::Binary || (value.type == RegDataType::DWord && value.data.size() == 4);
    refusal = !open ? "no key is open" : !known ? "the data does not fit its type" : "";
    if (!refusal.empty())
        throw failedToSet(name);
    const bool written = refusable([&] {
        Hive* h = hive(true);
        Transaction t(h->db);
        // Another program may have deleted the key since it was opened.
        if (!keyAlive(h->db, keyId))
            throw WriteRefused{"the key was deleted meanwhile"};
        // A name that exists in another letter case keeps its first spelling.
        std::string stored = name;
        Statement existing(h->db, "SELECT name FROM vals WHERE key = ? AND brikx_fold(name) = ? ORDER BY name LIMIT 1");
        if (existing.bind(1, keyId).bind(2, unicodecase::fold(name)).step())
            stored = existing.text(0);
        Statement s(h->db,
                    "INSERT INTO vals(key, name, type, data) VALUES(?, ?, ?, ?) "
                    "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
        s.bind(1, keyId).bind(2, stored).bind(3, std::int64_t(value.type)).bind(4, value.data).step();
        t.commit();
        return true;
    }).has_value();
    if (!written)
        throw failedToSet(name);
}

Registry::Registry() : d(std::make_unique<Impl>()) {}
Registry::~Registry() = default;

void Registry::setRootKey(RootKey root)
{
    closeKey();
    d->root = root;
}

RootKey Registry::rootKey() const { return d->root; }

bool Registry::openKey(const std::string& key, bool canCreate)
{
    closeKey();
    std::optional<Impl::Found> found = d->lookup(kRootId, std::string(), key);
    if (!found && canCreate)
        found = d->create(key);
    if (!found)
        return false;
    d->open = true;
    d->keyId = found->id;
    d->path = found->path;
    return true;
}

bool Registry::openKeyReadOnly(const std::string& key) { return openKey(key, false); }

std::string Registry::keyNameProblem(const std::string& key)
{
    const std::vector<std::string> parts = splitKey(key);
    if (parts.size() > kMaxKeyDepth)
        return "a key path has at most " + std::to_string(kMaxKeyDepth) + " levels";
    for (const std::string& part : parts) {
        if (std::any_of(part.begin(), part.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
            return "the key name '" + shown(part) + "' holds a control character";
        if (utf16Length(part) > kMaxKeyPart)
            return "the key name '" + part.substr(0, 40) + "...' is longer than " + std::to_string(kMaxKeyPart) + " characters";
    }
    return {};
}

std::string Registry::lastWriteRefusal() const { return d->refusal; }

void Registry::closeKey()
{
    d->open = false;
    d->keyId = kRootId;
    d->path.clear();
}

bool Registry::hasCurrentKey() const { return d->open; }
std::string Registry::currentPath() const { return d->path; }

std::string Registry::readString(const std::string& name)
{
    std::optional<RegValue> v = d->read(name);
    if (!v)
        return std::string();
    if (v->type != RegDataType::String && v->type != RegDataType::ExpandString)
        throw invalidType(name);
    std::string text(v->data.begin(), v->data.end());
    return text.substr(0, text.find('\0'));
}

void Registry::writeString(const std::string& name, const std::string& value)
{
    d->write(name, RegValue{RegDataType::String, std::vector<unsigned char>(value.begin(), value.end())});
}

std::uint32_t Registry::readInteger(const std::string& name)
{
    std::optional<RegValue> v = d->read(name, 4);
    if (!v || v->type != RegDataType::DWord || v->data.size() != 4)
        throw invalidType(name);
    return std::uint32_t(v->data[0]) | std::uint32_t(v->data[1]) << 8 | std::uint32_t(v->data[2]) << 16 |
           std::uint32_t(v->data[3]) << 24;
}

void Registry::writeInteger(const std::string& name, std::uint32_t value)
{
    d->write(name, RegValue{RegDataType::DWord,
                            {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                             static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)}});
}

// A missing value reads as no bytes, as the toolkit's binary read does.
std::vector<unsigned char> Registry::readBinary(const std::string& name)
{
    std::optional<RegValue> v = d->read(name);
    if (!v)
        return {};
    if (v->type != RegDataType::Binary)
        throw invalidType(name);
    return v->data;
}

void Registry::writeBinary(const std::string& name, const std::vector<unsigned char>& data)
{
    d->write(name, RegValue{RegDataType::Binary, data});
}

std::optional<RegValue> Registry::readValue(const std::string& name) { return d->read(name); }

void Registry::writeValue(const std::string& name, const RegValue& value) { d->write(name, value); }

bool Registry::valueExists(const std::string& name) { return valueSize(name).has_value(); }

std::optional<std::size_t> Registry::valueSize(const std::string& name)
{
    if (!d->open)
        return std::nullopt;
    Hive* h = d->hive(false);
    if (!h || !h->hasSchema)
        return std::nullopt;
    try {
        // length() of a blob reads its size from the record, not its pages.
        Statement s(h->db, "SELECT length(data) FROM vals WHERE key = ? AND brikx_fold(name) = ? ORDER BY name LIMIT 1");
        if (!s.bind(1, d->keyId).bind(2, unicodecase::fold(name)).step())
            return std::nullopt;
        return std::size_t(s.integer(0));
    } catch (const SqlError& e) {
        throw hiveError(h->file, e);
    }
}

RegDataType Registry::dataType(const std::string& name)
{
    std::optional<RegValue> v = d->read(name, 0);
    return v ? v->type : RegDataType::None;
}

bool Registry::deleteValue(const std::string& name)
{
    d->refusal.clear();
    // Looking first keeps a missing hive from being made just to delete nothing; the size
    // tells without reading the value.
    if (!valueSize(name))
        return false;
    return d->refusable([&] {
               Hive* h = d->hive(true);
               Statement s(h->db, "DELETE FROM vals WHERE key = ? AND brikx_fold(name) = ?");
               s.bind(1, d->keyId).bind(2, unicodecase::fold(name)).step();
               return sqlite3_changes(h->db) > 0;
           }).value_or(false);
}

bool Registry::keyExists(const std::string& key)
{
    return d->lookup(d->open ? d->keyId : kRootId, d->path, key).has_value();
}

bool Registry::deleteKey(const std::string& key)
{
    d->refusal.clear();
    const std::int64_t start = d->open ? d->keyId : kRootId;
    // Neither the root nor the open key itself can be deleted through an empty path.
    if (splitKey(key).empty() || !d->lookup(start, d->path, key))
        return false;
    return d->refusable([&] {
        Hive* h = d->hive(true);
        Transaction t(h->db);
        // Look again under the write lock: another program may have deleted it meanwhile.
        std::int64_t id = start;
        for (const std::string& part : splitKey(key)) {
            auto child = findChild(h->db, id, part);
            if (!child)
                return false;
            id = child->first;
        }
        Statement values(h->db,
                         "WITH RECURSIVE sub(id) AS (SELECT ? UNION ALL SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id) "
                         "DELETE FROM vals WHERE key IN sub");
        values.bind(1, id).step();
        Statement keys(h->db,
                       "WITH RECURSIVE sub(id) AS (SELECT ? UNION ALL SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id) "
                       "DELETE FROM keys WHERE id IN sub");
        keys.bind(1, id).step();
        t.commit();
        return true;
    }).value_or(false);
}

namespace {

std::vector<std::string> names(Hive* h, const char* sql, std::int64_t id)
{
    std::vector<std::string> result;
    try {
        Statement s(h->db, sql);
        s.bind(1, id);
        while (s.step())
            result.push_back(s.text(0));
    } catch (const SqlError& e) {
        throw hiveError(h->file, e);
    }
    return result;
}

}  // namespace

bool Registry::walkTree(const std::string& key, const std::function<void(const RegKeyContents&)>& visit)
{
    const std::optional<Impl::Found> top = d->lookup(kRootId, std::string(), key);
    if (!top)
        return false;
    Hive* h = d->hive(false);
    if (!h || !h->hasSchema) {
        visit({top->path, {}});  // the root of a hive not yet made
        return true;
    }
    try {
        // One read transaction: what other programs change meanwhile stays out of the walk.
        exec(h->db, "BEGIN");
        std::vector<std::pair<std::int64_t, std::string>> pending = {{top->id, top->path}};
        while (!pending.empty()) {
            auto [id, path] = std::move(pending.back());
            pending.pop_back();
            RegKeyContents contents{std::move(path), {}};
            Statement values(h->db, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY name COLLATE NOCASE, name");
            for (values.bind(1, id); values.step();)
                contents.values.emplace_back(values.text(0), RegValue{RegDataType(values.integer(1)), values.blob(2)});
            visit(contents);
            Statement children(h->db, "SELECT id, name FROM keys WHERE parent = ? ORDER BY name COLLATE NOCASE DESC, name DESC");
            for (children.bind(1, id); children.step();)
                pending.emplace_back(children.integer(0), joinKeyPath(contents.path, children.text(1)));
        }
        exec(h->db, "COMMIT");
    } catch (const SqlError& e) {
        sqlite3_exec(h->db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw hiveError(h->file, e);
    } catch (...) {
        sqlite3_exec(h->db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return true;
}

std::vector<std::string> Registry::valueNames()
{
    Hive* h = d->open ? d->hive(false) : nullptr;
    if (!h || !h->hasSchema)
        return {};
    return names(h, "SELECT name FROM vals WHERE key = ? ORDER BY name COLLATE NOCASE, name", d->keyId);
}

std::vector<std::string> Registry::keyNames()
{
    Hive* h = d->open ? d->hive(false) : nullptr;
    if (!h || !h->hasSchema)
        return {};
    return names(h, "SELECT name FROM keys WHERE parent = ? ORDER BY name COLLATE NOCASE, name", d->keyId);
}

std::string joinKeyPath(const std::string& base, const std::string& name)
{
    return base.empty() ? name : base + "\\" + name;
}

}  // namespace brikx
