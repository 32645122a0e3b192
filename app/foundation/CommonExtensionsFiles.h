// File and binary-list members of `CommonExtensions`: a uniquely named folder, and texts and
// lists of integers, vectors and booleans in little-endian binary streams.
//
// Layouts (little-endian): text = int32 count of UTF-16 code units, then the text in UTF-8;
// integer list = int32 count, int32 each; vector list = int32 count, x y z as float32 each;
// boolean list = int32 count, one byte each (1 true, 0 false).
//
// Readers validate what they read: a negative count throws InvalidDataError, a stream that ends
// early EndOfStreamError, malformed UTF-8 InvalidDataError. Capacity is reserved only up to a
// small bound, so a huge count in a short stream fails at the end of the data instead of
// allocating. Writers throw IoError when the stream fails.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Vector3.h"

namespace appweave::CommonExtensions {

// The name CreateUniqueDirectory gives the n-th alternative of basePath.
std::string UniqueDirectoryCandidate(const std::string& basePath, int n);
// Creates (with missing parents) the first of basePath, basePath_1, basePath_2, ... that is not
// an existing folder and returns its path. File-system errors propagate.
std::string CreateUniqueDirectory(const std::string& basePath);

void WriteText(std::ostream& writer, std::string_view text);
std::string ReadText(std::istream& reader);
void WriteIntList(std::ostream& writer, const std::vector<int32_t>& list);
std::vector<int32_t> ReadIntList(std::istream& reader);
void WriteVector3List(std::ostream& writer, const std::vector<engine::Vector3>& list);
std::vector<engine::Vector3> ReadVector3List(std::istream& reader);
void WriteBoolList(std::ostream& writer, const std::vector<bool>& list);
std::vector<bool> ReadBoolList(std::istream& reader);

}  // namespace appweave::CommonExtensions
