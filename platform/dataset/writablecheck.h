// Whether tables can be written, asked before the first of several writes: a command that
// writes a row into one table and then fails on the next would leave the two disagreeing.
//
// Folders are file-system paths with a trailing '/'; names are Windows-1251. Main thread
// only.
#pragma once

#include "core/result.h"

#include <string>
#include <vector>

namespace qm {

// Opens each table file of the folder anew for writing, and as a table, and closes it again:
// the first that is missing gives "Таблица " + name + " липсва.", the first that cannot be
// written "Таблица " + name + " не може да бъде записвана: " + the reason + "."
// (Windows-1251).
Status CheckTablesWritable(const std::string& folder, const std::vector<std::string>& tables);

} // namespace qm
