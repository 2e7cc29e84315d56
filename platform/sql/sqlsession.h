// The SQL engine behind SqlQuery: one SQLite connection (in memory, no file of its own)
// with the dBASE table module, the functions and collations of the dialect, and the
// virtual tables made so far, one per table file. Tables named by a statement get their
// virtual table when the statement is prepared; it is kept for the next statement on the
// same file and made again when the file's columns changed.
//
// The program uses one session (DefaultSqlSession); tests may make their own, and so does a
// long run of statements over the same tables that keeps them open (KeepTablesOpen). A
// session must outlive its queries. Main thread only.
#pragma once

#include <functional>
#include <memory>

struct sqlite3;

namespace qm {

class SqlSession {
public:
    SqlSession();
    ~SqlSession();
    SqlSession(const SqlSession&) = delete;
    SqlSession& operator=(const SqlSession&) = delete;

    // Calls hook about every `steps` engine steps of a statement that runs (none removes it),
    // so that a window can keep moving during a long query. The hook must not run
    // statements of this session; a hook that returns true interrupts the statement, which
    // then fails.
    void SetProgressHook(std::function<bool()> hook, int steps = 1000);

    // From now on every table file a statement names stays open until the session ends, so
    // that a run of many statements reads each file once and builds its join tags once
    // (without it a file is released with the last query that names it). A statement that
    // starts still reads a file again when it changed on disk, and changes made through
    // table handles are seen at once, as always.
    void KeepTablesOpen();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// The program's session, made on first use.
SqlSession& DefaultSqlSession();

} // namespace qm
