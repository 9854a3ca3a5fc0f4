/*
 * Every form of operator new ends in malloc or aligned_alloc and every form of delete in
 * std::free, with the bookkeeping done on the way. Allocation raises a call counter, then adds the
 * block's size to a running total and lifts the peak if that total passes it; freeing only lowers
 * the total. The counters are shared by all threads and updated atomically without locks.
 */
#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Large blocks come from the heap and go back to it, instead of memory mapped
// for them and returned to the system at every free: glibc's thresholds for
// that follow the sizes of earlier blocks, and a benchmark that reads the same
// file over and over then pays page faults by the accident of what it freed
// before (a load of 10,000 profiles took twice as long for that alone).
const bool steadyHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// Constant-initialized, so the counters are ready even for allocations made by other files' static
// initializers.
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> heapBytes{0};
std::atomic<std::size_t> peakHeapBytes{0};

void* Counted(void* memory) {
    if (memory == nullptr) return memory;
    // The usable size, not the requested one, is counted because Free can ask for the same number
    // again, which keeps additions and subtractions in balance.
    const std::size_t size = malloc_usable_size(memory);
    const std::size_t now = heapBytes.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = peakHeapBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak. With now 500 and peak 400, if another thread stores 600
    // first, peak becomes 600 and the loop ends without lowering it.
    while (now > peak && !peakHeapBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return memory;
}

void Free(void* memory) {
    // The size has to be read before std::free, while the block is still valid.
    if (memory != nullptr) heapBytes.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
    std::free(memory);
}

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which OrThrow would take for exhausted memory.
    return Counted(std::malloc(size == 0 ? 1 : size));
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at 16 give 35 /
    // 16 * 16 = 32.
    const std::size_t rounded = (size + align - 1) / align * align;
    return Counted(std::aligned_alloc(align, rounded == 0 ? align : rounded));
}

void* OrThrow(void* memory) {
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

std::size_t AllocationCount() { return allocations.load(std::memory_order_relaxed); }
std::size_t HeapBytes() { return heapBytes.load(std::memory_order_relaxed); }
std::size_t PeakHeapBytes() { return peakHeapBytes.load(std::memory_order_relaxed); }
// The peak restarts from the bytes held now, not from zero, so subtracting an earlier HeapBytes
// reading leaves the growth alone.
void ResetPeakHeapBytes() { peakHeapBytes.store(HeapBytes(), std::memory_order_relaxed); }

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
// The nothrow forms skip OrThrow and hand the null to the caller.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return OrThrow(AllocateAligned(size, alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return OrThrow(AllocateAligned(size, alignment)); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

void operator delete(void* memory) noexcept { Free(memory); }
void operator delete[](void* memory) noexcept { Free(memory); }
// The size and alignment arguments can be ignored, since the C library knows the block's size and
// std::free takes aligned blocks too.
void operator delete(void* memory, std::size_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { Free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { Free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { Free(memory); }
