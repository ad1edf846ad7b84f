// Small RAII pieces over SQLite's C interface for the registry's hives: prepared statements,
// write transactions, and the one place that waits out SQLite's unwaited "busy" answers.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace brikx::sqlite {

// The game, the installer and the uninstaller may hold a hive at once; a writer waits this long
// for the others before it gives up.
inline constexpr int kBusyTimeoutMs = 10000;

// A failure reported by SQLite, translated into the registry's own errors by the public front.
struct SqlError {
    int code;
    std::string text;
    bool damaged() const { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }
};

inline SqlError sqlError(sqlite3* db, int rc) { return {rc & 0xff, sqlite3_errmsg(db)}; }

// SQLite answers "busy" without waiting at a few moments of its WAL bookkeeping: while another
// program makes the hive, switches it to WAL, closes it last or recovers it after a crash.
// Outside a transaction the step can simply be run again; inside one we hold the write lock.
template <class Step>
int patiently(sqlite3* db, Step step)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        const int rc = step();
        if ((rc & 0xff) != SQLITE_BUSY || !sqlite3_get_autocommit(db) || std::chrono::steady_clock::now() > deadline)
            return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        if (int rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); rc != SQLITE_OK)
            throw sqlError(db, rc);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement& bind(int index, const std::string& text)
    {
        sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, const std::vector<unsigned char>& bytes)
    {
        // A null pointer would store NULL instead of an empty blob.
        static const unsigned char none = 0;
        sqlite3_bind_blob(m_stmt, index, bytes.empty() ? &none : bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }

    // True while there is a row to read; throws SqlError on failure.
    bool step()
    {
        const int rc = patiently(m_db, [this] {
            const int result = sqlite3_step(m_stmt);
            if (result != SQLITE_ROW && result != SQLITE_DONE)
                sqlite3_reset(m_stmt);
            return result;
        });
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw sqlError(m_db, rc);
    }

    std::int64_t integer(int col) { return sqlite3_column_int64(m_stmt, col); }
    std::string text(int col)
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? std::string(p, std::size_t(sqlite3_column_bytes(m_stmt, col))) : std::string();
    }
    std::vector<unsigned char> blob(int col)
    {
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(m_stmt, col));
        return p ? std::vector<unsigned char>(p, p + sqlite3_column_bytes(m_stmt, col)) : std::vector<unsigned char>();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

inline void exec(sqlite3* db, const char* sql)
{
    if (int rc = patiently(db, [&] { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }); rc != SQLITE_OK)
        throw sqlError(db, rc);
}

inline std::int64_t queryInteger(sqlite3* db, const char* sql)
{
    Statement s(db, sql);
    return s.step() ? s.integer(0) : 0;
}

// A write transaction: it takes the write lock at once (waiting for other writers) and rolls
// back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db) { exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit()
    {
        exec(m_db, "COMMIT");
        m_done = true;
    }

private:
    sqlite3* m_db;
    bool m_done = false;
};

}  // namespace brikx::sqlite
