/*
 * Turns a parsed statement into SQLite text together with a description of its result columns. Run
 * chooses the branch by statement kind. A SELECT translates its FROM items first, binding table
 * files through the catalog and expanding query files and subqueries in place, and then resolves
 * the names in its other clauses against those sources. Emit returns each expression's text and
 * type together, because the type decides how a quoted number beside it is written. The first
 * failure is stored and false is passed up to Run, which returns the stored error. CREATE TABLE
 * yields a path and a field list instead of SQL text.
 */
#include "platform/sql/sqltranslate.h"

#include "core/codepage.h"
#include "platform/dbase/dbfpath.h"
#include "platform/dbase/dbfvalue.h"
#include "platform/sql/sqllexer.h"
#include "platform/sql/sqlparser.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace qm::sql {

namespace {

// Query files read inside each other; deeper nesting is taken for a loop.
constexpr int kMaxViewDepth = 16;
// A query file holds one statement; anything longer is not one of ours.
constexpr std::uintmax_t kMaxViewBytes = 1 << 20;
constexpr int kMaxOutputName = 10;

// A name of the statement for a message (statements are Windows-1251, messages are
// composed in UTF-8).
std::string Shown(std::string_view name) {
    return "\"" + Win1251ToUtf8(name) + "\"";
}

// An empty string counts as blank too, so '' and '   ' are treated alike.
bool IsBlankText(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

bool IsQueryFileName(const fs::path& p) {
    return SameName(p.extension().string(), ".sql");
}

// The comparison is exact, so the name must arrive in capitals.
bool IsAggregate(std::string_view name) {
    return name == "SUM" || name == "COUNT" || name == "MIN" || name == "MAX" || name == "AVG";
}

// A computed number has no column to take its width from, so it gets a fixed one; Describe later
// clamps it to what a dBASE field can hold.
ColumnType NumberType(int decimals) {
    return {'N', 20, decimals};
}

// Qualifiers in the statement are matched against alias, but the SQLite text uses only internal.
// Whatever characters an alias holds, and however often it recurs in nested SELECTs, it cannot
// clash there.
struct Source {
    std::string alias;    // as the statement may name it
    std::string internal; // as the SQLite text names it
    std::vector<SourceColumn> columns;
};

// The sources one SELECT can name. The parent is the scope of the enclosing SELECT, which lives on
// the stack of that EmitSelect call, so the pointer holds only while the nested translation runs.
struct Scope {
    std::vector<Source> sources;
    const Scope* parent = nullptr;
};

// One expression's translation.
struct Emitted {
    std::string sql;
    ColumnType type;
    // Set only by ResolveColumn. EmitSelect uses it to take the stored name for the result and to
    // leave the column without a CAST.
    bool plainColumn = false;
    bool aggregate = false;
    std::string columnName; // a plain column's name as stored
};

// The two vectors run in parallel. The columns hold the clamped description for callers, the types
// the unclamped ones that an outer SELECT goes on calculating with.
struct SelectOutput {
    std::string sql;
    std::vector<SqlColumn> columns;
    std::vector<ColumnType> types;
};

// Translates one statement. The parameter names, the alias counter, the view depth and the error
// are shared by all nested SELECTs and views, so each statement needs its own object, as Translate
// gives it.
class Translator {
public:
    Translator(const fs::path& folder, Catalog& catalog) : folder_(folder), catalog_(catalog) {}

    Result<Translation> Run(const Statement& st) {
        Translation out;
        out.kind = st.kind;
        switch (st.kind) {
        case Statement::Kind::Select: {
            SelectOutput sel;
            if (!EmitSelect(*st.select, nullptr, sel)) return error_;
            out.sql = std::move(sel.sql);
            out.columns = std::move(sel.columns);
            break;
        }
        case Statement::Kind::Insert:
            if (!EmitInsert(st, out.sql)) return error_;
            break;
        case Statement::Kind::Update:
        case Statement::Kind::Delete:
            if (!EmitUpdateOrDelete(st, out.sql)) return error_;
            break;
        case Statement::Kind::CreateTable:
            if (!MakeCreateTable(st, out)) return error_;
            break;
        }
        // Taken only after the whole statement is translated, since any nested expression may add
        // a parameter.
        out.paramNames = std::move(paramNames_);
        return out;
    }

private:
    // Keeps the first error and ignores later ones. It returns false so that a caller can report
    // and leave in one statement.
    bool Fail(int code, std::string utf8Message) {
        if (ok_) error_ = DbfError(code, utf8Message);
        ok_ = false;
        return false;
    }

    // ---- tables --------------------------------------------------------------------

    // The table a name stands for, bound as a virtual table.
    bool BindFile(std::string_view name, TableBinding& binding) {
        // The message names the path that was looked for, while the catalog gets the path that was
        // found.
        const fs::path wanted = TableFilePath(folder_, name);
        std::optional<fs::path> found = FindTableFile(wanted);
        if (!found) return Fail(kDbfErrNoSuchTable, "Таблица " + wanted.string() + " не съществува");
        Result<TableBinding> bound = catalog_.BindTable(*found);
        if (!bound.ok()) {
            if (ok_) error_ = bound.status();
            ok_ = false;
            return false;
        }
        binding = std::move(bound.value());
        return true;
    }

    // A query file named as a table: its SELECT, translated.
    bool EmitView(std::string_view name, SelectOutput& out) {
        // Table names inside a query file are resolved against the folder of the outer query too,
        // not against the folder the query file lies in.
        const fs::path wanted = TableFilePath(folder_, name);
        std::optional<fs::path> found = FindTableFile(wanted);
        const std::string shown = wanted.string();
        if (!found) return Fail(kSqlErrView, "Файлът със заявка " + shown + " не съществува");
        // A file that names itself would recurse without end. Sixteen views may be open inside
        // each other; the seventeenth is refused.
        if (viewDepth_ >= kMaxViewDepth) return Fail(kSqlErrView, "Файлът със заявка " + shown + " чете сам себе си");
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(*found, ec);
        if (ec || size > kMaxViewBytes)
            return Fail(kSqlErrView, "Файлът със заявка " + shown + " не може да се прочете");
        std::ifstream in(*found, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // The iterators read the buffer directly, so this test mainly catches a file that could
        // not be opened: its stream is neither good nor at its end.
        if (!in.good() && !in.eof()) return Fail(kSqlErrView, "Файлът със заявка " + shown + " не може да се прочете");
        Result<Statement> parsed = ParseStatement(text);
        if (!parsed.ok()) {
            error_ = DbfPrefixed("Файлът със заявка " + shown + ": ", parsed.status());
            ok_ = false;
            return false;
        }
        if (parsed.value().kind != Statement::Kind::Select)
            return Fail(kSqlErrView, "Файлът със заявка " + shown + " не съдържа SELECT");
        ++viewDepth_;
        // No parent scope is passed, so a view cannot see the columns of the statement that names
        // it. Its parameters do join the statement's own list, and a ":name" used in both is one
        // parameter.
        const bool done = EmitSelect(*parsed.value().select, nullptr, out);
        --viewDepth_;
        return done;
    }

    // The default alias of a table: its file name without folder and extension.
    static std::string DefaultAlias(std::string_view name) {
        // For '\maps\ABdv.dbf' the alias is ABdv. Backslashes are turned first, because on a
        // system that separates folders with "/" the whole text would otherwise count as the file
        // name.
        std::string n(name);
        std::replace(n.begin(), n.end(), '\\', '/');
        return fs::path(n).stem().string();
    }

    // The counter runs through the whole statement, views and subqueries included, so an inner
    // "s3" never hides an outer one.
    std::string NewAlias() { return "s" + std::to_string(aliasCounter_++); }

    // A FROM item: its SQL text ("qm_t1" AS "s0") and its source.
    bool EmitTableRef(const TableRef& ref, std::string& sql, Source& source) {
        // A table without an alias can still be qualified by its file name, as in ABdv.pod for
        // 'ABdv.dbf'.
        source.alias = ref.alias.empty() ? DefaultAlias(ref.name) : ref.alias;
        source.internal = NewAlias();
        if (ref.sub || IsQueryFileName(fs::path(ref.name))) {
            SelectOutput sub;
            // A subquery in FROM gets no parent scope either, so it cannot refer to the tables
            // standing beside it.
            if (ref.sub ? !EmitSelect(*ref.sub, nullptr, sub) : !EmitView(ref.name, sub)) return false;
            // The source takes the unique result names, which are exactly the AS names written
            // into the inner text. The outer SELECT can therefore address a repeated column as
            // "vg_1".
            for (size_t i = 0; i < sub.columns.size(); ++i)
                source.columns.push_back({sub.columns[i].name, sub.types[i]});
            sql = "(" + sub.sql + ") AS " + SqlQuoteName(source.internal);
            return true;
        }
        TableBinding binding;
        if (!BindFile(ref.name, binding)) return false;
        source.columns = std::move(binding.columns);
        sql = SqlQuoteName(binding.sqliteName) + " AS " + SqlQuoteName(source.internal);
        return true;
    }

    // ---- names ---------------------------------------------------------------------

    static const SourceColumn* FindColumn(const Source& s, std::string_view name) {
        for (const SourceColumn& c : s.columns)
            if (SameName(c.name, name)) return &c;
        return nullptr;
    }

    // Searches the innermost SELECT first and then the enclosing ones, which is what lets a
    // subquery use an outer table's column. A bare name goes to the first source in FROM order
    // that has it. For a qualified name the first source with that alias decides: if the column is
    // missing there, the search fails at once and does not go on outward.
    bool ResolveColumn(const Expr& e, const Scope* scope, Emitted& out) {
        for (const Scope* sc = scope; sc; sc = sc->parent) {
            for (const Source& s : sc->sources) {
                if (!e.qualifier.empty() && !SameName(s.alias, e.qualifier)) continue;
                const SourceColumn* c = FindColumn(s, e.text);
                if (!c) {
                    if (!e.qualifier.empty())
                        return Fail(kSqlErrName, "Непознато поле " + Shown(e.qualifier + "." + e.text));
                    continue;
                }
                // The column is always written with its internal source name, so SQLite never has
                // to choose between tables itself.
                out.sql = SqlQuoteName(s.internal) + "." + SqlQuoteName(c->name);
                out.type = c->type;
                out.plainColumn = true;
                out.columnName = c->name;
                return true;
            }
        }
        if (!e.qualifier.empty()) return Fail(kSqlErrName, "Непозната таблица " + Shown(e.qualifier));
        return Fail(kSqlErrName, "Непознато поле " + Shown(e.text));
    }

    // ---- expressions ---------------------------------------------------------------

    std::string Param(const Expr& e) {
        // A named parameter is given its earlier number again, while each "?" adds an entry with
        // an empty name. For "a=:x or b=? or c=:x" the text becomes ?1, ?2 and ?1, with the names
        // "x" and "".
        if (!e.text.empty()) {
            for (size_t i = 0; i < paramNames_.size(); ++i)
                if (SameName(paramNames_[i], e.text)) return "?" + std::to_string(i + 1);
        }
        paramNames_.push_back(e.text);
        return "?" + std::to_string(paramNames_.size());
    }

    // A string literal that stands beside a number: the number, when the text is one.
    static bool NumericLiteral(const Expr& e, std::string& out) {
        if (e.kind != Expr::Kind::String) return false;
        DbfNumber n = DecodeDbfNumber(e.text);
        if (n.state != DbfRead::Ok) return false;
        out = DbfNumberText(n.value);
        return true;
    }

    static bool IsBlankLiteral(const Expr& e) { return e.kind == Expr::Kind::String && IsBlankText(e.text); }

    // An operand compared with another of the given type.
    bool EmitOperand(const Expr& e, const ColumnType& other, const Scope* scope, Emitted& out) {
        std::string number;
        if (other.type == 'N' && NumericLiteral(e, number)) {
            out.sql = number;
            out.type = NumberType(0);
            return true;
        }
        return Emit(e, scope, out);
    }

    // The operator "=" against a blank literal is handled apart from the rest, because in SQL NULL
    // = '' is not true. The operator "<>" takes the ordinary way, where a NULL column gives NULL
    // and WHERE leaves the row out.
    bool EmitComparison(const Expr& e, const Scope* scope, Emitted& out) {
        const Expr& a = *e.args[0];
        const Expr& b = *e.args[1];
        // A blank literal: "= ''" also holds for a blank (NULL) column.
        if (e.op == "=" && (IsBlankLiteral(a) || IsBlankLiteral(b))) {
            // If both sides are blank literals the left one is tested against '', which holds.
            const Expr& other = IsBlankLiteral(b) ? a : b;
            Emitted x;
            if (!Emit(other, scope, x)) return false;
            out.sql = "(" + x.sql + " IS NULL OR " + x.sql + " = '')";
            out.type = {'L', 1, 0};
            out.aggregate = x.aggregate;
            return true;
        }
        Emitted x, y;
        if (!Emit(a, scope, x) || !Emit(b, scope, y)) return false;
        // Coerce a quoted number beside a number.
        std::string number;
        // Both sides have to be translated before this, since either may be the number. For a
        // numeric column n, '12' = n becomes (12 = n).
        if (x.type.type == 'N' && NumericLiteral(b, number)) y.sql = number;
        if (y.type.type == 'N' && NumericLiteral(a, number)) x.sql = number;
        out.sql = "(" + x.sql + " " + e.op + " " + y.sql + ")";
        out.type = {'L', 1, 0};
        out.aggregate = x.aggregate || y.aggregate;
        return true;
    }

    // Only the aggregates, UPPER and LOWER are let through; any other name is refused here with a
    // message in the program's language instead of reaching SQLite.
    bool EmitFunction(const Expr& e, const Scope* scope, Emitted& out) {
        const std::string& f = e.text;
        if (IsAggregate(f)) {
            if (e.star) {
                if (f != "COUNT") return Fail(kSqlErrSyntax, "Грешка в SQL: " + f + "(*) не е позволено");
                out.sql = "COUNT(*)";
                out.type = {'N', 11, 0};
                out.aggregate = true;
                return true;
            }
            if (e.args.size() != 1) return Fail(kSqlErrSyntax, "Грешка в SQL: " + f + " иска един аргумент");
            Emitted arg;
            if (!Emit(*e.args[0], scope, arg)) return false;
            out.sql = f + "(" + (e.distinct ? "DISTINCT " : "") + arg.sql + ")";
            out.aggregate = true;
            // MIN and MAX keep the type of their argument, so the MAX of a date is still a date.
            // AVG shows at least two decimals: over a column with none it gets 2, over one with
            // three it gets 3. SUM keeps the decimals of a numeric argument and takes 2 for
            // anything else.
            if (f == "COUNT")
                out.type = {'N', 11, 0};
            else if (f == "MIN" || f == "MAX")
                out.type = arg.type;
            else if (f == "AVG")
                out.type = NumberType(std::max(arg.type.decimals, 2));
            else
                out.type = NumberType(arg.type.type == 'N' ? arg.type.decimals : 2);
            return true;
        }
        if (f == "UPPER" || f == "LOWER") {
            if (e.args.size() != 1 || e.star) return Fail(kSqlErrSyntax, "Грешка в SQL: " + f + " иска един аргумент");
            Emitted arg;
            if (!Emit(*e.args[0], scope, arg)) return false;
            out.sql = (f == "UPPER" ? "upper(" : "lower(") + arg.sql + ")";
            // A text keeps its width; a number or date turned into text has none to keep and gets
            // 254.
            out.type = arg.type.type == 'C' ? arg.type : ColumnType{'C', 254, 0};
            out.aggregate = arg.aggregate;
            return true;
        }
        return Fail(kSqlErrName, "Непозната функция " + Shown(e.text));
    }

    bool EmitCast(const Expr& e, const Scope* scope, Emitted& out) {
        Emitted arg;
        if (!Emit(*e.args[0], scope, arg)) return false;
        out.aggregate = arg.aggregate;
        const std::string& t = e.castType;
        // SMALLINT is described 6 wide and INTEGER 11, the same widths MakeCreateTable gives those
        // types, so a table made from the result matches.
        if (t == "INTEGER" || t == "INT" || t == "SMALLINT") {
            out.sql = "CAST(" + arg.sql + " AS INTEGER)";
            out.type = {'N', t == "SMALLINT" ? 6 : 11, 0};
            return true;
        }
        if (t == "CHAR" || t == "VARCHAR" || t == "CHARACTER") {
            if (e.castWidth <= 0) {
                out.sql = "CAST(" + arg.sql + " AS TEXT)";
                out.type = {'C', 254, 0};
            } else {
                // A computed text has no collation of its own and would be compared with its
                // trailing blanks. RTRIM keeps the dialect's rule that 'AB' and 'AB  ' are equal.
                out.sql = "qm_left(" + arg.sql + ", " + std::to_string(e.castWidth) + ") COLLATE RTRIM";
                out.type = {'C', e.castWidth, 0};
            }
            return true;
        }
        if (t == "NUMERIC" || t == "DECIMAL" || t == "FLOAT" || t == "DOUBLE" || t == "REAL") {
            out.sql = "CAST(" + arg.sql + " AS REAL)";
            // CAST(x AS NUMERIC(8,2)) is described as N 8.2, but the size affects only the
            // description: the SQLite value is not rounded to it.
            out.type = e.castWidth > 0 ? ColumnType{'N', e.castWidth, e.castDecimals} : NumberType(4);
            return true;
        }
        return Fail(kSqlErrSyntax, "Грешка в SQL: непознат тип " + Shown(t) + " в CAST");
    }

    // Blank literals are left out of the list and only reported through hasBlank, because IN
    // cannot match a NULL column. From n IN ('1', '', '2') on a numeric n comes the list "1, 2"
    // with hasBlank set.
    bool EmitList(const std::vector<ExprPtr>& items, size_t from, const ColumnType& type, const Scope* scope,
                  std::string& sql, bool& hasBlank, bool& aggregate) {
        std::string list;
        for (size_t i = from; i < items.size(); ++i) {
            if (IsBlankLiteral(*items[i])) {
                hasBlank = true;
                continue;
            }
            Emitted item;
            if (!EmitOperand(*items[i], type, scope, item)) return false;
            aggregate = aggregate || item.aggregate;
            if (!list.empty()) list += ", ";
            list += item.sql;
        }
        sql = list;
        return true;
    }

    // Every composite expression is written in parentheses, so the grouping found by the parser
    // survives whatever precedence SQLite has. Each case sets the type as well, as the callers use
    // it for quoted numbers and result columns.
    bool Emit(const Expr& e, const Scope* scope, Emitted& out) {
        out = Emitted{};
        switch (e.kind) {
        case Expr::Kind::Number: {
            out.sql = e.text;
            // "12.50" is described as width 5 with 2 decimals. With an exponent the digits after
            // the point say nothing about the decimals, so "1.5e3" counts as having none.
            const size_t dot = e.text.find('.');
            const bool exponent = e.text.find_first_of("eE") != std::string::npos;
            const int decimals = dot == std::string::npos || exponent ? 0 : static_cast<int>(e.text.size() - dot - 1);
            out.type = {'N', static_cast<int>(std::min<size_t>(e.text.size(), 20)), decimals};
            return true;
        }
        case Expr::Kind::String:
            out.sql = SqlQuote(e.text);
            // An empty literal still gets width 1, the least a text column can have.
            out.type = {'C', static_cast<int>(std::clamp<size_t>(e.text.size(), 1, kDbfMaxCharWidth)), 0};
            return true;
        case Expr::Kind::Null:
            out.sql = "NULL";
            return true;
        case Expr::Kind::Bool:
            out.sql = e.text;
            out.type = {'L', 1, 0};
            return true;
        case Expr::Kind::Param:
            out.sql = Param(e);
            return true;
        case Expr::Kind::Column:
            return ResolveColumn(e, scope, out);
        case Expr::Kind::Unary: {
            Emitted x;
            if (!Emit(*e.args[0], scope, x)) return false;
            out.aggregate = x.aggregate;
            if (e.op == "NOT") {
                out.sql = "(NOT " + x.sql + ")";
                out.type = {'L', 1, 0};
            } else {
                // As every unary result is in parentheses, two minus signs come out as (-(-x)) and
                // never as "--", which would start an SQL comment.
                out.sql = "(" + e.op + x.sql + ")";
                out.type = x.type.type == 'N' ? x.type : NumberType(0);
            }
            return true;
        }
        case Expr::Kind::Binary: {
            const std::string& op = e.op;
            if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=")
                return EmitComparison(e, scope, out);
            Emitted x, y;
            if (!Emit(*e.args[0], scope, x) || !Emit(*e.args[1], scope, y)) return false;
            out.aggregate = x.aggregate || y.aggregate;
            if (op == "AND" || op == "OR") {
                out.sql = "(" + x.sql + " " + op + " " + y.sql + ")";
                out.type = {'L', 1, 0};
            } else if (op == "||") {
                out.sql = "(" + x.sql + " || " + y.sql + ")";
                // The widths add up, so CHAR(5) || CHAR(10) shows 15 characters, up to the dBASE
                // limit.
                out.type = {'C', std::min(x.type.width + y.type.width, kDbfMaxCharWidth), 0};
            } else if (op == "/") {
                // dBASE numbers are real numbers: 7/2 is 3.5.
                out.sql = "(" + x.sql + " / CAST(" + y.sql + " AS REAL))";
                out.type = NumberType(std::max({x.type.decimals, y.type.decimals, 4}));
            } else {
                out.sql = "(" + x.sql + " " + op + " " + y.sql + ")";
                // A product has the decimals of both factors together, so 2 and 3 give 5, but no
                // more than 6; a sum or difference needs only the larger count, here 3.
                const int decimals = op == "*" ? std::min(x.type.decimals + y.type.decimals, 6)
                                               : std::max(x.type.decimals, y.type.decimals);
                out.type = NumberType(decimals);
            }
            return true;
        }
        case Expr::Kind::Function:
            return EmitFunction(e, scope, out);
        case Expr::Kind::Cast:
            return EmitCast(e, scope, out);
        case Expr::Kind::Like: {
            Emitted x, p, esc;
            if (!Emit(*e.args[0], scope, x) || !Emit(*e.args[1], scope, p)) return false;
            out.sql = "(" + x.sql + (e.negated ? " NOT LIKE " : " LIKE ") + p.sql;
            if (e.args.size() > 2) {
                if (!Emit(*e.args[2], scope, esc)) return false;
                out.sql += " ESCAPE " + esc.sql;
            }
            out.sql += ")";
            out.type = {'L', 1, 0};
            out.aggregate = x.aggregate || p.aggregate;
            return true;
        }
        case Expr::Kind::In: {
            Emitted x;
            if (!Emit(*e.args[0], scope, x)) return false;
            out.type = {'L', 1, 0};
            out.aggregate = x.aggregate;
            std::string test;
            if (e.sub) {
                SelectOutput sub;
                // The subquery gets this scope as its parent and may therefore name columns of the
                // outer row.
                if (!EmitSelect(*e.sub, scope, sub)) return false;
                test = "(" + x.sql + " IN (" + sub.sql + "))";
            } else {
                std::string list;
                bool hasBlank = false;
                if (!EmitList(e.args, 1, x.type, scope, list, hasBlank, out.aggregate)) return false;
                if (!list.empty()) test = "(" + x.sql + " IN (" + list + "))";
                if (hasBlank) {
                    // A blank in the list also has to match a NULL column. For c IN ('', 'A') the
                    // test becomes ((c IS NULL OR c = '') OR (c IN ('A'))).
                    const std::string blank = "(" + x.sql + " IS NULL OR " + x.sql + " = '')";
                    test = test.empty() ? blank : "(" + blank + " OR " + test + ")";
                }
            }
            // The negation goes around the whole test. NOT IN with a blank in the list therefore
            // leaves out NULL columns as well.
            out.sql = e.negated ? "(NOT " + test + ")" : test;
            return true;
        }
        case Expr::Kind::IsNull: {
            Emitted x;
            if (!Emit(*e.args[0], scope, x)) return false;
            out.sql = "(" + x.sql + (e.negated ? " IS NOT NULL)" : " IS NULL)");
            out.type = {'L', 1, 0};
            out.aggregate = x.aggregate;
            return true;
        }
        case Expr::Kind::Between: {
            Emitted x, lo, hi;
            // The first operand is translated first because its type decides whether quoted bounds
            // become numbers: n BETWEEN '1' AND '9' is written with 1 and 9.
            if (!Emit(*e.args[0], scope, x) || !EmitOperand(*e.args[1], x.type, scope, lo) ||
                !EmitOperand(*e.args[2], x.type, scope, hi))
                return false;
            out.sql = "(" + x.sql + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + lo.sql + " AND " + hi.sql + ")";
            out.type = {'L', 1, 0};
            out.aggregate = x.aggregate || lo.aggregate || hi.aggregate;
            return true;
        }
        case Expr::Kind::Subquery: {
            SelectOutput sub;
            if (!EmitSelect(*e.sub, scope, sub)) return false;
            out.sql = "(" + sub.sql + ")";
            // A subquery used as a value takes the type of its first column, so a quoted number
            // compared with it is still read as a number.
            if (!sub.types.empty()) out.type = sub.types[0];
            return true;
        }
        }
        return Fail(kSqlErrSyntax, "Грешка в SQL: непознат израз");
    }

    // ---- SELECT --------------------------------------------------------------------

    // The name of a result column that has no AS.
    static std::string ImplicitName(const Expr& e, const Emitted& em) {
        if (em.plainColumn) return em.columnName;
        if (e.kind == Expr::Kind::Function && IsAggregate(e.text)) {
            if (e.star) return e.text;
            std::string of = "EXPR";
            if (e.args.size() == 1 && e.args[0]->kind == Expr::Kind::Column) of = e.args[0]->text;
            return AsciiUpper(e.text + "_OF_" + of).substr(0, kMaxOutputName);
        }
        return e.source;
    }

    static std::string UniqueName(const std::string& name, const std::vector<SqlColumn>& taken) {
        auto used = [&](const std::string& n) {
            return std::any_of(taken.begin(), taken.end(), [&](const SqlColumn& c) { return SameName(c.name, n); });
        };
        if (!used(name)) return name;
        // Tries _1, _2 and so on until a name is free. Three columns named vg become vg, vg_1 and
        // vg_2; a column really called vg_1 that came earlier is skipped over.
        for (int k = 1;; ++k) {
            std::string candidate = name + "_" + std::to_string(k);
            if (!used(candidate)) return candidate;
        }
    }

    static SqlColumn Describe(const std::string& name, const ColumnType& t) {
        SqlColumn c;
        c.name = name;
        switch (t.type) {
        case 'N':
            c.type = 'N';
            c.width = std::clamp(t.width, 1, kDbfMaxNumericWidth);
            // Two places are kept for a leading digit and the decimal point, so width 4 leaves
            // room for 2 decimals at most.
            c.decimals = std::clamp(t.decimals, 0, std::max(0, c.width - 2));
            break;
        case 'D':
            c.type = 'D';
            c.width = 8;
            break;
        case 'L':
            c.type = 'L';
            c.width = 1;
            break;
        case 'C':
            c.type = 'C';
            c.width = std::clamp(t.width, 1, kDbfMaxCharWidth);
            break;
        // An expression whose type is not known is shown as text.
        default:
            c.type = 'C';
            c.width = 20;
            break;
        }
        return c;
    }

    void AddOutput(SelectOutput& out, std::string sql, const std::string& name, const ColumnType& type,
                   std::string& list) {
        // Each column gets an explicit AS, even a plain one. ORDER BY and an enclosing SELECT
        // refer to it by exactly this name.
        const std::string unique = UniqueName(name, out.columns);
        if (!list.empty()) list += ", ";
        list += sql + " AS " + SqlQuoteName(unique);
        out.columns.push_back(Describe(unique, type));
        out.types.push_back(type);
    }

    bool EmitSelect(const Select& sel, const Scope* parent, SelectOutput& out) {
        Scope scope;
        scope.parent = parent;
        std::string from;
        for (const TableRef& ref : sel.from) {
            Source source;
            std::string sql;
            if (!EmitTableRef(ref, sql, source)) return false;
            // Checked before the source is added. Two tables under one alias would make a
            // qualified name silently mean the first, so joining a table to itself needs an alias
            // on at least one side.
            for (const Source& s : scope.sources)
                if (SameName(s.alias, source.alias))
                    return Fail(kSqlErrName, "Псевдонимът " + Shown(source.alias) + " се повтаря");
            scope.sources.push_back(std::move(source));
            switch (ref.join) {
            case TableRef::Join::First:
                from = sql;
                break;
            case TableRef::Join::Comma:
                from += ", " + sql;
                break;
            case TableRef::Join::Inner:
                from += " JOIN " + sql;
                break;
            case TableRef::Join::Left:
                from += " LEFT JOIN " + sql;
                break;
            }
            if (ref.on) {
                Emitted on;
                // Only the tables named so far are in scope, the one being joined included, so ON
                // cannot refer to a table further to the right.
                if (!Emit(*ref.on, &scope, on)) return false;
                from += " ON " + on.sql;
            }
        }

        std::string list;
        for (const SelectItem& item : sel.items) {
            // An item without an expression is a star. "*" expands every source in FROM order,
            // "tdv.*" only the one with that alias. The columns are written out singly so that
            // repeated names can be made unique.
            if (!item.expr) {
                bool matched = false;
                for (const Source& s : scope.sources) {
                    if (!item.starOf.empty() && !SameName(s.alias, item.starOf)) continue;
                    matched = true;
                    for (const SourceColumn& c : s.columns)
                        AddOutput(out, SqlQuoteName(s.internal) + "." + SqlQuoteName(c.name), c.name, c.type, list);
                }
                if (!matched) return Fail(kSqlErrName, "Непозната таблица " + Shown(item.starOf));
                continue;
            }
            Emitted em;
            if (!Emit(*item.expr, &scope, em)) return false;
            std::string sql = em.sql;
            // Keep numeric affinity on computed numbers (see the header).
            if (!em.plainColumn && em.type.type == 'N') sql = "CAST(" + sql + " AS NUMERIC)";
            AddOutput(out, sql, item.alias.empty() ? ImplicitName(*item.expr, em) : item.alias, em.type, list);
        }

        out.sql = std::string("SELECT ") + (sel.distinct ? "DISTINCT " : "") + list + " FROM " + from;
        if (sel.where) {
            // WHERE sees only the tables' columns; the names given by AS are not in the scope.
            Emitted w;
            if (!Emit(*sel.where, &scope, w)) return false;
            out.sql += " WHERE " + w.sql;
        }
        if (!sel.groupBy.empty()) {
            std::string terms;
            for (const ExprPtr& g : sel.groupBy) {
                std::string term;
                // Grouping is translated after the select list because a term may name one of its
                // result columns.
                if (!EmitOrderTerm(*g, scope, out, false, term)) return false;
                terms += (terms.empty() ? "" : ", ") + term;
            }
            out.sql += " GROUP BY " + terms;
        }
        if (sel.having) {
            Emitted h;
            if (!Emit(*sel.having, &scope, h)) return false;
            out.sql += " HAVING " + h.sql;
        }
        if (!sel.orderBy.empty()) {
            std::string terms;
            for (const OrderItem& o : sel.orderBy) {
                std::string term;
                if (!EmitOrderTerm(*o.expr, scope, out, true, term)) return false;
                terms += (terms.empty() ? "" : ", ") + term + (o.descending ? " DESC" : "");
            }
            out.sql += " ORDER BY " + terms;
        }
        return true;
    }

    // A term of ORDER BY (or GROUP BY): a bare name of a result column stands for that
    // column (ORDER BY looks at the results first, GROUP BY at the tables first); a whole
    // number in ORDER BY is a column's position.
    bool EmitOrderTerm(const Expr& e, const Scope& scope, const SelectOutput& out, bool resultsFirst,
                       std::string& term) {
        // Only an unqualified name can stand for a result column; "t.pod" always means the table's
        // column.
        auto resultColumn = [&]() -> const SqlColumn* {
            if (e.kind != Expr::Kind::Column || !e.qualifier.empty()) return nullptr;
            for (const SqlColumn& c : out.columns)
                if (SameName(c.name, e.text)) return &c;
            return nullptr;
        };
        if (resultsFirst) {
            if (const SqlColumn* c = resultColumn()) {
                term = SqlQuoteName(c->name);
                return true;
            }
            if (e.kind == Expr::Kind::Number && e.text.find_first_not_of("0123456789") == std::string::npos) {
                // Reading no more than six digits keeps stoul from overflowing. A longer number is
                // judged by its first six, which already lie far beyond the columns of a usual
                // result.
                const size_t k = std::stoul(e.text.substr(0, 6));
                if (k < 1 || k > out.columns.size())
                    return Fail(kSqlErrName, "ORDER BY " + e.text + ": няма такава колона в резултата");
                term = e.text;
                return true;
            }
        } else if (e.kind == Expr::Kind::Column && e.qualifier.empty()) {
            bool inTables = false;
            for (const Source& s : scope.sources)
                inTables = inTables || FindColumn(s, e.text);
            const SqlColumn* c = resultColumn();
            // In GROUP BY a table column wins over a result column of the same name, so an alias
            // counts only when no table here has that name.
            if (!inTables && c) {
                term = SqlQuoteName(c->name);
                return true;
            }
        }
        // Everything else, such as ORDER BY SUM(p) or a qualified name, is translated as an
        // ordinary expression.
        Emitted em;
        if (!Emit(e, &scope, em)) return false;
        term = em.sql;
        return true;
    }

    // ---- INSERT, UPDATE, DELETE ----------------------------------------------------

    bool TargetTable(const Statement& st, TableBinding& binding) {
        if (st.table.sub || IsQueryFileName(fs::path(st.table.name)))
            return Fail(kSqlErrSyntax, "Грешка в SQL: в " + Shown(st.table.name) + " не може да се записва");
        return BindFile(st.table.name, binding);
    }

    bool EmitInsert(const Statement& st, std::string& sql) {
        TableBinding binding;
        if (!TargetTable(st, binding)) return false;
        std::vector<const SourceColumn*> targets;
        // Without a column list the values go to all columns in the order of the file.
        if (st.columns.empty()) {
            for (const SourceColumn& c : binding.columns)
                targets.push_back(&c);
        } else {
            Source s;
            s.columns = binding.columns;
            for (const std::string& name : st.columns) {
                const SourceColumn* c = FindColumn(s, name);
                if (!c) return Fail(kSqlErrName, "Непознато поле " + Shown(name));
                // FindColumn pointed into the copy; point into the binding instead.
                targets.push_back(&binding.columns[static_cast<size_t>(c - s.columns.data())]);
            }
        }
        std::string columns;
        std::string source;
        size_t count = 0;
        if (st.select) {
            SelectOutput sel;
            if (!EmitSelect(*st.select, nullptr, sel)) return false;
            count = sel.columns.size();
            source = sel.sql;
        } else {
            count = st.values.size();
            // The scope is empty, so a column name among the VALUES fails as an unknown field
            // instead of reaching SQLite.
            Scope none;
            std::string values;
            for (const ExprPtr& v : st.values) {
                Emitted em;
                if (!Emit(*v, &none, em)) return false;
                values += (values.empty() ? "" : ", ") + em.sql;
            }
            source = "VALUES (" + values + ")";
        }
        // Compared for both forms: with a SELECT as the source, its result columns are counted
        // after the stars are expanded.
        if (count != targets.size())
            return Fail(kSqlErrSyntax, "Грешка в SQL: INSERT задава " + std::to_string(targets.size()) + " полета и " +
                                           std::to_string(count) + " стойности");
        for (const SourceColumn* c : targets)
            columns += (columns.empty() ? "" : ", ") + SqlQuoteName(c->name);
        sql = "INSERT INTO " + SqlQuoteName(binding.sqliteName) + " (" + columns + ") " + source;
        return true;
    }

    bool EmitUpdateOrDelete(const Statement& st, std::string& sql) {
        TableBinding binding;
        if (!TargetTable(st, binding)) return false;
        Scope scope;
        Source self;
        self.alias = st.table.alias.empty() ? DefaultAlias(st.table.name) : st.table.alias;
        // The statement is written without an alias here, so columns are qualified by the virtual
        // table's own name. SET NUMBER=NUMBER+1 becomes "NUMBER" = ("qm_t1"."NUMBER" + 1).
        self.internal = binding.sqliteName;
        self.columns = binding.columns;
        scope.sources.push_back(self);
        if (st.kind == Statement::Kind::Update) {
            std::string sets;
            // Relies on the parser giving exactly one value for each column, in the same order.
            for (size_t i = 0; i < st.columns.size(); ++i) {
                const SourceColumn* c = FindColumn(self, st.columns[i]);
                if (!c) return Fail(kSqlErrName, "Непознато поле " + Shown(st.columns[i]));
                Emitted v;
                if (!Emit(*st.values[i], &scope, v)) return false;
                // The column to the left of "=" must stand unqualified in SQLite, unlike the
                // columns in the value.
                sets += (sets.empty() ? "" : ", ") + SqlQuoteName(c->name) + " = " + v.sql;
            }
            sql = "UPDATE " + SqlQuoteName(binding.sqliteName) + " SET " + sets;
        } else {
            sql = "DELETE FROM " + SqlQuoteName(binding.sqliteName);
        }
        if (st.where) {
            Emitted w;
            if (!Emit(*st.where, &scope, w)) return false;
            sql += " WHERE " + w.sql;
        }
        return true;
    }

    // ---- CREATE TABLE --------------------------------------------------------------

    bool MakeCreateTable(const Statement& st, Translation& out) {
        if (IsQueryFileName(fs::path(st.table.name)))
            return Fail(kSqlErrSyntax, "Грешка в SQL: " + Shown(st.table.name) + " не е име на таблица");
        // Unlike in BindFile the path is not looked up, since the table need not exist yet.
        out.createPath = TableFilePath(folder_, st.table.name);
        for (const ColumnDef& d : st.defs) {
            DbfFieldDef f;
            f.name = AsciiUpper(d.name);
            const std::string& t = d.type;
            if (t == "CHAR" || t == "CHARACTER" || t == "VARCHAR") {
                f.type = 'C';
                // CHAR without a size is one character wide. NUMERIC without one takes the full
                // width a dBASE number can have, while NUMERIC(6,1) gives width 6 with 1 decimal.
                f.width = d.sized ? d.width : 1;
            } else if (t == "NUMERIC" || t == "DECIMAL" || t == "NUMBER") {
                f.type = 'N';
                f.width = d.sized ? d.width : kDbfMaxNumericWidth;
                f.decimals = d.decimals;
            } else if (t == "SMALLINT") {
                f.type = 'N';
                f.width = 6;
            } else if (t == "INTEGER" || t == "INT") {
                f.type = 'N';
                f.width = 11;
            } else if (t == "FLOAT" || t == "DOUBLE" || t == "REAL") {
                f.type = 'N';
                f.width = kDbfMaxNumericWidth;
                f.decimals = 4;
            } else if (t == "DATE") {
                f.type = 'D';
            } else if (t == "BOOLEAN" || t == "LOGICAL") {
                f.type = 'L';
            } else {
                return Fail(kSqlErrSyntax, "Грешка в SQL: поле " + Shown(d.name) + ": непознат тип " + Shown(t));
            }
            out.createFields.push_back(std::move(f));
        }
        // Checked as a whole list after all types are known; the status is passed on as it stands,
        // so the caller sees the dBASE layer's own code and message.
        Status valid = ValidateFieldDefs(out.createFields);
        if (!valid.ok()) {
            error_ = valid;
            ok_ = false;
            return false;
        }
        return true;
    }

    fs::path folder_;
    Catalog& catalog_;
    std::vector<std::string> paramNames_;
    int aliasCounter_ = 0;
    int viewDepth_ = 0;
    bool ok_ = true;
    Status error_;
};

} // namespace

// In the folder /maps the name ABdv gives /maps/ABdv.dbf and sub\x.sql gives /maps/sub/x.sql,
// while /prog/sql12.sql stays where it is. Only the text of the path is worked on; whether the
// file exists is the caller's question.
fs::path TableFilePath(const fs::path& folder, std::string_view name) {
    std::string n(name);
    std::replace(n.begin(), n.end(), '\\', '/');
    fs::path p(n);
    if (!p.has_extension()) p += ".dbf";
    if (p.is_relative()) p = folder / p;
    return p.lexically_normal();
}

Result<Translation> Translate(const Statement& statement, const fs::path& folder, Catalog& catalog) {
    Translator t(folder, catalog);
    return t.Run(statement);
}

} // namespace qm::sql
