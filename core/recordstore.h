// `trecordstore`: fixed-size records numbered from 0 in large pages that are allocated
// one at a time and never move, so a record's address and number stay valid for the life
// of the store. A store built with a free list recycles released records. Main thread only.
//
// Every live store is listed in Engine().RecordStores from its constructor to its
// destructor. Record numbers outside 0..Count()-1 and an Append beyond the page limit are
// programming errors and raise RecordStoreError.
#pragma once

#include "core/baseobject.h"
#include "core/pagememory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qm {

class RecordStoreError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class trecordstore : public tbaseobject {
public:
    static constexpr int32_t PageLimit = 100000;
    static constexpr size_t NameLength = 10;

    // recordSize must fit a page (1..pageSize); the name is cut to 10 bytes.
    trecordstore(uint16_t pageSize, int32_t recordSize, std::string_view name);
    // A store whose released records are reused; nullptr when recordSize < 4 (a free record
    // keeps the number of the next free one in its first 4 bytes).
    static std::unique_ptr<trecordstore> InitFreeList(uint16_t pageSize, int32_t recordSize, std::string_view name);
    ~trecordstore() override;
    trecordstore(const trecordstore&) = delete;
    trecordstore& operator=(const trecordstore&) = delete;

    int32_t Count() const { return count_; }
    // The most records the store can hold (PageLimit pages).
    int32_t Capacity() const { return capacity_; }
    int32_t RecordSize() const { return recordSize_; }
    int32_t RecordsPerPage() const { return perPage_; }
    uint16_t PageSize() const { return pageSize_; }
    int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }
    const std::string& Name() const { return name_; }
    bool HasFreeList() const { return freeList_; }
    // The first free record, -1 when none (always -1 without a free list).
    int32_t FreeHead() const { return freeHead_; }

    // Copies record n into buffer (RecordSize() bytes).
    void Get(int32_t n, void* buffer) const;
    // The record's bytes inside its page; valid until the store is destroyed.
    std::byte* RecPtr(int32_t n) {
        CheckRecord(n);
        const auto u = static_cast<uint32_t>(n);
        return pages_[u / perPage_] + static_cast<size_t>(u % perPage_) * recordSize_;
    }
    const std::byte* RecPtr(int32_t n) const { return const_cast<trecordstore*>(this)->RecPtr(n); }
    // Copies buffer into record n; a number outside 0..Count()-1 is ignored.
    void Put(int32_t n, const void* buffer);
    // Stores buffer as record Count() and returns its number.
    int32_t Append(const void* buffer);
    // Append for a record type of RecordSize() bytes with the copy inlined, for readers that
    // append millions of records one by one: a record that fits the last page goes straight
    // after the one before it.
    // The record is taken by value and only its copy's address goes to Append: a record the
    // caller builds in registers is stored from them, not first spilled and read back whole.
    template <class T> int32_t AppendRecord(T rec) {
        static_assert(std::is_trivially_copyable_v<T>);
        const int64_t end = int64_t(pages_.size()) * perPage_;
        if (count_ >= end || sizeof(T) != size_t(recordSize_)) return AppendCopy(rec);
        std::memcpy(pages_.back() + size_t(count_ - (end - perPage_)) * sizeof(T), &rec, sizeof(T));
        return count_++;
    }
    // Appends count copies of buffer, a page at a time.
    void AppendCopies(int32_t count, const void* buffer);
    // Gives the system back the room the store has taken for pages to come, once it has
    // stopped growing for a while (a reader's points are all in); it may still grow.
    void ReleaseUnused() { memory_.ReleaseUnused(); }
    // Reuses the first free record, or appends when none is free.
    int32_t AllocRec(const void* buffer);
    // Puts record n at the head of the free list; a number outside 0..Count()-1 is ignored.
    void FreeRec(int32_t n);
    // Moves every record of from (a store of the same record and page size, neither with a
    // free list) after this store's records and leaves from empty; returns the number the
    // first of them got. When this store ends on a page boundary (an empty one does) whole
    // pages change hands, so nothing is copied. A count past the page limit raises
    // RecordStoreError before anything moves.
    int32_t TakeRecords(trecordstore& from);

private:
    template <class T> [[gnu::noinline]] int32_t AppendCopy(T rec) { return Append(&rec); }
    trecordstore(uint16_t pageSize, int32_t recordSize, std::string_view name, bool freeList);
    void CheckRecord(int32_t n) const {
        if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(count_)) BadRecord(n);
    }
    [[noreturn]] void BadRecord(int32_t n) const;

    int32_t perPage_;
    int32_t recordSize_;
    int32_t count_ = 0;
    int32_t capacity_; // records that fit in PageLimit pages
    uint16_t pageSize_;
    bool freeList_;
    int32_t freeHead_ = -1;
    std::string name_;
    std::vector<std::byte*> pages_; // in memory_
    tpagememory memory_;
    std::vector<trecordstore*>* registeredIn_;
};

} // namespace qm
