/*
 * Keeps one process-wide count of heap allocations, which AllocationCount reads. Under
 * AddressSanitizer a malloc hook feeds the count; otherwise the global operator new and delete are
 * replaced by versions built on malloc, aligned_alloc and free. The replaced forms belong
 * together, since memory from each new must be something free can release. Releasing memory leaves
 * the count unchanged.
 */
#include "testing/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That test sits in a
// nested #if because a preprocessor without __has_feature could not parse the call.
#define TESTKIT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTKIT_SANITIZED 1
#endif
#endif

namespace {
// Constant-initialised, so it is ready for allocations made while other static objects are being
// constructed.
std::atomic<std::uint64_t> g_allocations{0};

void Count() {
    // Relaxed order is enough: concurrent increments are not lost, and no other data is published
    // through the counter.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

std::uint64_t testkit::AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

#if defined(TESTKIT_SANITIZED)
// The sanitizer runtime's allocation hooks (declared here: not every toolchain ships the header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void CountMalloc(const volatile void*, std::size_t) {
    Count();
}
void IgnoreFree(const volatile void*) {}
// The initialiser exists for its side effect of installing the hooks at start-up; allocations made
// before it runs are not counted.
[[maybe_unused]] const int g_hooked =
    __sanitizer_install_malloc_and_free_hooks(&CountMalloc, &IgnoreFree);
}  // namespace
#else
namespace {
void* Allocate(std::size_t size) {
    Count();
    // malloc(0) may return null, which the throwing forms would take for failure, so an empty
    // request asks for one byte.
    return std::malloc(size != 0 ? size : 1);
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Count();
    // Rounds the size up to the next multiple: 20 bytes at alignment 16 give (20 + 15) / 16 * 16 =
    // 32, and 0 bytes count as 1 and give 16.
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(a, ((size != 0 ? size : 1) + a - 1) / a * a);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The nothrow forms pass a null result on to the caller instead of throwing.
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// free needs neither size nor alignment, and it accepts aligned_alloc's pointers, so the aligned
// forms match the plain ones.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
#endif
