/*
 * Stores records of one fixed size in equal pages and numbers them from 0 in the order they are
 * added. Every page but the last is full, which lets Append, AppendCopies and TakeRecords find a
 * place from count_ and perPage_ alone. A store made by InitFreeList can also give records back:
 * FreeRec chains them through their own first bytes and AllocRec reuses them before appending.
 * Each store is listed with the engine from construction to destruction.
 */
#include "core/recordstore.h"

#include "core/engine.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qm {

trecordstore::trecordstore(uint16_t pageSize, int32_t recordSize, std::string_view name)
    : trecordstore(pageSize, recordSize, name, false) {}

// A page of 4096 bytes holds 40 records of 100 and leaves 96 bytes unused. A size of zero or less
// gives perPage_ 0 without dividing, and the throw comes before the store is registered, so no
// dangling pointer stays in the list.
trecordstore::trecordstore(uint16_t pageSize, int32_t recordSize, std::string_view name, bool freeList)
    : perPage_(recordSize > 0 ? pageSize / recordSize : 0), recordSize_(recordSize), pageSize_(pageSize),
      freeList_(freeList), name_(name.substr(0, NameLength)), memory_(pageSize) {
    if (perPage_ <= 0)
        throw RecordStoreError("record store " + name_ + ": record size " + std::to_string(recordSize) +
                               " does not fit a page of " + std::to_string(pageSize) + " bytes");
    // Multiplied in 64 bits and capped, because record numbers are int32_t.
    capacity_ = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(perPage_) * PageLimit, std::numeric_limits<int32_t>::max()));
    registeredIn_ = &Engine().RecordStores;
    registeredIn_->push_back(this);
}

// A freed record holds a 4-byte link, so smaller records get null; one too big for the page throws
// instead.
std::unique_ptr<trecordstore> trecordstore::InitFreeList(uint16_t pageSize, int32_t recordSize, std::string_view name) {
    if (recordSize < 4) return nullptr;
    return std::unique_ptr<trecordstore>(new trecordstore(pageSize, recordSize, name, true));
}

trecordstore::~trecordstore() {
    std::erase(*registeredIn_, this);
}

void trecordstore::BadRecord(int32_t n) const {
    throw RecordStoreError("record store " + name_ + ": record " + std::to_string(n) + " of " + std::to_string(count_));
}

void trecordstore::Get(int32_t n, void* buffer) const {
    std::memcpy(buffer, RecPtr(n), static_cast<size_t>(recordSize_));
}

// A number outside the store is ignored silently; Put never adds a record.
void trecordstore::Put(int32_t n, const void* buffer) {
    if (n < 0 || n >= count_) return;
    std::memcpy(RecPtr(n), buffer, static_cast<size_t>(recordSize_));
}

int32_t trecordstore::Append(const void* buffer) {
    if (count_ >= capacity_)
        throw RecordStoreError("record store " + name_ + ": full at " + std::to_string(count_) + " records");
    const int32_t n = count_;
    // Every page but the last is full: the new record follows the last one or begins a new
    // page. Found without the division RecPtr makes, as readers append millions one by one.
    int64_t pageStart = int64_t(PageCount() - 1) * perPage_;
    // With 40 records a page, record 40 finds pageStart 0 and begins page two; in an empty store
    // pageStart is -40, so record 0 begins the first.
    if (n == pageStart + perPage_) {
        pages_.push_back(memory_.NewPage());
        pageStart = n;
    }
    ++count_;
    std::memcpy(pages_.back() + static_cast<size_t>(n - pageStart) * static_cast<size_t>(recordSize_), buffer,
                static_cast<size_t>(recordSize_));
    return n;
}

void trecordstore::AppendCopies(int32_t count, const void* buffer) {
    if (count <= 0) return;
    // Checked for the whole count up front, so a refused call adds nothing.
    if (int64_t(count_) + count > capacity_)
        throw RecordStoreError("record store " + name_ + ": full at " + std::to_string(count_) + " records");
    // The first copy goes by Append, which begins a page when one is needed; the rest of
    // that page is filled by doubling what is already copied.
    while (count > 0) {
        const int32_t n = Append(buffer);
        // With 40 a page, 38 present and 5 to add, the first round fills 2 places and the second
        // puts 3 on a new page.
        const int32_t inPage = std::min(count, perPage_ - n % perPage_);
        std::byte* first = pages_.back() + static_cast<size_t>(n % perPage_) * static_cast<size_t>(recordSize_);
        const size_t total = static_cast<size_t>(inPage) * static_cast<size_t>(recordSize_);
        // Each step copies at most the bytes already done, so source and target never overlap.
        for (size_t done = static_cast<size_t>(recordSize_); done < total; done *= 2)
            std::memcpy(first + done, first, std::min(done, total - done));
        // Append counted one copy only; the next round's Append needs the full count.
        count_ = n + inPage;
        count -= inPage;
    }
}

int32_t trecordstore::AllocRec(const void* buffer) {
    if (freeHead_ < 0) return Append(buffer);
    const int32_t n = freeHead_;
    int32_t next = -1;
    std::memcpy(&next, RecPtr(n), sizeof next);
    // The link lay in the record's own bytes, so a write to a freed record may have changed it; it
    // is checked before it becomes the new head.
    if (next < -1 || next >= count_)
        throw RecordStoreError("record store " + name_ + ": free record " + std::to_string(n) + " links to " +
                               std::to_string(next));
    freeHead_ = next;
    std::memcpy(RecPtr(n), buffer, static_cast<size_t>(recordSize_));
    return n;
}

int32_t trecordstore::TakeRecords(trecordstore& from) {
    if (from.recordSize_ != recordSize_ || from.pageSize_ != pageSize_ || from.freeList_ || freeList_ || &from == this)
        throw RecordStoreError("record store " + name_ + ": cannot take the records of " + from.name_);
    if (int64_t(count_) + from.count_ > capacity_)
        throw RecordStoreError("record store " + name_ + ": full at " + std::to_string(count_) + " records");
    const int32_t first = count_;
    // Whole pages can be handed over only when no partly filled page would end up in the middle;
    // otherwise records are copied singly. Either way record k of from becomes first + k.
    if (count_ % perPage_ == 0) {
        pages_.reserve(pages_.size() + from.pages_.size());
        pages_.insert(pages_.end(), from.pages_.begin(), from.pages_.end());
        memory_.Take(from.memory_);
        count_ += from.count_;
    } else {
        for (int32_t n = 0; n < from.count_; ++n)
            Append(from.RecPtr(n));
    }
    from.pages_.clear();
    from.memory_.Clear();
    from.count_ = 0;
    return first;
}

// The last freed is reused first: after freeing 5 and then 8, record 8 links to 5 and AllocRec
// returns 8, then 5. count_ does not fall.
void trecordstore::FreeRec(int32_t n) {
    if (!freeList_ || n < 0 || n >= count_) return;
    std::memcpy(RecPtr(n), &freeHead_, sizeof freeHead_);
    freeHead_ = n;
}

} // namespace qm
