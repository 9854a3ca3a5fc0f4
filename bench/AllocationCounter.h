// Counts heap allocations of the benchmark program and the bytes they hold:
// AllocationCounter.cpp replaces the global operator new and delete, the one
// place in the program that does. Read the count before and after the code
// under test.
#pragma once

#include <cstddef>

// Number of operator new calls (every form) since the program started.
std::size_t AllocationCount();

// Bytes that operator new's blocks hold now (as the C library sizes them),
// and the most they held at once since the last ResetPeakHeapBytes.
std::size_t HeapBytes();
std::size_t PeakHeapBytes();
void ResetPeakHeapBytes();
