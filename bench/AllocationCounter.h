// Counts heap allocations of the benchmark program: AllocationCounter.cpp
// replaces the global operator new and delete, the one place in the program
// that does. Read the count before and after the code under test.
#pragma once

#include <cstddef>

// Number of operator new calls (every form) since the program started.
std::size_t AllocationCount();
