// The statements of the dialect as a tree, as the parser reads them and before any name
// is resolved. Texts (names, literals) are Windows-1251 bytes as written.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qm::sql {

struct Select;

struct Expr {
    enum class Kind : unsigned char {
        Number,   // text: the digits
        String,   // text: the value ('...' or "..." outside a name's place)
        Null,     // NULL
        Bool,     // TRUE / FALSE; text "1" or "0"
        Param,    // text: the name, empty for "?"
        Column,   // qualifier (may be empty) and name
        Unary,    // op: "-", "+", "NOT"; args[0]
        Binary,   // op: OR AND = <> < > <= >= + - * / ||; args[0], args[1]
        Function, // name (upper case); args; star for COUNT(*); distinct
        Cast,     // args[0]; castType (upper case), castWidth, castDecimals
        Like,     // args: value, pattern[, escape]; negated
        In,       // args[0] the value, then the list; or sub; negated
        IsNull,   // args[0]; negated for IS NOT NULL
        Between,  // args: value, low, high; negated
        Subquery, // sub: a SELECT giving one value
    };

    Kind kind = Kind::Null;
    std::string text;
    std::string qualifier;
    std::string op;
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Select> sub;
    bool star = false;
    bool distinct = false;
    bool negated = false;
    std::string castType;
    int castWidth = 0;
    int castDecimals = 0;
    std::string source; // the expression's text as written (names unnamed results)
    int height = 1;     // levels of the tree from this node down to its deepest leaf
};

using ExprPtr = std::unique_ptr<Expr>;

// A table in FROM, INTO, UPDATE or DELETE FROM: a file name, or a SELECT in parentheses.
struct TableRef {
    std::string name;  // as written, quotes removed ("ABpo.dbf", "/maps/x.sql", "nntp")
    std::string alias; // empty when none is given
    std::unique_ptr<Select> sub;
    enum class Join : unsigned char { First, Comma, Inner, Left } join = Join::First;
    ExprPtr on; // the join's condition
};

struct SelectItem {
    ExprPtr expr;       // null for "*" and "alias.*"
    std::string starOf; // the alias of "alias.*"; empty for "*"
    std::string alias;  // AS name
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct Select {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRef> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    std::vector<OrderItem> orderBy;
};

// A column of CREATE TABLE: the type as written (upper case) with its size.
struct ColumnDef {
    std::string name;
    std::string type;
    int width = 0;    // CHAR(n), NUMERIC(p, s): n or p; 0 when not given
    int decimals = 0; // NUMERIC(p, s): s
    bool sized = false;
};

struct Statement {
    enum class Kind : unsigned char { Select, Insert, Update, Delete, CreateTable } kind = Kind::Select;
    std::unique_ptr<Select> select;   // SELECT, and the source of INSERT ... SELECT
    TableRef table;                   // INSERT, UPDATE, DELETE, CREATE TABLE
    std::vector<std::string> columns; // INSERT (...) column list, UPDATE SET columns
    std::vector<ExprPtr> values;      // INSERT VALUES (...), UPDATE SET values
    ExprPtr where;                    // UPDATE, DELETE
    std::vector<ColumnDef> defs;      // CREATE TABLE
};

} // namespace qm::sql
