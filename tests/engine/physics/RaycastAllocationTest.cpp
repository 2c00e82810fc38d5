// RaycastNonAlloc leaves the heap alone. Under AddressSanitizer a malloc hook counts every
// allocation, Bullet's included; otherwise the test binary's global operator new counts the
// C++ allocations (the sanitizer's own operator new must stay in place for its checks).
#include <cstdlib>
#include <new>

#include "engine/physics/MeshCollider.h"
#include "testing/SandGrid.h"
#include "tests/engine/physics/PhysicsFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define PHYSICS_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PHYSICS_TEST_SANITIZED 1
#endif
#endif

namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

#if defined(PHYSICS_TEST_SANITIZED)
// The sanitizer runtime's allocation hooks (declared here: not every toolchain ships the header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void CountMalloc(const volatile void*, std::size_t) {
    if (g_counting) ++g_allocations;
}
void IgnoreFree(const volatile void*) {}
[[maybe_unused]] const int g_hooked =
    __sanitizer_install_malloc_and_free_hooks(&CountMalloc, &IgnoreFree);
}  // namespace
#else
namespace {
void* Allocate(std::size_t size) {
    if (g_counting) ++g_allocations;
    return std::malloc(size != 0 ? size : 1);
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (g_counting) ++g_allocations;
    const std::size_t a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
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

namespace physicstest {
namespace {

using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;

class PhysicsRaycastAllocation : public PhysicsTest {};

TEST_F(PhysicsRaycastAllocation, NonAllocRaysMakeNoHeapAllocation) {
    SandGrid sand(65, 20.0f);
    sand.DigAndUpload({-5, 0}, {5, 0}, 1.4f);
    Box({0, 0, -3}, {2, 2, 2}, 0, true, "Trigger");
    engine::GameObject& body = *engine::GameObject::Create("Body");
    body.AddComponent<engine::Rigidbody>()->isKinematic = true;
    engine::GameObject& a = *engine::GameObject::Create("A", &body.transform());
    a.transform().SetLocalPosition({0, 0, -6});
    a.AddComponent<engine::SphereCollider>();
    engine::GameObject& b = *engine::GameObject::Create("B", &body.transform());
    b.transform().SetLocalPosition({0, 0, -8});
    b.AddComponent<engine::BoxCollider>();
    StepFixed(2);

    RaycastHit hits[16];
    const engine::Ray ray({0.3f, 0.2f, -20}, {0, 0, 1});
    const int warm = Physics::RaycastNonAlloc(ray, hits, 16, 100.0f, Physics::kAllLayers,
                                              QueryTriggerInteraction::Collide);
    ASSERT_EQ(warm, 4);

    g_counting = true;
    g_allocations = 0;
    int found = 0;
    for (int i = 0; i < 200; ++i) {
        found += Physics::RaycastNonAlloc(ray, hits, 16, 100.0f, Physics::kAllLayers,
                                          QueryTriggerInteraction::Collide);
    }
    const long nonAlloc = g_allocations;
    g_allocations = 0;
    const std::size_t all = Physics::RaycastAll(ray.origin, ray.direction, 100.0f).size();
    const long allocating = g_allocations;
    g_counting = false;

    EXPECT_EQ(found, 200 * 4);
    EXPECT_EQ(nonAlloc, 0);
    // The counter does see the allocating form's vector.
    EXPECT_EQ(all, 4u);
    EXPECT_GT(allocating, 0);
}

}  // namespace
}  // namespace physicstest
