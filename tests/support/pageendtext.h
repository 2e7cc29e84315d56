// A text that ends exactly where readable memory ends: its last byte is the last byte of
// a page and the page after it cannot be read. A reader that looks past the end of a text
// it was given (one not ending in NUL) faults at once, in every build, where it would
// otherwise read whatever memory follows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace qm::test {

class PageEndText {
public:
    explicit PageEndText(std::string_view text) {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t pages = text.size() / page + 1;
        size_ = (pages + 1) * page;
        void* at = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) {
            ADD_FAILURE() << "mmap failed";
            size_ = 0;
            return;
        }
        base_ = static_cast<char*>(at);
        if (::mprotect(base_ + pages * page, page, PROT_NONE) != 0) ADD_FAILURE() << "mprotect failed";
        char* start = base_ + pages * page - text.size();
        std::memcpy(start, text.data(), text.size());
        text_ = std::string_view(start, text.size());
    }
    ~PageEndText() {
        if (base_) ::munmap(base_, size_);
    }
    PageEndText(const PageEndText&) = delete;
    PageEndText& operator=(const PageEndText&) = delete;

    std::string_view view() const { return text_; }

private:
    char* base_ = nullptr;
    size_t size_ = 0;
    std::string_view text_;
};

} // namespace qm::test
