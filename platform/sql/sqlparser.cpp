/*
 * Builds the tree of one statement from its tokens by recursive descent, without resolving any
 * name. ParseStatement tokenizes the text and runs a Parser, whose ParseStatementBody chooses the
 * statement by its first word. Expressions go down from ParseOr to ParsePrimary, one method per
 * level of precedence, and come back to ParseExpr or ParseSelect for what stands in parentheses.
 * All methods move the shared position pos_ forward, and the first failure is kept in error_,
 * which Run returns.
 */
#include "platform/sql/sqlparser.h"

#include "core/codepage.h"
#include "platform/sql/sqllexer.h"
#include "platform/sql/sqlquery.h"

#include <algorithm>
#include <initializer_list>

namespace qm::sql {

namespace {

// Words that end a table's place in FROM, so that they are never taken for an alias.
constexpr std::string_view kClauseWords[] = {"WHERE", "GROUP", "ORDER", "HAVING", "LEFT", "RIGHT",  "FULL",
                                             "INNER", "OUTER", "JOIN",  "ON",     "SET",  "VALUES", "UNION",
                                             "CROSS", "FROM",  "AS",    "SELECT", "INTO", "ESCAPE"};

// Nesting limit of expressions and subqueries, so that a hostile text cannot exhaust the
// stack.
constexpr int kMaxDepth = 200;
// Height limit of an expression's tree. A chain of one operator ("a OR b OR ...") is read
// without nesting but makes a tree one level taller per operator, which the translation
// and the tree's release walk recursively; SQLite refuses taller expressions anyway.
constexpr int kMaxHeight = 1000;

// Reads one statement and is then used up, as the position and the error are not reset. The tokens
// must come from Tokenize on the same sql: their offsets index it, and Peek needs the closing End
// token. sql is only viewed, so it must outlive the parser.
class Parser {
public:
    Parser(std::string_view sql, std::vector<Token> tokens) : sql_(sql), tokens_(std::move(tokens)) {}

    // One semicolon may close the statement; anything after it is an error, so a text holds a
    // single statement.
    Result<Statement> Run() {
        Statement st;
        if (!ParseStatementBody(st)) return error_;
        if (IsSymbol(";")) Advance();
        if (Peek().kind != TokenKind::End) {
            Fail("край на заявката");
            return error_;
        }
        return st;
    }

private:
    // Looking past the end gives the End token. The reference stays valid after Advance, because
    // tokens_ does not change while parsing.
    const Token& Peek(size_t ahead = 0) const {
        size_t k = pos_ + ahead;
        return k < tokens_.size() ? tokens_[k] : tokens_.back();
    }
    // Stays on the End token instead of running past it.
    void Advance() {
        if (pos_ + 1 < tokens_.size()) ++pos_;
    }
    // Only a bare word counts, so a quoted "SELECT" is not taken for the keyword.
    bool IsWord(std::string_view word, size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == TokenKind::Name && SameName(t.text, word);
    }
    bool IsSymbol(std::string_view s, size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == TokenKind::Symbol && t.text == s;
    }
    // Moves on only when the word matches, so callers can try one alternative after another at the
    // same place.
    bool AcceptWord(std::string_view word) {
        if (!IsWord(word)) return false;
        Advance();
        return true;
    }
    bool AcceptSymbol(std::string_view s) {
        if (!IsSymbol(s)) return false;
        Advance();
        return true;
    }

    // Records the first failure: what was expected (UTF-8) and the token found instead.
    bool Fail(std::string_view expected) {
        if (!failed_) {
            // The token is quoted from the source by its offsets, so that a text appears with its
            // quotes. The source is Windows-1251 and is converted, as the message is UTF-8.
            const Token& t = Peek();
            std::string found;
            if (t.kind == TokenKind::End)
                found = "края на заявката";
            else
                found = "\"" + Win1251ToUtf8(sql_.substr(t.offset, t.end - t.offset)) + "\"";
            error_ = DbfError(kSqlErrSyntax, "Грешка в SQL: очаква се " + std::string(expected) + ", а е намерено " +
                                                 found + " (знак " + std::to_string(t.offset + 1) + ")");
            failed_ = true;
        }
        // The fixed result lets a caller write "return Fail(...)" and lets the Expect methods join
        // it with "||".
        return false;
    }
    bool ExpectWord(std::string_view word) { return AcceptWord(word) || Fail(word); }
    bool ExpectSymbol(std::string_view s) { return AcceptSymbol(s) || Fail("\"" + std::string(s) + "\""); }

    // Quoted names do not count, so a name equal to one of these words can still be given in
    // quotes.
    bool IsClauseWord(const Token& t) const {
        if (t.kind != TokenKind::Name) return false;
        for (std::string_view w : kClauseWords)
            if (SameName(t.text, w)) return true;
        return false;
    }

    // SELECT is only looked at here, because ParseSelect reads the word itself; the other first
    // words are consumed. After a failure st is left half filled, and Run returns the error
    // instead of it.
    bool ParseStatementBody(Statement& st) {
        if (IsWord("SELECT")) {
            st.kind = Statement::Kind::Select;
            st.select = std::make_unique<Select>();
            return ParseSelect(*st.select);
        }
        if (AcceptWord("INSERT")) {
            st.kind = Statement::Kind::Insert;
            if (!ExpectWord("INTO") || !ParseTableName(st.table)) return false;
            // Without a column list st.columns stays empty. The number of columns is not compared
            // with the number of values here.
            if (AcceptSymbol("(")) {
                do {
                    std::string name;
                    if (!ParseName(name, "име на поле")) return false;
                    st.columns.push_back(std::move(name));
                } while (AcceptSymbol(","));
                if (!ExpectSymbol(")")) return false;
            }
            // Takes one row of values; a comma after its closing parenthesis is left over and
            // fails in Run.
            if (AcceptWord("VALUES")) {
                if (!ExpectSymbol("(")) return false;
                do {
                    ExprPtr e = ParseExpr();
                    if (!e) return false;
                    st.values.push_back(std::move(e));
                } while (AcceptSymbol(","));
                return ExpectSymbol(")");
            }
            if (IsWord("SELECT")) {
                st.select = std::make_unique<Select>();
                return ParseSelect(*st.select);
            }
            return Fail("VALUES или SELECT");
        }
        if (AcceptWord("UPDATE")) {
            st.kind = Statement::Kind::Update;
            if (!ParseTableName(st.table)) return false;
            ParseAlias(st.table.alias, false);
            if (!ExpectWord("SET")) return false;
            do {
                std::string name, qualifier;
                if (!ParseName(name, "име на поле")) return false;
                if (AcceptSymbol(".")) {
                    qualifier = name;
                    if (!ParseName(name, "име на поле")) return false;
                }
                if (!ExpectSymbol("=")) return false;
                ExprPtr e = ParseExpr();
                if (!e) return false;
                // Columns and values grow together, so values[i] is always the new value of
                // columns[i].
                st.columns.push_back(std::move(name));
                st.values.push_back(std::move(e));
            } while (AcceptSymbol(","));
            if (AcceptWord("WHERE") && !(st.where = ParseExpr())) return false;
            return true;
        }
        if (AcceptWord("DELETE")) {
            st.kind = Statement::Kind::Delete;
            if (!ExpectWord("FROM") || !ParseTableName(st.table)) return false;
            ParseAlias(st.table.alias, false);
            if (AcceptWord("WHERE") && !(st.where = ParseExpr())) return false;
            return true;
        }
        if (AcceptWord("CREATE")) {
            st.kind = Statement::Kind::CreateTable;
            if (!ExpectWord("TABLE") || !ParseTableName(st.table) || !ExpectSymbol("(")) return false;
            do {
                ColumnDef def;
                if (!ParseName(def.name, "име на поле")) return false;
                // Any bare word passes as a type; whether it is a known one is not decided here.
                if (Peek().kind != TokenKind::Name) return Fail("тип на поле");
                def.type = AsciiUpper(Peek().text);
                Advance();
                // The second word may be missing and is not stored: both spellings give the type
                // "DOUBLE".
                if (def.type == "DOUBLE") AcceptWord("PRECISION");
                if (AcceptSymbol("(")) {
                    // Tells CHAR(0) from CHAR, which both have width 0.
                    def.sized = true;
                    if (!ParseSmallInt(def.width)) return false;
                    if (AcceptSymbol(",") && !ParseSmallInt(def.decimals)) return false;
                    if (!ExpectSymbol(")")) return false;
                }
                st.defs.push_back(std::move(def));
            } while (AcceptSymbol(","));
            return ExpectSymbol(")");
        }
        return Fail("SELECT, INSERT, UPDATE, DELETE или CREATE TABLE");
    }

    // Digits only, so 1.5 and 1e3 are refused although they are Number tokens. The limit of 5
    // digits keeps the value at 99999 or less, which std::stoi can always convert.
    bool ParseSmallInt(int& out) {
        const Token& t = Peek();
        if (t.kind != TokenKind::Number || t.text.find_first_not_of("0123456789") != std::string::npos ||
            t.text.size() > 5)
            return Fail("цяло число");
        out = std::stoi(t.text);
        Advance();
        return true;
    }

    // Keywords are accepted as well, since only a name can stand in these places: INSERT INTO t
    // (ORDER) names a column ORDER. Text in apostrophes is not a name.
    bool ParseName(std::string& out, std::string_view what) {
        const Token& t = Peek();
        if (t.kind != TokenKind::Name && t.kind != TokenKind::QuotedString) return Fail(what);
        out = t.text;
        Advance();
        return true;
    }

    // A table's file name: 'name', "name", name or name.ext.
    bool ParseTableName(TableRef& ref) {
        const Token& t = Peek();
        if (t.kind == TokenKind::String || t.kind == TokenKind::QuotedString) {
            if (t.text.empty()) return Fail("име на таблица");
            ref.name = t.text;
            Advance();
            return true;
        }
        if (t.kind == TokenKind::Name && !IsClauseWord(t)) {
            ref.name = t.text;
            Advance();
            // The lexer splits abpo.dbf into three tokens, which are joined again here. A dot with
            // no bare word after it is left for the caller, and so is an extension that starts
            // with a digit.
            if (IsSymbol(".") && Peek(1).kind == TokenKind::Name) {
                Advance();
                ref.name += "." + Peek().text;
                Advance();
            }
            return true;
        }
        return Fail("име на таблица");
    }

    // [AS] alias; with AS an alias must follow.
    bool ParseAlias(std::string& out, bool quotedAllowed) {
        if (AcceptWord("AS")) {
            const Token& t = Peek();
            // After AS even a clause word is taken, because nothing but an alias can stand there.
            if (t.kind == TokenKind::Name ||
                (quotedAllowed && (t.kind == TokenKind::QuotedString || t.kind == TokenKind::String))) {
                out = t.text;
                Advance();
                return true;
            }
            return Fail("псевдоним");
        }
        const Token& t = Peek();
        // Without AS a clause word is left alone, so in "FROM t WHERE ..." the table gets no
        // alias. Finding no alias is a success and leaves out unchanged.
        if ((t.kind == TokenKind::Name && !IsClauseWord(t)) || (quotedAllowed && t.kind == TokenKind::QuotedString)) {
            out = t.text;
            Advance();
        }
        return true;
    }

    bool ParseTableRef(TableRef& ref) {
        // The word after the parenthesis is checked too; any other "(" goes to ParseTableName,
        // which reports that a table name is expected.
        if (IsSymbol("(") && IsWord("SELECT", 1)) {
            Advance();
            ref.sub = std::make_unique<Select>();
            if (!ParseSelect(*ref.sub) || !ExpectSymbol(")")) return false;
            ref.name = "(SELECT)";
        } else if (!ParseTableName(ref)) {
            return false;
        }
        return ParseAlias(ref.alias, false);
    }

    // Reads from the word SELECT up to the first token that cannot belong to the query. The caller
    // checks that token: a closing parenthesis for a subquery, the end of the text for a whole
    // statement.
    bool ParseSelect(Select& sel) {
        // The counter is shared with ParseExpr, so a subquery inside an expression costs two
        // levels. With queries nested through their select items, the 100th stands at depth 199
        // and still passes, while the 101st would need 201 and fails.
        if (++depth_ > kMaxDepth) return Fail("по-малко вложени заявки");
        if (!ExpectWord("SELECT")) return false;
        if (AcceptWord("DISTINCT"))
            sel.distinct = true;
        else
            AcceptWord("ALL");
        do {
            SelectItem item;
            if (AcceptSymbol("*")) {
                sel.items.push_back(std::move(item));
                // In a do-while loop "continue" goes to the condition, so a further item is still
                // read only after a comma.
                continue;
            }
            // Needs three tokens to tell "a.*" from "a.b". ParseExpr would take the "a" for a
            // column and leave ".*" unread.
            if (Peek().kind == TokenKind::Name && IsSymbol(".", 1) && IsSymbol("*", 2)) {
                item.starOf = Peek().text;
                Advance();
                Advance();
                Advance();
                sel.items.push_back(std::move(item));
                continue;
            }
            item.expr = ParseExpr();
            if (!item.expr) return false;
            // A result may be named by a quoted text, which tables do not allow. In apostrophes it
            // needs AS before it.
            if (!ParseAlias(item.alias, true)) return false;
            sel.items.push_back(std::move(item));
        } while (AcceptSymbol(","));

        // FROM is required: a SELECT of constants without a table is refused.
        if (!ExpectWord("FROM")) return false;
        TableRef first;
        if (!ParseTableRef(first)) return false;
        sel.from.push_back(std::move(first));
        // The joins form a flat list in the order written; each entry's join and on tell how it is
        // attached to the tables before it. The first table keeps Join::First and has no
        // condition.
        for (;;) {
            TableRef ref;
            if (AcceptSymbol(",")) {
                ref.join = TableRef::Join::Comma;
                if (!ParseTableRef(ref)) return false;
                sel.from.push_back(std::move(ref));
                continue;
            }
            if (AcceptWord("LEFT")) {
                ref.join = TableRef::Join::Left;
                AcceptWord("OUTER");
            } else if (AcceptWord("INNER")) {
                ref.join = TableRef::Join::Inner;
            } else if (IsWord("JOIN")) {
                // JOIN is only looked at, because the common line below reads it for all three
                // spellings.
                ref.join = TableRef::Join::Inner;
            } else {
                // RIGHT, FULL and CROSS also end the list. They are clause words and so no
                // aliases, and the statement then fails at that word.
                break;
            }
            if (!ExpectWord("JOIN") || !ParseTableRef(ref) || !ExpectWord("ON")) return false;
            ref.on = ParseExpr();
            if (!ref.on) return false;
            sel.from.push_back(std::move(ref));
        }
        // An absent WHERE leaves the pointer null, while a WHERE without a valid expression fails;
        // HAVING below works the same way.
        if (AcceptWord("WHERE") && !(sel.where = ParseExpr())) return false;
        if (AcceptWord("GROUP")) {
            if (!ExpectWord("BY")) return false;
            do {
                ExprPtr e = ParseExpr();
                if (!e) return false;
                sel.groupBy.push_back(std::move(e));
            } while (AcceptSymbol(","));
        }
        // Accepted without GROUP BY too; the parser does not relate the two.
        if (AcceptWord("HAVING") && !(sel.having = ParseExpr())) return false;
        if (AcceptWord("ORDER")) {
            if (!ExpectWord("BY")) return false;
            do {
                OrderItem item;
                item.expr = ParseExpr();
                if (!item.expr) return false;
                // Ascending is the default, so its two spellings are read and leave no mark.
                if (AcceptWord("DESC") || AcceptWord("DESCENDING"))
                    item.descending = true;
                else if (!AcceptWord("ASC"))
                    AcceptWord("ASCENDING");
                sel.orderBy.push_back(std::move(item));
            } while (AcceptSymbol(","));
        }
        // Lowered only on success: a failed SELECT ends the whole parse, and the count is not used
        // again.
        --depth_;
        return true;
    }

    // ---- expressions -------------------------------------------------------------------

    static ExprPtr Make(Expr::Kind kind) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        return e;
    }

    // Sets the expression's source text from its first token to the last one read, and its
    // height; an expression taller than the limit fails.
    ExprPtr Finish(ExprPtr e, size_t startToken) {
        if (!e) return e;
        // Leaves keep height 1. In "a OR b OR c" the first OR gets 2 and the second 3. A subquery
        // held in sub is not counted; the expressions inside it are limited on their own.
        for (const ExprPtr& a : e->args)
            e->height = std::max(e->height, a->height + 1);
        if (e->height > kMaxHeight) {
            Fail("по-малко вложени изрази");
            return nullptr;
        }
        const size_t from = tokens_[startToken].offset;
        // pos_ already stands after the expression, so its last token is the one before. The text
        // is cut from the statement and keeps the blanks and comments between tokens.
        const size_t last = pos_ > startToken ? pos_ - 1 : startToken;
        e->source = std::string(sql_.substr(from, tokens_[last].end - from));
        return e;
    }

    // start is the first token of the left operand, so the source of a chain always begins at its
    // first operand.
    ExprPtr Binary(std::string op, ExprPtr a, ExprPtr b, size_t start) {
        auto e = Make(Expr::Kind::Binary);
        e->op = std::move(op);
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return Finish(std::move(e), start);
    }

    // Entry for each nested expression: a part in parentheses, a function argument, an item of an
    // IN list. Counting here limits the recursion through them, and the count is lowered again
    // after a failure too.
    ExprPtr ParseExpr() {
        if (++depth_ > kMaxDepth) {
            Fail("по-малко вложени изрази");
            return nullptr;
        }
        ExprPtr e = ParseOr();
        --depth_;
        return e;
    }

    // Binds loosest: "a OR b AND c" becomes OR(a, AND(b, c)), because each side is read whole by
    // ParseAnd. The test of left ends the loop when Binary has refused a tree that is too tall.
    ExprPtr ParseOr() {
        const size_t start = pos_;
        ExprPtr left = ParseAnd();
        while (left && AcceptWord("OR")) {
            ExprPtr right = ParseAnd();
            if (!right) return nullptr;
            left = Binary("OR", std::move(left), std::move(right), start);
        }
        return left;
    }

    // The AND inside BETWEEN does not reach this loop, as ParsePredicate consumes it together with
    // the upper bound.
    ExprPtr ParseAnd() {
        const size_t start = pos_;
        ExprPtr left = ParseNot();
        while (left && AcceptWord("AND")) {
            ExprPtr right = ParseNot();
            if (!right) return nullptr;
            left = Binary("AND", std::move(left), std::move(right), start);
        }
        return left;
    }

    // Binds looser than a comparison: "NOT a = b" is NOT(a = b).
    ExprPtr ParseNot() {
        const size_t start = pos_;
        if (AcceptWord("NOT")) {
            // "NOT NOT NOT ..." calls this method again without passing ParseExpr, so it must
            // count its own depth.
            if (++depth_ > kMaxDepth) {
                Fail("по-малко вложени изрази");
                return nullptr;
            }
            ExprPtr inner = ParseNot();
            --depth_;
            if (!inner) return nullptr;
            auto e = Make(Expr::Kind::Unary);
            e->op = "NOT";
            e->args.push_back(std::move(inner));
            return Finish(std::move(e), start);
        }
        return ParsePredicate();
    }

    // Reads at most one comparison or test after the left operand. In "a = b = c" the second "="
    // is left over and fails in the caller; parentheses are needed to compare the result again.
    ExprPtr ParsePredicate() {
        const size_t start = pos_;
        ExprPtr left = ParseAdditive();
        if (!left) return nullptr;
        const Token& t = Peek();
        if (t.kind == TokenKind::Symbol && (t.text == "=" || t.text == "<>" || t.text == "!=" || t.text == "<" ||
                                            t.text == ">" || t.text == "<=" || t.text == ">=")) {
            // Both spellings of "not equal" are stored as "<>", so users of the tree meet one. The
            // text is taken before Advance, while t is still the current token.
            std::string op = t.text == "!=" ? "<>" : t.text;
            Advance();
            ExprPtr right = ParseAdditive();
            if (!right) return nullptr;
            return Binary(std::move(op), std::move(left), std::move(right), start);
        }
        if (AcceptWord("IS")) {
            auto e = Make(Expr::Kind::IsNull);
            e->negated = AcceptWord("NOT");
            if (!ExpectWord("NULL")) return nullptr;
            e->args.push_back(std::move(left));
            return Finish(std::move(e), start);
        }
        bool negated = false;
        // NOT is consumed only when the word after it shows that it belongs to this test;
        // otherwise it stays unread.
        if (IsWord("NOT") && (IsWord("LIKE", 1) || IsWord("IN", 1) || IsWord("BETWEEN", 1))) {
            negated = true;
            Advance();
        }
        if (AcceptWord("LIKE")) {
            auto e = Make(Expr::Kind::Like);
            e->negated = negated;
            // The operands go in as written, value first, while the like() function of SQLite
            // takes the pattern first. The pattern is read by ParseAdditive, so an AND after it
            // goes back to ParseAnd.
            e->args.push_back(std::move(left));
            ExprPtr pattern = ParseAdditive();
            if (!pattern) return nullptr;
            e->args.push_back(std::move(pattern));
            if (AcceptWord("ESCAPE")) {
                ExprPtr esc = ParseAdditive();
                if (!esc) return nullptr;
                e->args.push_back(std::move(esc));
            }
            return Finish(std::move(e), start);
        }
        if (AcceptWord("IN")) {
            auto e = Make(Expr::Kind::In);
            e->negated = negated;
            // The value is always args[0] and the list starts at args[1]. With a subquery args
            // holds the value alone and sub is set.
            e->args.push_back(std::move(left));
            if (!ExpectSymbol("(")) return nullptr;
            if (IsWord("SELECT")) {
                e->sub = std::make_unique<Select>();
                if (!ParseSelect(*e->sub)) return nullptr;
            } else {
                // Needs at least one item: "IN ()" fails because ParseExpr finds no expression.
                do {
                    ExprPtr item = ParseExpr();
                    if (!item) return nullptr;
                    e->args.push_back(std::move(item));
                } while (AcceptSymbol(","));
            }
            if (!ExpectSymbol(")")) return nullptr;
            return Finish(std::move(e), start);
        }
        if (AcceptWord("BETWEEN")) {
            auto e = Make(Expr::Kind::Between);
            e->negated = negated;
            e->args.push_back(std::move(left));
            ExprPtr low = ParseAdditive();
            // This AND separates the bounds. In "x BETWEEN 1 AND 5 AND y" the first AND is read
            // here and the second by ParseAnd, which gives AND(x BETWEEN 1 AND 5, y).
            if (!low || !ExpectWord("AND")) return nullptr;
            ExprPtr high = ParseAdditive();
            if (!high) return nullptr;
            e->args.push_back(std::move(low));
            e->args.push_back(std::move(high));
            return Finish(std::move(e), start);
        }
        if (negated) {
            Fail("LIKE, IN или BETWEEN");
            return nullptr;
        }
        return left;
    }

    // Groups from the left: 10 - 4 - 3 becomes (10 - 4) - 3, which is 3; grouped from the right it
    // would be 9.
    ExprPtr ParseAdditive() {
        const size_t start = pos_;
        ExprPtr left = ParseMultiplicative();
        while (left && (IsSymbol("+") || IsSymbol("-"))) {
            std::string op = Peek().text;
            Advance();
            ExprPtr right = ParseMultiplicative();
            if (!right) return nullptr;
            left = Binary(std::move(op), std::move(left), std::move(right), start);
        }
        return left;
    }

    // Reads whole products for ParseAdditive, so a + b * c adds a to b * c. Division also groups
    // from the left: 8 / 4 / 2 is 1.
    ExprPtr ParseMultiplicative() {
        const size_t start = pos_;
        ExprPtr left = ParseConcat();
        while (left && (IsSymbol("*") || IsSymbol("/"))) {
            std::string op = Peek().text;
            Advance();
            ExprPtr right = ParseConcat();
            if (!right) return nullptr;
            left = Binary(std::move(op), std::move(left), std::move(right), start);
        }
        return left;
    }

    // "||" binds tighter than "*" and "/", as in SQLite: 2 * a || b is 2 * (a || b).
    ExprPtr ParseConcat() {
        const size_t start = pos_;
        ExprPtr left = ParseUnary();
        while (left && AcceptSymbol("||")) {
            ExprPtr right = ParseUnary();
            if (!right) return nullptr;
            left = Binary("||", std::move(left), std::move(right), start);
        }
        return left;
    }

    // A sign binds tightest and stays a node of its own: -5 is "-" over the number 5. Two minus
    // signs need a blank between them, because "--" starts a comment.
    ExprPtr ParseUnary() {
        const size_t start = pos_;
        if (IsSymbol("-") || IsSymbol("+")) {
            std::string op = Peek().text;
            Advance();
            if (++depth_ > kMaxDepth) {
                Fail("по-малко вложени изрази");
                return nullptr;
            }
            ExprPtr inner = ParseUnary();
            --depth_;
            if (!inner) return nullptr;
            auto e = Make(Expr::Kind::Unary);
            e->op = std::move(op);
            e->args.push_back(std::move(inner));
            return Finish(std::move(e), start);
        }
        // Also sets the source of plain names and literals. For a part in parentheses it runs a
        // second time, from the opening one, so the source becomes "(a + b)" where it was "a + b".
        return Finish(ParsePrimary(), start);
    }

    ExprPtr ParsePrimary() {
        const Token t = Peek();
        switch (t.kind) {
        case TokenKind::Number: {
            auto e = Make(Expr::Kind::Number);
            e->text = t.text;
            Advance();
            return e;
        }
        case TokenKind::String:
        case TokenKind::QuotedString: {
            // A double-quoted text standing alone is a value here, not a column. It names a column
            // only after a dot, in ParseNamed.
            auto e = Make(Expr::Kind::String);
            e->text = t.text;
            Advance();
            return e;
        }
        case TokenKind::Param: {
            auto e = Make(Expr::Kind::Param);
            e->text = t.text;
            Advance();
            return e;
        }
        case TokenKind::Symbol:
            if (t.text == "(") {
                Advance();
                // A SELECT in parentheses becomes a Subquery node. Other parentheses add no node,
                // as the shape of the tree already holds the grouping.
                if (IsWord("SELECT")) {
                    auto e = Make(Expr::Kind::Subquery);
                    e->sub = std::make_unique<Select>();
                    if (!ParseSelect(*e->sub) || !ExpectSymbol(")")) return nullptr;
                    return e;
                }
                ExprPtr inner = ParseExpr();
                if (!inner || !ExpectSymbol(")")) return nullptr;
                return inner;
            }
            break;
        case TokenKind::Name:
            return ParseNamed();
        case TokenKind::End:
            break;
        }
        Fail("израз");
        return nullptr;
    }

    // The order of the tests decides what a word means: literal, CAST, function call, refused
    // keyword, and a column last. So a bare NULL, TRUE or FALSE cannot name a column.
    ExprPtr ParseNamed() {
        const Token t = Peek();
        if (SameName(t.text, "NULL")) {
            Advance();
            return Make(Expr::Kind::Null);
        }
        if (SameName(t.text, "TRUE") || SameName(t.text, "FALSE")) {
            auto e = Make(Expr::Kind::Bool);
            e->text = SameName(t.text, "TRUE") ? "1" : "0";
            Advance();
            return e;
        }
        // Without the parenthesis CAST is an ordinary word and is read further down as a column.
        if (SameName(t.text, "CAST") && IsSymbol("(", 1)) {
            Advance();
            Advance();
            auto e = Make(Expr::Kind::Cast);
            ExprPtr inner = ParseExpr();
            if (!inner || !ExpectWord("AS")) return nullptr;
            e->args.push_back(std::move(inner));
            if (Peek().kind != TokenKind::Name) {
                Fail("тип");
                return nullptr;
            }
            e->castType = AsciiUpper(Peek().text);
            Advance();
            // The size may be missing; width and decimals then stay 0.
            if (AcceptSymbol("(")) {
                if (!ParseSmallInt(e->castWidth)) return nullptr;
                if (AcceptSymbol(",") && !ParseSmallInt(e->castDecimals)) return nullptr;
                if (!ExpectSymbol(")")) return nullptr;
            }
            if (!ExpectSymbol(")")) return nullptr;
            return e;
        }
        // Tested before the clause words, so LEFT(x, 3) is read as a function although LEFT also
        // starts a join. The name is stored in text, and whether such a function exists is not
        // checked here.
        if (IsSymbol("(", 1)) {
            auto e = Make(Expr::Kind::Function);
            e->text = AsciiUpper(t.text);
            Advance();
            Advance();
            if (AcceptSymbol("*")) {
                e->star = true;
            } else if (!IsSymbol(")")) {
                // DISTINCT is accepted for any function name, and an empty list, as in F(), gives
                // no arguments.
                e->distinct = AcceptWord("DISTINCT");
                do {
                    ExprPtr arg = ParseExpr();
                    if (!arg) return nullptr;
                    e->args.push_back(std::move(arg));
                } while (AcceptSymbol(","));
            }
            if (!ExpectSymbol(")")) return nullptr;
            return e;
        }
        // Keeps a keyword from passing as a column: "SELECT FROM t" fails at FROM instead of
        // selecting a column of that name.
        if (IsClauseWord(t) || SameName(t.text, "NOT") || SameName(t.text, "AND") || SameName(t.text, "OR")) {
            Fail("израз");
            return nullptr;
        }
        auto e = Make(Expr::Kind::Column);
        e->text = t.text;
        Advance();
        // The first word was taken for the column and moves to qualifier when a name follows the
        // dot: a.XA gives qualifier "a" and text "XA". After a dot keywords are accepted too, so
        // t.ORDER is a column.
        if (IsSymbol(".") && (Peek(1).kind == TokenKind::Name || Peek(1).kind == TokenKind::QuotedString)) {
            Advance();
            e->qualifier = std::move(e->text);
            e->text = Peek().text;
            Advance();
        }
        return e;
    }

    std::string_view sql_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    // Levels of SELECT, nested expressions, NOT and signs that are open now, counted together
    // against kMaxDepth.
    int depth_ = 0;
    bool failed_ = false;
    Status error_;
};

} // namespace

// The whole text is tokenized first, so a bad character near the end is reported before a grammar
// error near the start. The tree holds its own copies of all texts, so sql need not outlive the
// call.
Result<Statement> ParseStatement(std::string_view sql) {
    Result<std::vector<Token>> tokens = Tokenize(sql);
    if (!tokens.ok()) return tokens.status();
    Parser parser(sql, std::move(tokens.value()));
    return parser.Run();
}

} // namespace qm::sql
