// `tpagememory`: the memory a record store's pages live in. A page never moves. The first
// pages are allocated one by one; once a store holds a couple of megabytes its pages are cut
// from blocks of the processor's large page size, which the kernel is asked to back with
// large pages: a map of millions of points then takes a few hundred page faults instead of
// tens of thousands, and each small fault costs as much as writing several kilobytes. Where
// the kernel gives no large pages the blocks simply stay in small ones. Main thread only.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace qm {

class tpagememory {
public:
    explicit tpagememory(size_t pageSize) : pageSize_(pageSize) {}
    ~tpagememory() { Clear(); }
    tpagememory(const tpagememory&) = delete;
    tpagememory& operator=(const tpagememory&) = delete;

    // A new page of pageSize bytes, its content undefined; throws std::bad_alloc.
    std::byte* NewPage();
    // The memory of from becomes this one's, its pages where they are; from is left empty.
    void Take(tpagememory& from);
    // Frees every page.
    void Clear();
    // Returns to the system the part of the current block no page has taken yet, so that a
    // store that stops growing holds no more than its pages. Pages cut later from that part
    // come back empty, as fresh memory does.
    void ReleaseUnused();

    // Bytes of a block: the x86-64 and AArch64 large page.
    static constexpr size_t BlockBytes = size_t(2) << 20;

private:
    struct tblock {
        std::byte* at;
        bool mapped; // a block of BlockBytes from the system, else one page from the heap
    };

    size_t pageSize_;
    size_t given_ = 0; // bytes of the pages handed out
    std::vector<tblock> blocks_;
    std::byte* next_ = nullptr; // the current block's first free page
    size_t left_ = 0;           // its free pages
};

// Memory for one large array: from the heap below a block, else whole blocks from the system,
// in large pages where the kernel gives them. LargeFree takes the size LargeAllocate was
// given. LargeAllocate throws std::bad_alloc.
void* LargeAllocate(size_t bytes);
void LargeFree(void* p, size_t bytes) noexcept;

// The allocator of a vector that may grow to millions of elements, such as the keys a
// reader sorts: filling it then costs a few faults per block instead of one per small page.
template <class T> struct tlargeallocator {
    using value_type = T;
    tlargeallocator() = default;
    template <class U> tlargeallocator(const tlargeallocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(LargeAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { LargeFree(p, n * sizeof(T)); }
    template <class U> bool operator==(const tlargeallocator<U>&) const noexcept { return true; }
};

template <class T> using tlargevector = std::vector<T, tlargeallocator<T>>;

} // namespace qm
