// tinygltf's implementation, compiled here from the Debian package's header (under our own
// namespace name, see TinyGltf.h) rather than linked from its shared library: libdraco (which
// assimp loads) exports its own, older copy of the same tinygltf symbols, and whichever of the two
// libraries the linkers met first would serve every call, with another class layout (seen as a
// crash in ~TinyGLTF). Hidden visibility keeps this copy inside our own binaries.
//
// Everything the implementation includes from the system is included first, outside the hidden
// region, so that only tinygltf's own definitions are hidden.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <wordexp.h>

#define TINYGLTF_IMPLEMENTATION
#pragma GCC visibility push(hidden)
#include "platform/engine/render/TinyGltf.h"
#pragma GCC visibility pop
