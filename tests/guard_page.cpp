/*
 * Picks at compile time between a plain heap array and a page mapping whose last page is made
 * inaccessible; constructor and destructor follow the same choice.
 */
#include "tests/guard_page.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ROKINA_HEAP_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a preprocessor without __has_feature could not parse the call.
#define ROKINA_HEAP_BLOCKS 1
#endif
#endif

#ifndef ROKINA_HEAP_BLOCKS
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif
#endif

namespace {

#ifndef ROKINA_HEAP_BLOCKS
size_t PageBytes() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}
#endif

}  // namespace

GuardPagePixels::GuardPagePixels(size_t count) {
#ifdef ROKINA_HEAP_BLOCKS
    pixels_ = new PixelYC[count];
    mapping_ = pixels_;
    mapped_bytes_ = count * sizeof(PixelYC);
#else
    const size_t page = PageBytes();
    const size_t bytes = count * sizeof(PixelYC);
    // Rounds up to whole pages: with 4096-byte pages, 4098 bytes give 8192. Zero bytes give 0, so
    // only the guard page is mapped.
    const size_t usable = (bytes + page - 1) / page * page;
    mapped_bytes_ = usable + page;
#ifdef _WIN32
    mapping_ = VirtualAlloc(nullptr, mapped_bytes_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    DWORD previous = 0;
    if (mapping_ == nullptr ||
        !VirtualProtect(static_cast<char*>(mapping_) + usable, page, PAGE_NOACCESS, &previous)) {
        throw std::bad_alloc();
    }
#else
    mapping_ = mmap(nullptr, mapped_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED || mprotect(static_cast<char*>(mapping_) + usable, page, PROT_NONE) != 0) {
        throw std::bad_alloc();
    }
#endif
    // The rounding slack goes in front, so the pixels end exactly at the guard page; in the
    // example they start at offset 4094.
    pixels_ = reinterpret_cast<PixelYC*>(static_cast<char*>(mapping_) + usable - bytes);
#endif
}

GuardPagePixels::~GuardPagePixels() {
#ifdef ROKINA_HEAP_BLOCKS
    delete[] pixels_;
#elif defined(_WIN32)
    // MEM_RELEASE requires size 0 and the reservation's base address, hence mapping_ rather than
    // pixels_.
    VirtualFree(mapping_, 0, MEM_RELEASE);
#else
    munmap(mapping_, mapped_bytes_);
#endif
}
