#pragma once
// Finds lambdas written inside a co_yield or co_await expression. GCC 12 destroys such a lambda
// temporary twice when its captures have destructors (a shared_ptr capture then gives back one
// reference too many and frees its object under its other owners); such callbacks are built as
// named locals before the co_yield instead.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace appweave::test_support {

// The 1-based lines of text on which a co_yield or co_await expression holds a lambda. Comments,
// string and character literals are skipped; `a[i](x)` and `a[i] {` are not lambdas.
std::vector<int> FindLambdasInYields(std::string_view text);

// Every such place under the given folders of root (.h and .cpp files), as "file:line".
std::vector<std::string> CheckLambdasInYields(const std::filesystem::path& root,
                                              const std::vector<std::string>& folders);

}  // namespace appweave::test_support
