// Reads one statement of the dialect into the tree of sqlast.h: SELECT (with joins, GROUP
// BY, HAVING, ORDER BY), INSERT ... VALUES and INSERT ... SELECT, UPDATE ... SET, DELETE
// and CREATE TABLE. Names are not resolved here. A trailing ";" is allowed.
//
// Double-quoted text is a table's file name where a table stands (after FROM, JOIN, INTO,
// UPDATE, TABLE and a comma in FROM), a column after "qualifier.", an alias after AS, and
// a string literal anywhere else.
#pragma once

#include "platform/dbase/dbferror.h"
#include "platform/sql/sqlast.h"

#include <string_view>

namespace qm::sql {

// Fails with kSqlErrSyntax and a message naming what was expected and what was found.
Result<Statement> ParseStatement(std::string_view sql);

} // namespace qm::sql
