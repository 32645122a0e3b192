#pragma once
// Failures the engine layer raises, so that callers and tests can tell them apart.

#include <stdexcept>
#include <string>

namespace engine {

class EngineException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Use of a reference that refers to nothing.
class NullReferenceException : public EngineException {
 public:
  using EngineException::EngineException;
};

// Use of a reference to an engine object that has been destroyed.
class MissingReferenceException : public EngineException {
 public:
  using EngineException::EngineException;
};

// An argument the engine cannot accept (for example text that is not valid JSON).
class ArgumentException : public EngineException {
 public:
  using EngineException::EngineException;
};

// An operation the object does not support (for example resetting a routine).
class NotSupportedException : public EngineException {
 public:
  using EngineException::EngineException;
};

// A call that is not valid in the object's present state (for example a render-graph texture
// reached outside the frame that made it).
class InvalidOperationException : public EngineException {
 public:
  using EngineException::EngineException;
};

}  // namespace engine
