/*
 * Writes a binary FBX file as a stream of nested node records. The constructor puts down the file
 * header, BeginNode and EndNode bracket each record, and the property calls in between fill the
 * innermost open node; Finish adds the footer. A record's header holds sizes not known until it
 * ends, so zeros are written first and patched by seeking back, which needs a seekable stream.
 * Within a node all properties come before the first child. Offsets are positions in the stream
 * itself, so the file must begin at position 0.
 */
#include "platform/fbx/FbxBinaryWriter.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace engine::fbxout {
namespace {

// "Kaydara FBX Binary", two spaces, NUL, then 0x1A 0x00.
constexpr std::array<char, 23> kMagic{'K', 'a', 'y', 'd', 'a', 'r', 'a', ' ', 'F', 'B', 'X', ' ',
                                      'B', 'i', 'n', 'a', 'r', 'y', ' ', ' ', '\0', '\x1a', '\0'};
// The size of a node header with an empty name: three 32-bit fields and one length byte, 3 * 4 +
// 1. All zeros, it marks the end of a list of nodes.
constexpr std::size_t kNullRecordBytes = 13;
constexpr std::array<unsigned char, 16> kFooterId{0xfa, 0xbc, 0xab, 0x09, 0xd0, 0xc8, 0xd4, 0x66,
                                                  0xb1, 0x76, 0xfb, 0x83, 0x1c, 0xf7, 0x26, 0x7e};
constexpr std::array<unsigned char, 16> kFooterMagic{0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                                     0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};

static_assert(std::endian::native == std::endian::little, "the record layout is written in host order");

// Guards each size and offset stored in 32 bits: 4294967295 passes, while 4294967296 throws
// instead of wrapping to 0.
std::uint32_t Checked32(std::uint64_t value) {
  if (value > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("FBX 7.4 file larger than 4 GiB");
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

FbxBinaryWriter::FbxBinaryWriter(std::ostream& out) : out_(out) {
  Raw(kMagic.data(), kMagic.size());
  U32(kVersion);
}

std::uint64_t FbxBinaryWriter::Tell() {
  const auto pos = out_.tellp();
  // A stream in a failed state reports -1, so an earlier failed write also surfaces here.
  if (pos < 0) throw std::ios_base::failure("FBX stream position unavailable");
  return static_cast<std::uint64_t>(pos);
}

void FbxBinaryWriter::Raw(const void* data, std::size_t size) {
  out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void FbxBinaryWriter::U32(std::uint32_t value) { Raw(&value, sizeof value); }

void FbxBinaryWriter::BeginNode(std::string_view name) {
  // The length is stored in a single byte.
  if (name.size() > 255) throw std::length_error("FBX node name longer than 255 bytes");
  if (!open_.empty()) {
    Open& parent = open_.back();
    // The first child ends the parent's property list, and its length must be measured before any
    // byte of the child is written.
    ClosePropertyList(parent);
    parent.hasChildren = true;
  }
  Open node;
  node.start = Tell();
  // End offset, property count and property-list length are patched in EndNode.
  U32(0);
  U32(0);
  U32(0);
  const auto length = static_cast<std::uint8_t>(name.size());
  Raw(&length, 1);
  Raw(name.data(), name.size());
  node.propertiesStart = Tell();
  open_.push_back(node);
}

void FbxBinaryWriter::ClosePropertyList(Open& node) {
  // Later children and EndNode come through here again; measuring anew would count the children's
  // bytes as properties.
  if (node.propertiesClosed) return;
  node.propertyBytes = Checked32(Tell() - node.propertiesStart);
  node.propertiesClosed = true;
}

// Fills in the header of the innermost node. A node "A" starting at 27 with one Int32 has its
// properties at 41 and ends at 46, so the patched fields are 46, 1 and 5.
void FbxBinaryWriter::EndNode() {
  if (open_.empty()) throw std::logic_error("FBX node ended twice");
  Open node = open_.back();
  open_.pop_back();
  ClosePropertyList(node);
  // Only a node with children gets the closing null record, and it lies inside the node, so it is
  // written before the end offset is taken.
  if (node.hasChildren) {
    const std::array<char, kNullRecordBytes> zeros{};
    Raw(zeros.data(), zeros.size());
  }
  const std::uint64_t end = Tell();
  out_.seekp(static_cast<std::streamoff>(node.start));
  U32(Checked32(end));
  U32(node.propertyCount);
  U32(node.propertyBytes);
  // Back to the end, or the next record would overwrite this node's name and properties.
  out_.seekp(static_cast<std::streamoff>(end));
}

// Starts a property of the innermost node: counts it and writes its type code, after which the
// caller must write the matching value. Throws once that node has had a child.
void FbxBinaryWriter::BeginProperty(char type) {
  if (open_.empty() || open_.back().propertiesClosed) {
    throw std::logic_error("FBX property outside a node's property list");
  }
  ++open_.back().propertyCount;
  Raw(&type, 1);
}

void FbxBinaryWriter::Bool(bool value) {
  BeginProperty('C');
  const char byte = value ? 1 : 0;
  Raw(&byte, 1);
}

void FbxBinaryWriter::Int32(std::int32_t value) {
  BeginProperty('I');
  Raw(&value, sizeof value);
}

void FbxBinaryWriter::Int64(std::int64_t value) {
  BeginProperty('L');
  Raw(&value, sizeof value);
}

void FbxBinaryWriter::Double(double value) {
  BeginProperty('D');
  Raw(&value, sizeof value);
}

void FbxBinaryWriter::String(std::string_view value) {
  BeginProperty('S');
  // The length goes first and no terminator follows, so the text may hold NUL bytes.
  U32(Checked32(value.size()));
  Raw(value.data(), value.size());
}

template <typename T>
void FbxBinaryWriter::Array(char type, std::span<const T> values) {
  // The type code must match T, since it tells a reader the element size. Three floats are written
  // as 'f', count 3, encoding 0, byte length 12, then the 12 bytes.
  BeginProperty(type);
  U32(Checked32(values.size()));
  U32(0);  // encoding: uncompressed
  U32(Checked32(static_cast<std::uint64_t>(values.size()) * sizeof(T)));
  Raw(values.data(), values.size() * sizeof(T));
}

void FbxBinaryWriter::Int32Array(std::span<const std::int32_t> values) { Array('i', values); }
void FbxBinaryWriter::Int64Array(std::span<const std::int64_t> values) { Array('l', values); }
void FbxBinaryWriter::FloatArray(std::span<const float> values) { Array('f', values); }

// Call once, after the last top-level node has ended. The null record written first closes the
// top-level node list as it does a node's children.
void FbxBinaryWriter::Finish() {
  if (!open_.empty()) throw std::logic_error("FBX node left open");
  const std::array<char, kNullRecordBytes> zeros{};
  Raw(zeros.data(), zeros.size());
  Raw(kFooterId.data(), kFooterId.size());
  const std::array<char, 4> four{};
  Raw(four.data(), four.size());
  // The version field sits on a 16-byte boundary.
  const std::size_t padding = 16 - static_cast<std::size_t>(Tell() % 16);
  const std::array<char, 16> pad{};
  Raw(pad.data(), padding);
  U32(kVersion);
  const std::array<char, 120> tail{};
  Raw(tail.data(), tail.size());
  Raw(kFooterMagic.data(), kFooterMagic.size());
}

}  // namespace engine::fbxout
