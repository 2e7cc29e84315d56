#include "core/pagememory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr size_t BlockBytes = tpagememory::BlockBytes;

size_t WholeBlocks(size_t bytes) {
    return (bytes + BlockBytes - 1) / BlockBytes * BlockBytes;
}

// Whole blocks of memory aligned to a block, as the kernel needs to back them with large
// pages; nullptr when the system has no room.
std::byte* MapBlocks(size_t bytes) {
    const size_t mapped = bytes + BlockBytes;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + BlockBytes - 1) & ~uintptr_t(BlockBytes - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    if (const uintptr_t end = start + mapped; end > aligned + bytes)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    return reinterpret_cast<std::byte*>(aligned);
}

// Asks for the whole blocks of [at, at + bytes) in large pages, filled in now: one fault
// each, or one call for the lot of small pages where the kernel gives no large ones. A
// partial block stays in small pages filled in as they are touched, as its end may never be.
// Advice only: without it the memory works the same.
void Prepare(std::byte* at, size_t bytes) {
    const size_t whole = bytes / BlockBytes * BlockBytes;
    if (whole == 0) return;
    ::madvise(at, whole, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(at, whole, MADV_POPULATE_WRITE);
#endif
}

} // namespace

void* LargeAllocate(size_t bytes) {
    if (bytes < BlockBytes) {
        if (void* p = std::malloc(bytes > 0 ? bytes : 1)) return p;
        throw std::bad_alloc();
    }
    std::byte* p = MapBlocks(WholeBlocks(bytes));
    if (!p) throw std::bad_alloc();
    Prepare(p, bytes);
    return p;
}

void LargeFree(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes < BlockBytes)
        std::free(p);
    else
        ::munmap(p, WholeBlocks(bytes));
}

std::byte* tpagememory::NewPage() {
    if (left_ == 0) {
        // Room for the new block's entry first: nothing throws once the memory is taken.
        if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 8);
        std::byte* block = nullptr;
        // A small store keeps small allocations; so does a page too large for a block.
        if (given_ >= BlockBytes && pageSize_ <= BlockBytes) block = MapBlocks(BlockBytes);
        if (block) {
            Prepare(block, BlockBytes);
            blocks_.push_back({block, true});
            next_ = block;
            left_ = BlockBytes / pageSize_;
        } else {
            auto* page = static_cast<std::byte*>(std::malloc(pageSize_));
            if (!page) throw std::bad_alloc();
            blocks_.push_back({page, false});
            given_ += pageSize_;
            return page;
        }
    }
    std::byte* page = next_;
    next_ += pageSize_;
    --left_;
    given_ += pageSize_;
    return page;
}

void tpagememory::Take(tpagememory& from) {
    if (&from == this) return;
    blocks_.reserve(blocks_.size() + from.blocks_.size());
    for (const tblock& b : from.blocks_)
        blocks_.push_back(b);
    given_ += from.given_;
    // Pages are cut on from whichever current block has room: this one's, else from's. The
    // room of a block left behind goes back to the system.
    if (left_ == 0) {
        std::swap(next_, from.next_);
        std::swap(left_, from.left_);
    }
    from.ReleaseUnused();
    from.blocks_.clear();
    from.given_ = 0;
    from.next_ = nullptr;
    from.left_ = 0;
}

void tpagememory::Clear() {
    for (const tblock& b : blocks_)
        if (b.mapped)
            ::munmap(b.at, BlockBytes);
        else
            std::free(b.at);
    blocks_.clear();
    given_ = 0;
    next_ = nullptr;
    left_ = 0;
}

void tpagememory::ReleaseUnused() {
    if (left_ == 0) return;
    const auto system = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<uintptr_t>(next_) + system - 1) & ~(system - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(next_) + left_ * pageSize_;
    if (end > from) ::madvise(reinterpret_cast<void*>(from), end - from, MADV_DONTNEED);
}

} // namespace qm
