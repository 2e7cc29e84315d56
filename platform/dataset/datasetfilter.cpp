/*
 * Turns a filter text into a tree of nodes and tests rows against it. Parse runs a
 * recursive-descent Parser that holds one token in tok_ and goes from Expression through Term and
 * Factor to Operand, so OR binds loosest, then AND, then NOT. Field names become places in the
 * expression's name list, and Evaluate's callback supplies values by those places. The first error
 * stays in error_, and a null node carries the failure up to Run. Evaluate walks the finished tree
 * and leaves comparing values to CompareDataValues.
 */
#include "platform/dataset/datasetfilter.h"

#include "platform/dataset/datasetfield.h"

#include "platform/dbase/dbfformat.h"

#include "core/codepage.h"
#include "core/textutil.h"

#include <charconv>
#include <optional>

namespace qm {

namespace {

enum class Op : uint8_t { Eq, Ne, Lt, Gt, Le, Ge };

enum class Tok : uint8_t { End, Name, Text, Number, LParen, RParen, Compare };

// kind decides which members count: text for Name and Text, number for Number, op for Compare. The
// others keep their defaults.
struct Token {
    Tok kind = Tok::End;
    std::string text; // names and texts; keywords are names
    double number = 0;
    Op op = Op::Eq;
    size_t at = 0; // 0-based place in the expression
};

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// word must be given in capitals, since only the token's letters are folded. A quoted name also
// matches here, so callers test quotedName_ as well.
bool IsKeyword(const Token& t, std::string_view word) {
    if (t.kind != Tok::Name || t.text.size() != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = t.text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i]) return false;
    }
    return true;
}

} // namespace

// Or, And and Compare use both children; Not, IsNull and Truth use only left; Field and Literal
// have none. op belongs to Compare, negate to IsNull, field to Field (a place in the name list)
// and value to Literal.
struct tfilterexpr::Node {
    enum class Kind : uint8_t { Or, And, Not, Compare, IsNull, Truth, Field, Literal };
    Kind kind = Kind::Literal;
    Op op = Op::Eq;
    bool negate = false; // IS NOT NULL
    size_t field = 0;
    DbfValue value;
    std::unique_ptr<Node> left, right;
};

namespace {

using Node = tfilterexpr::Node;

class Parser {
public:
    Parser(std::string_view text, std::vector<std::string>& names) : text_(text), names_(names) {}

    // Loads the first token before Expression, because each parsing method expects its first token
    // in tok_ and leaves there the first one it did not use.
    Result<std::unique_ptr<Node>> Run() {
        if (!Advance()) return error_;
        std::unique_ptr<Node> root = Expression();
        if (!root) return error_;
        // A complete expression may be followed by leftovers, as in "A=1 B", which would otherwise
        // be ignored silently.
        if (tok_.kind != Tok::End) return Fail("очаква се край на израза");
        return root;
    }

private:
    Status Fail(std::string_view what) {
        // Only the first error is kept, so later calls cannot hide the original cause. The place
        // is the start of the current token, counted from 1.
        if (error_.ok())
            error_ = DbfError(kDbfErrValue, "Филтър \"" + Win1251ToUtf8(text_) + "\": " + std::string(what) +
                                                " (знак " + std::to_string(tok_.at + 1) + ")");
        return error_;
    }

    // Reads the next token into tok_; false on a bad character.
    bool Advance() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
        tok_ = Token{};
        tok_.at = pos_;
        quotedName_ = false;
        // The end of the text is a normal End token, not a failure. An empty filter therefore
        // fails only in Operand, which finds no operand.
        if (pos_ >= text_.size()) return true;
        const char c = text_[pos_];
        if (c == '(' || c == ')') {
            tok_.kind = c == '(' ? Tok::LParen : Tok::RParen;
            ++pos_;
            return true;
        }
        if (c == '=' || c == '<' || c == '>' || c == '!') {
            tok_.kind = Tok::Compare;
            // A NUL serves as the next character at the end of the text, so a final "<" is still
            // read as a plain Lt.
            const char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
            pos_ += 1;
            // '=' never joins with the character after it, so "=>" becomes two comparison tokens
            // and Operand refuses the second.
            if (c == '=') {
                tok_.op = Op::Eq;
            } else if (c == '!') {
                if (n != '=') return Bad("непознат знак");
                tok_.op = Op::Ne;
                ++pos_;
            } else if (c == '<' && n == '>') {
                tok_.op = Op::Ne;
                ++pos_;
            } else if (n == '=') {
                tok_.op = c == '<' ? Op::Le : Op::Ge;
                ++pos_;
            } else {
                tok_.op = c == '<' ? Op::Lt : Op::Gt;
            }
            return true;
        }
        if (c == '\'') return Quoted('\'', '\'', Tok::Text);
        if (c == '"') return Quoted('"', '"', Tok::Name);
        if (c == '[') return Quoted('[', ']', Tok::Name);
        // A sign belongs to the number only directly before a digit or a point; there is no
        // arithmetic, so "A-5" is a name followed by a number. Exponents are not read either:
        // "1e5" gives the number 1 and then the name e5.
        if (IsDigit(c) || ((c == '-' || c == '+' || c == '.') && pos_ + 1 < text_.size() &&
                           (IsDigit(text_[pos_ + 1]) || text_[pos_ + 1] == '.'))) {
            size_t end = pos_ + 1;
            while (end < text_.size() && (IsDigit(text_[end]) || text_[end] == '.'))
                ++end;
            std::string number(text_.substr(pos_, end - pos_));
            // std::from_chars accepts a leading minus but not a plus.
            if (number.front() == '+') number.erase(0, 1);
            double v = 0;
            const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
            // The whole run must be used up: for "1.2.3" the conversion stops before the second
            // point, and the token is refused.
            if (ec != std::errc() || ptr != number.data() + number.size()) return Bad("неправилно число");
            tok_.kind = Tok::Number;
            tok_.number = v;
            pos_ = end;
            return true;
        }
        if (IsNameStart(c)) {
            size_t end = pos_;
            while (end < text_.size() && IsNameChar(text_[end]))
                ++end;
            tok_.kind = Tok::Name;
            tok_.text = std::string(text_.substr(pos_, end - pos_));
            pos_ = end;
            return true;
        }
        return Bad("непознат знак");
    }

    // Records the error and returns false, so the token reader can fail in a single return.
    bool Bad(std::string_view what) {
        (void)Fail(what);
        return false;
    }

    // Reads up to the closing mark; tok_.at stays on the opening one, so an unclosed text is
    // reported where it begins.
    bool Quoted(char open, char close, Tok kind) {
        std::string out;
        size_t p = pos_ + 1;
        for (;;) {
            if (p >= text_.size()) return Bad(open == '\'' ? "незатворен текст" : "незатворено име");
            if (text_[p] == close) {
                // A doubled mark stands for itself: 'it''s' gives it's. Brackets have different
                // opening and closing marks, so a ']' always ends the name.
                if (open == close && p + 1 < text_.size() && text_[p + 1] == close) {
                    out += close;
                    p += 2;
                    continue;
                }
                break;
            }
            out += text_[p++];
        }
        pos_ = p + 1;
        tok_.kind = kind;
        tok_.text = std::move(out);
        // The empty text '' is a valid value, but an empty name cannot refer to a field.
        if (kind == Tok::Name && tok_.text.empty()) return Bad("празно име на поле");
        // A quoted name is never a keyword.
        if (kind == Tok::Name) quotedName_ = true;
        return true;
    }

    bool Next() { return Advance(); }

    std::unique_ptr<Node> Binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r) {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    // Joins terms from the left: "A OR B OR C" becomes (A OR B) OR C. Each term has already
    // gathered its ANDs, so "A OR B AND C" is A OR (B AND C).
    std::unique_ptr<Node> Expression() {
        std::unique_ptr<Node> left = Term();
        while (left && IsKeyword(tok_, "OR") && !quotedName_) {
            if (!Next()) return nullptr;
            std::unique_ptr<Node> right = Term();
            if (!right) return nullptr;
            left = Binary(Node::Kind::Or, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> Term() {
        std::unique_ptr<Node> left = Factor();
        while (left && IsKeyword(tok_, "AND") && !quotedName_) {
            if (!Next()) return nullptr;
            std::unique_ptr<Node> right = Factor();
            if (!right) return nullptr;
            left = Binary(Node::Kind::And, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> Factor() {
        if (IsKeyword(tok_, "NOT") && !quotedName_) {
            if (!Next()) return nullptr;
            // Calling Factor again lets NOT repeat and makes it cover a whole comparison: "NOT A=1
            // AND B=2" means (NOT A=1) AND B=2.
            std::unique_ptr<Node> inner = Factor();
            if (!inner) return nullptr;
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Not;
            n->left = std::move(inner);
            return n;
        }
        if (tok_.kind == Tok::LParen) {
            if (!Next()) return nullptr;
            std::unique_ptr<Node> inner = Expression();
            if (!inner) return nullptr;
            if (tok_.kind != Tok::RParen) {
                (void)Fail("очаква се \")\"");
                return nullptr;
            }
            if (!Next()) return nullptr;
            // Parentheses enclose a condition, not an operand, so no comparison may follow:
            // "(A)=1" stops at '=' with an error.
            return inner;
        }
        std::unique_ptr<Node> left = Operand();
        if (!left) return nullptr;
        // A factor takes at most one comparison, so "A<B<C" is refused at the second '<'.
        if (tok_.kind == Tok::Compare) {
            const Op op = tok_.op;
            if (!Next()) return nullptr;
            std::unique_ptr<Node> right = Operand();
            if (!right) return nullptr;
            auto n = Binary(Node::Kind::Compare, std::move(left), std::move(right));
            n->op = op;
            return n;
        }
        if (IsKeyword(tok_, "IS") && !quotedName_) {
            if (!Next()) return nullptr;
            bool negate = false;
            if (IsKeyword(tok_, "NOT") && !quotedName_) {
                negate = true;
                if (!Next()) return nullptr;
            }
            // A quoted "NULL" is a field name and does not complete IS.
            if (!IsKeyword(tok_, "NULL") || quotedName_) {
                (void)Fail("очаква се NULL");
                return nullptr;
            }
            if (!Next()) return nullptr;
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::IsNull;
            n->negate = negate;
            n->left = std::move(left);
            return n;
        }
        // A lone operand gets a Truth node, so Eval is never handed a bare field or literal.
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Truth;
        n->left = std::move(left);
        return n;
    }

    std::unique_ptr<Node> Operand() {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Literal;
        switch (tok_.kind) {
        case Tok::Text:
            n->value = tok_.text;
            break;
        case Tok::Number:
            n->value = tok_.number;
            break;
        case Tok::Name:
            // Quoting is how a field named like a keyword is reached: [NULL] reads the field, NULL
            // is the value none.
            if (!quotedName_ && IsKeyword(tok_, "NULL")) {
                n->value = DbfValue{};
            } else if (!quotedName_ && (IsKeyword(tok_, "TRUE") || IsKeyword(tok_, "FALSE"))) {
                // At this point the word is TRUE or FALSE, so the test itself gives the value.
                n->value = IsKeyword(tok_, "TRUE");
            } else if (!quotedName_ && (IsKeyword(tok_, "AND") || IsKeyword(tok_, "OR") || IsKeyword(tok_, "NOT") ||
                                        IsKeyword(tok_, "IS"))) {
                (void)Fail("очаква се поле или стойност");
                return nullptr;
            } else {
                n->kind = Node::Kind::Field;
                n->field = Slot(tok_.text);
            }
            break;
        default:
            (void)Fail("очаква се поле или стойност");
            return nullptr;
        }
        if (!Next()) return nullptr;
        return n;
    }

    // Names equal under DbfSameName share one place, and the first spelling is kept. Names are
    // only appended, so places already stored in nodes stay valid.
    size_t Slot(const std::string& name) {
        for (size_t i = 0; i < names_.size(); ++i)
            if (DbfSameName(names_[i], name)) return i;
        names_.push_back(name);
        return names_.size() - 1;
    }

    std::string_view text_;
    std::vector<std::string>& names_;
    size_t pos_ = 0;
    Token tok_;
    bool quotedName_ = false; // the current name token was quoted
    Status error_;
};

DbfValue OperandValue(const Node& n, const std::function<DbfValue(size_t)>& field) {
    return n.kind == Node::Kind::Field ? field(n.field) : n.value;
}

// The logic has two values, without an unknown state. Or and And stop as soon as the left side
// decides, so the callback may not be asked for every field.
bool Eval(const Node& n, const std::function<DbfValue(size_t)>& field) {
    switch (n.kind) {
    case Node::Kind::Or:
        return Eval(*n.left, field) || Eval(*n.right, field);
    case Node::Kind::And:
        return Eval(*n.left, field) && Eval(*n.right, field);
    case Node::Kind::Not:
        // A comparison with none is false, so NOT makes it true: with STATUS none, "NOT STATUS=1"
        // passes the row while "STATUS<>1" does not.
        return !Eval(*n.left, field);
    case Node::Kind::IsNull: {
        const bool none = std::holds_alternative<std::monostate>(OperandValue(*n.left, field));
        // Differing flags mean true: IS NULL (negate false) passes on none, IS NOT NULL (negate
        // true) passes on a value.
        return none != n.negate;
    }
    case Node::Kind::Truth: {
        const DbfValue v = OperandValue(*n.left, field);
        if (const auto* b = std::get_if<bool>(&v)) return *b;
        if (const auto* d = std::get_if<double>(&v)) return *d != 0;
        // A lone text, date or none is false; even 'T' is not read as a truth here.
        return false;
    }
    case Node::Kind::Compare: {
        const std::optional<int> c = CompareDataValues(OperandValue(*n.left, field), OperandValue(*n.right, field));
        // Without a result every operator fails, Ne included, so neither "A=NULL" nor "A<>NULL"
        // ever passes a row.
        if (!c) return false;
        switch (n.op) {
        case Op::Eq:
            return *c == 0;
        case Op::Ne:
            return *c != 0;
        case Op::Lt:
            return *c < 0;
        case Op::Gt:
            return *c > 0;
        case Op::Le:
            return *c <= 0;
        case Op::Ge:
            return *c >= 0;
        }
        return false;
    }
    // Field and Literal nodes are read through OperandValue by their parent node.
    default:
        return false;
    }
}

} // namespace

// Defined here and not in the header because destroying root_ needs the complete Node.
tfilterexpr::tfilterexpr() = default;
tfilterexpr::~tfilterexpr() = default;

// The expression is created first because the parser fills its name list directly. When parsing
// fails it is discarded along with the names gathered so far.
Result<std::unique_ptr<tfilterexpr>> tfilterexpr::Parse(std::string_view text) {
    std::unique_ptr<tfilterexpr> expr(new tfilterexpr());
    Parser parser(text, expr->names_);
    Result<std::unique_ptr<Node>> root = parser.Run();
    if (!root.ok()) return root.status();
    expr->root_ = std::move(root.value());
    return expr;
}

// Without a tree the result is false. The callback must accept every place in FieldNames().
bool tfilterexpr::Evaluate(const std::function<DbfValue(size_t field)>& field) const {
    return root_ && Eval(*root_, field);
}

} // namespace qm
