/*
 * Clamps reads to the window and turns seeks into window positions, both worked out from
 * Position(), which asks the inner stream afresh at each call.
 */
#include "app/avatar/StreamWindow.h"

#include <algorithm>

#include "app/foundation/Errors.h"

namespace appweave {

StreamWindow::StreamWindow(ByteStream& inner, int64_t offset, int64_t length)
    : inner_(inner), offset_(offset), length_(length) {
  inner_.SetPosition(offset_);
}

int64_t StreamWindow::Read(std::span<uint8_t> buffer) {
  // With length 100 and position 90, a 64-byte buffer is cut to 10 bytes. Returning early at or
  // past the end keeps a negative remainder out of the size_t cast.
  const int64_t remaining = length_ - Position();
  if (remaining <= 0) return 0;
  const auto count = static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(buffer.size())));
  return inner_.Read(buffer.first(count));
}

int64_t StreamWindow::Seek(int64_t displacement, SeekOrigin origin) {
  int64_t p = displacement;
  if (origin == SeekOrigin::Current) p += Position();
  if (origin == SeekOrigin::End) p += length_;
  SetPosition(p);
  return p;
}

void StreamWindow::SetLength(int64_t) { throw InvalidOperationError("StreamWindow: the window cannot change length"); }

void StreamWindow::Write(std::span<const uint8_t>) { throw InvalidOperationError("StreamWindow: the window is read-only"); }

}  // namespace appweave
