#pragma once
// A UI document or style sheet that cannot be read: the message starts with "file:line:column: ".

#include <string>

#include "platform/engine/base/EngineException.h"

namespace engine {

class UiParseException : public EngineException {
 public:
  UiParseException(const std::string& file, int line, int column, const std::string& message)
      : EngineException(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message),
        line_(line),
        column_(column) {}
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_;
  int column_;
};

}  // namespace engine
