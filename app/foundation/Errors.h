#pragma once

// The small exception hierarchy the application raises where its design says "raises an error".
// Every error derives from AppError so callers can catch them all in one place, and each kind has
// its own type so callers and tests can tell them apart.

#include <stdexcept>
#include <string>

namespace appweave {

// Base of every error the application raises on purpose.
class AppError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A required argument (path, callback, encoder, ...) was not given.
class ArgumentMissingError : public AppError {
 public:
  using AppError::AppError;
};

// Input of a fixed format is malformed (a bad count, a bad length, trailing bytes, ...).
class InvalidDataError : public AppError {
 public:
  using AppError::AppError;
};

// Input ended before a value that it announced was complete.
class EndOfStreamError : public AppError {
 public:
  using AppError::AppError;
};

// An operating-system I/O or access failure (open, read, write, seek, close).
class IoError : public AppError {
 public:
  using AppError::AppError;
};

// An index outside the valid range of a collection.
class IndexError : public AppError {
 public:
  using AppError::AppError;
};

// An operation that the object's current state does not allow (an array returned to its pool
// twice, a pool found inconsistent, ...).
class InvalidOperationError : public AppError {
 public:
  using AppError::AppError;
};

}  // namespace appweave
