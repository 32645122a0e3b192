#pragma once
// Counts every call of the global operator new in the program that links AllocationCounter.cpp
// (a test or benchmark binary of its own: the file replaces the global allocation functions).
// Used to show that a per-frame path allocates nothing once warm.

namespace test_support {

// Allocations made so far by any thread.
long long AllocationCount();

// Allocations made by the calling code between construction and Count().
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  long long Count() const { return AllocationCount() - start_; }

 private:
  long long start_;
};

}  // namespace test_support
