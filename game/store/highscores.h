// The high-score table: the ten best one-player games, kept in the subkey "Scores" of the
// settings key (so the uninstaller's deletion of that key takes them along). Each entry is a
// string value named by its rank, "1" to "10", holding score, level, lines, date and name
// separated by tabs, the name last. Plain code: the game window asks it and shows what it says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brikx::highscores {

inline constexpr std::size_t kTableSize = 10;
// Longer names are cut; tabs and other control characters become blanks.
inline constexpr std::size_t kNameCapacity = 20;

struct Entry {
    std::string name;
    std::int64_t score = 0;
    int level = 1;
    int lines = 0;
    std::string date;  // "YYYY-MM-DD"

    bool operator==(const Entry&) const = default;
};

// An entry as stored, and back. parse() gives false for anything this module would not have
// written: a wrong number of fields, numbers that are not plain decimals or out of range
// (score below 1, level outside 1 to 99, negative lines), a date not of the form YYYY-MM-DD.
std::string format(const Entry& entry);
bool parse(const std::string& text, Entry& entry);

// NAME as it is kept: control characters turned into blanks, blanks at both ends dropped, cut
// to kNameCapacity characters (UTF-8 sequences kept whole).
std::string cleanName(const std::string& name);

// The stored table, best first (equal scores in their stored order). Entries that cannot be
// read (damaged text, another value type) are skipped; a missing key is an empty table. Never
// throws.
std::vector<Entry> load();

// Whether SCORE earns a place in TABLE: above zero and either the table is not full or the
// score beats its last entry (an equal score does not push an older one out).
bool qualifies(const std::vector<Entry>& table, std::int64_t score);

// Puts ENTRY into TABLE below every entry with the same or a better score, keeps the best
// kTableSize; returns the entry's 0-based rank, or -1 when it did not qualify.
int insert(std::vector<Entry>& table, const Entry& entry);

// Writes TABLE (best first) as values "1".."n" and removes every other value of the subkey
// except the last name. The subkey is made below the existing settings key; the settings key
// itself is never created: with it missing this throws ERegistryException "Failed to set data
// for '%s'" naming the first value, as every write of the game does.
void save(const std::vector<Entry>& table);

// The name entered last, offered again at the next qualifying game; empty when none. Never
// throws.
std::string lastName();
// Throws as save() does.
void setLastName(const std::string& name);

}  // namespace brikx::highscores
