/*
 * Keeps the open tables in a vector ordered by last use and closes from the front when room is
 * needed. A table calls MakeRoom before it opens and Add once it is open; its Close calls back
 * into Remove, so the list changes while the closing loops run.
 */
#include "db/tables/dbfcache.h"

#include "db/tables/dbfile.h"

#include <algorithm>

namespace qm {

tdbfilecache* DbfCache = nullptr;

void MakeDbfCache() {
    if (!DbfCache) DbfCache = new tdbfilecache();
}

void FreeDbfCache() {
    // The pointer is cleared only after the destructor, because each table closed by it still
    // reaches the cache through DbfCache to remove itself.
    delete DbfCache;
    DbfCache = nullptr;
}

tdbfilecache::tdbfilecache() {
    items_.reserve(8);
}

tdbfilecache::~tdbfilecache() {
    CloseAll();
}

bool tdbfilecache::Holds(const tdbfile* table) const {
    return std::find(items_.begin(), items_.end(), table) != items_.end();
}

void tdbfilecache::Add(tdbfile* table) {
    if (Holds(table)) {
        // Held twice, a table would be counted twice and others closed too early.
        Touch(table);
        return;
    }
    items_.push_back(table);
}

void tdbfilecache::Touch(tdbfile* table) {
    if (items_.empty() || items_.back() == table) return;
    auto it = std::find(items_.begin(), items_.end(), table);
    if (it == items_.end()) return;
    items_.erase(it);
    items_.push_back(table);
}

void tdbfilecache::Remove(tdbfile* table) {
    auto it = std::find(items_.begin(), items_.end(), table);
    if (it != items_.end()) items_.erase(it);
}

void tdbfilecache::MakeRoom(int n) {
    // With 20 tables held and n = 1, 21 exceeds the limit, so one is closed and 19 stay.
    while (!items_.empty() && n + HeldCount() > MaxOpenTables) {
        tdbfile* oldest = items_.front();
        oldest->Close(); // takes itself out of the list
        // Drops the entry if Close left it in place; otherwise the loop would never end.
        if (!items_.empty() && items_.front() == oldest) items_.erase(items_.begin());
    }
}

void tdbfilecache::CloseAll() {
    while (!items_.empty()) {
        tdbfile* last = items_.back();
        last->Close();
        if (!items_.empty() && items_.back() == last) items_.pop_back();
    }
}

} // namespace qm
