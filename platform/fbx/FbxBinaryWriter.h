#pragma once
// Writes the node records of a binary FBX 7.4 file (32-bit offsets) to a seekable stream: the
// file header, nested nodes with typed properties (scalars, strings, uncompressed arrays), the
// closing null record and the footer. A node's end offset and property-list length are patched
// in when the node ends, so nothing but the stream holds the file.
//
// Use: BeginNode, its properties, its children (BeginNode ... EndNode), EndNode; Finish once after
// the last top-level node. Properties must come before the node's first child. Offsets are
// absolute stream positions, so the stream must start empty. One thread.

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

namespace engine::fbxout {

class FbxBinaryWriter {
 public:
  static constexpr std::uint32_t kVersion = 7400;

  // Writes the file header.
  explicit FbxBinaryWriter(std::ostream& out);

  void BeginNode(std::string_view name);
  void EndNode();

  void Bool(bool value);
  void Int32(std::int32_t value);
  void Int64(std::int64_t value);
  void Double(double value);
  // A string property; FBX object names hold "name\0\1class", so embedded NULs are kept.
  void String(std::string_view value);
  void Int32Array(std::span<const std::int32_t> values);
  void Int64Array(std::span<const std::int64_t> values);
  void FloatArray(std::span<const float> values);

  // Closes the top level (null record) and writes the footer. Throws std::logic_error when a
  // node is still open.
  void Finish();

 private:
  struct Open {
    std::uint64_t start = 0;
    std::uint64_t propertiesStart = 0;
    std::uint32_t propertyCount = 0;
    std::uint32_t propertyBytes = 0;
    bool propertiesClosed = false;
    bool hasChildren = false;
  };

  void BeginProperty(char type);
  void ClosePropertyList(Open& node);
  void Raw(const void* data, std::size_t size);
  void U32(std::uint32_t value);
  template <typename T>
  void Array(char type, std::span<const T> values);
  std::uint64_t Tell();

  std::ostream& out_;
  std::vector<Open> open_;
};

}  // namespace engine::fbxout
