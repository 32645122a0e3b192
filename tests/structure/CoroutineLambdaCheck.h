// GCC 12 destroys a lambda temporary that appears in the operand of co_yield, co_await or
// co_return twice when its captures have destructors: a shared_ptr capture then drops one
// reference too many and its object is freed while still held (a use after free that only the
// address sanitizer sees). The studio's routines name such callbacks before the suspension
// instead; this check finds any lambda written inside a suspension statement. Comments and
// string literals are ignored; the statement runs to its first semicolon outside brackets.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace appweave::test_support {

// "line: statement" for each suspension statement of the source text that holds a lambda.
std::vector<std::string> FindLambdasInSuspensions(const std::string& source);

// "path:line: statement" for every .h and .cpp file below the given folders of root.
std::vector<std::string> FindLambdasInSuspensions(const std::filesystem::path& root,
                                                  const std::vector<std::string>& folders);

}  // namespace appweave::test_support
