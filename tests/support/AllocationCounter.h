#pragma once
// Counts every call of the global operator new in the program that links AllocationCounter.cpp
// (a test or benchmark binary of its own: the file replaces the global allocation functions), and
// tracks the bytes those allocations hold (their usable sizes) with the highest level reached.
// Used to show that a per-frame path allocates nothing once warm, and what a load peaks at.

namespace test_support {

// Allocations made so far by any thread.
long long AllocationCount();

// Bytes held now by operator new allocations of any thread.
long long HeapBytes();

// The most bytes held since the last ResetHeapPeak (or the program's start).
long long HeapPeak();

// Starts a new peak at the bytes held now.
void ResetHeapPeak();

// Allocations made by the calling code between construction and Count().
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  long long Count() const { return AllocationCount() - start_; }

 private:
  long long start_;
};

// The peak of the bytes held between construction and PeakGrowth(), above what was held at
// construction. One scope at a time: each construction restarts the peak.
class HeapPeakScope {
 public:
  HeapPeakScope() : start_(HeapBytes()) { ResetHeapPeak(); }
  long long PeakGrowth() const { return HeapPeak() - start_; }

 private:
  long long start_;
};

}  // namespace test_support
