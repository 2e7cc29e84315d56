// The fuzz target of the SQL translator: any bytes are prepared as a statement of the
// dialect over a folder of two small tables and a view (made once per process, in the
// temporary folder). A refusal must say why, and the SQL engine must never refuse as
// malformed what the translator made of a statement it took; a SELECT that is taken names
// its columns apart and reads its rows. Statements that change tables are prepared only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace qm::test {

int FuzzSqlTranslator(const uint8_t* data, size_t size);

// The folder the statements run in.
const std::filesystem::path& SqlFuzzFolder();

} // namespace qm::test
