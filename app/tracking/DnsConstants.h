// Numbers of the DNS message format (RFC 1035) as multicast DNS and DNS-SD use it (RFC 6762,
// RFC 6763): the parts of the header, of questions and of resource records that service
// discovery reads or writes. All 16-bit fields are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace appweave::dns {

// Header: identifier, flags, then the four section counts.
inline constexpr std::size_t kHeaderBytes = 12;
inline constexpr std::size_t kFlagsOffset = 2;
// QR, the top bit of the flags' first byte: set in responses, clear in queries.
inline constexpr std::uint8_t kResponseFlag = 0x80;
inline constexpr std::size_t kQuestionCountOffset = 4;
inline constexpr std::size_t kAnswerCountOffset = 6;
inline constexpr std::size_t kAuthorityCountOffset = 8;
inline constexpr std::size_t kAdditionalCountOffset = 10;

// A question is a name followed by its type and class.
inline constexpr std::size_t kQuestionTrailerBytes = 4;
// A resource record is a name followed by type, class, time to live and data length, then data.
inline constexpr std::size_t kRecordFixedBytes = 10;
inline constexpr std::size_t kRecordTypeOffset = 0;
inline constexpr std::size_t kRecordDataLengthOffset = 8;

// Record types.
inline constexpr std::uint16_t kTypeA = 1;     // IPv4 address of a host
inline constexpr std::uint16_t kTypePtr = 12;  // service type -> instance name
inline constexpr std::uint16_t kTypeTxt = 16;  // key=value strings of an instance
inline constexpr std::uint16_t kTypeSrv = 33;  // host and port of an instance

// Classes: IN, and the bit of a multicast DNS question's class that asks for a unicast reply.
inline constexpr std::uint16_t kClassIn = 1;
inline constexpr std::uint16_t kUnicastResponseBit = 0x8000;

// Data of an A record: the four bytes of the address.
inline constexpr std::size_t kIpv4AddressBytes = 4;
// Data of an SRV record: priority, weight, port, then the target host name (at least its
// terminating zero byte).
inline constexpr std::size_t kSrvPortOffset = 4;
inline constexpr std::size_t kSrvTargetOffset = 6;
inline constexpr std::size_t kSrvMinDataBytes = kSrvTargetOffset + 1;

// Names: labels of at most 63 bytes; a length byte with both top bits set is a compression
// pointer whose low 14 bits give the offset of the rest of the name.
inline constexpr std::size_t kMaxLabelBytes = 63;
inline constexpr std::uint8_t kPointerTag = 0xC0;
inline constexpr std::uint8_t kPointerHighMask = 0x3F;
// A name is at most 255 bytes on the wire.
inline constexpr std::size_t kMaxNameBytes = 255;

}  // namespace appweave::dns
