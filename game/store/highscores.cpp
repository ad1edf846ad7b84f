/*
 * Keeps the best games as tab-separated registry strings and turns them back into entries. load()
 * lets values named by a rank through parse(), orders them by rank and then by score; a finished
 * game goes through qualifies() and insert(), and the changed table goes back whole through
 * save(). Nothing is held between calls: every access opens a Registry of its own. Reading
 * swallows exceptions and gives an empty result, while writing lets them reach the caller. Names
 * pass cleanName() on the way in and out, so a tab in one cannot shift the fields.
 */
#include "game/store/highscores.h"

#include "common/names.h"
#include "game/store/settings.h"
#include "platform/registry.h"
#include "platform/winpath.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace brikx::highscores {

namespace {

constexpr char kSeparator = '\t';

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(kSeparator, start);
        // For the last field END is npos, and substr() stops at the end of the text. Empty text
        // gives one empty field, and a trailing tab gives an empty last one.
        fields.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// A plain decimal (digits only, no sign, no blanks) within LOW..HIGH.
bool number(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& out)
{
    // Eighteen digits always fit std::int64_t, so the conversion below cannot overflow and its
    // result needs no check.
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out >= low && out <= high;
}

bool isDate(const std::string& text)
{
    // Length and dashes come first, so the substr() positions below exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    std::int64_t year = 0, month = 0, day = 0;
    return number(text.substr(0, 4), 1900, 9999, year) && number(text.substr(5, 2), 1, 12, month)
           && number(text.substr(8, 2), 1, 31, day);
}

bool isRank(const std::string& name)
{
    std::int64_t rank = 0;
    // A leading zero is refused so that a rank has one spelling: "01" cannot stand beside "1".
    return number(name, 1, 999, rank) && name[0] != '0';
}

}  // namespace

std::string format(const Entry& entry)
{
    std::ostringstream out;
    out << entry.score << kSeparator << entry.level << kSeparator << entry.lines << kSeparator << entry.date << kSeparator
        << cleanName(entry.name);
    return out.str();
}

bool parse(const std::string& text, Entry& entry)
{
    const std::vector<std::string> fields = split(text);
    if (fields.size() != 5)
        return false;
    std::int64_t score = 0, level = 0, lines = 0;
    if (!number(fields[0], 1, INT64_C(999999999999), score) || !number(fields[1], 1, 99, level)
        || !number(fields[2], 0, 99999999, lines) || !isDate(fields[3]))
        return false;
    // ENTRY is touched only after all checks have passed, so a failed parse leaves it as it was.
    // The ranges checked above fit int.
    entry.score = score;
    entry.level = int(level);
    entry.lines = int(lines);
    entry.date = fields[3];
    entry.name = cleanName(fields[4]);
    return true;
}

std::string cleanName(const std::string& name)
{
    std::string clean = name;
    // The cast matters: where char is signed, the bytes of a UTF-8 sequence are negative and would
    // be taken for control characters.
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    const std::size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    clean = clean.substr(first, clean.find_last_not_of(' ') - first + 1);
    return cutToCapacity(clean, kNameCapacity);
}

std::vector<Entry> load()
{
    std::vector<std::pair<std::int64_t, Entry>> ranked;
    try {
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        if (!reg.openKeyReadOnly(names::kScoresKey))
            return {};
        for (const std::string& name : reg.valueNames()) {
            if (!isRank(name))
                continue;
            // Caught per value, so one bad value costs one entry; the outer catch gives up the
            // whole table.
            try {
                Entry entry;
                if (parse(reg.readString(name), entry))
                    ranked.emplace_back(std::stoll(name), entry);
            } catch (const std::exception&) {
                // A value of another type: skipped like any damaged entry.
            }
        }
    } catch (const std::exception&) {
        return {};
    }
    // Ranks compare as numbers, since as text "10" would come before "2". The stable sort below
    // keeps this order among equal scores.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entry> table;
    for (const auto& [rank, entry] : ranked)
        table.push_back(entry);
    // Ranks edited by hand may disagree with the scores: the scores decide.
    std::stable_sort(table.begin(), table.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    // isRank() admits names up to "999", so more than ten entries may arrive; the cut comes after
    // the sort by score.
    if (table.size() > kTableSize)
        table.resize(kTableSize);
    return table;
}

bool qualifies(const std::vector<Entry>& table, std::int64_t score)
{
    if (score <= 0)
        return false;
    // TABLE must be best first: its tenth entry is taken as the lowest score, and is looked at
    // only when the table is full.
    return table.size() < kTableSize || score > table[kTableSize - 1].score;
}

int insert(std::vector<Entry>& table, const Entry& entry)
{
    if (!qualifies(table, entry.score))
        return -1;
    const auto at = std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.score < entry.score; });
    // Taken before insert(), which may invalidate the iterator. With 900 and 500 stored, another
    // 500 finds no lower score and gets index 2.
    const int rank = int(at - table.begin());
    table.insert(at, entry);
    if (table.size() > kTableSize)
        table.resize(kTableSize);
    return rank;
}

namespace {

// The subkey opened for writing, made below the settings key only when that key exists.
void openForWriting(Registry& reg)
{
    reg.setRootKey(RootKey::LocalMachine);
    // With the settings key missing no key stays open, so the caller's first write throws.
    if (reg.openKey(names::kSettingsKey, false))
        reg.openKey(names::kScoresKey, true);
    else
        reg.closeKey();
}

}  // namespace

void save(const std::vector<Entry>& table)
{
    Registry reg;
    openForWriting(reg);
    for (std::size_t i = 0; i < table.size() && i < kTableSize; ++i)
        reg.writeString(std::to_string(i + 1), format(table[i]));
    // Leftovers go only after the new values are written, so a write that throws deletes nothing.
    // A table of two keeps "1" and "2" and drops "3"; isRank() also shields std::stoll from names
    // that are not numbers.
    for (const std::string& name : reg.valueNames()) {
        const bool kept = isRank(name) && std::stoll(name) <= std::int64_t(std::min(table.size(), kTableSize));
        if (!kept && !winpath::equalsNoCase(name, names::kLastName))
            reg.deleteValue(name);
    }
}

std::string lastName()
{
    try {
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        if (!reg.openKeyReadOnly(names::kScoresKey))
            return {};
        return cleanName(reg.readString(names::kLastName));
    } catch (const std::exception&) {
        return {};
    }
}

void setLastName(const std::string& name)
{
    Registry reg;
    openForWriting(reg);
    reg.writeString(names::kLastName, cleanName(name));
}

}  // namespace brikx::highscores
