// Filter expressions of datasets: "STATUS=0 or STATUS=2", "STATUS>3", "otdel='  12'".
//
//   expression := term { OR term }
//   term       := factor { AND factor }
//   factor     := NOT factor | '(' expression ')' | operand [ compare operand | IS [NOT] NULL ]
//   compare    := = | <> | != | < | > | <= | >=
//   operand    := field name | "field name" | [field name] | 'text' | number | NULL | TRUE | FALSE
//
// Keywords and field names ignore ASCII case; a quote inside a text is written twice. A
// lone operand is true when it is a true truth or a number other than 0. Values compare as
// CompareDataValues (platform/dataset/datasetfield.h) does: texts in Windows-1251 byte order with
// trailing blanks ignored, a quoted number against a numeric field as a number; a
// comparison with none is false (only IS NULL finds it).
#pragma once

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbfvalue.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tfilterexpr {
public:
    // Parses the text; an error names what was expected and where (1-based character).
    static Result<std::unique_ptr<tfilterexpr>> Parse(std::string_view text);

    ~tfilterexpr();
    tfilterexpr(const tfilterexpr&) = delete;
    tfilterexpr& operator=(const tfilterexpr&) = delete;

    // The field names the expression reads, each once, in the order they first appear;
    // Evaluate asks for them by their place in this list.
    const std::vector<std::string>& FieldNames() const { return names_; }
    // Whether a row passes; field gives the value of the field at a place of FieldNames().
    bool Evaluate(const std::function<DbfValue(size_t field)>& field) const;

    struct Node;

private:
    tfilterexpr();
    std::unique_ptr<Node> root_;
    std::vector<std::string> names_;
};

} // namespace qm
