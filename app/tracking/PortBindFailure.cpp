/*
 * Joins its arguments into one message and does nothing else, so the caller must supply the
 * system's error text.
 */
#include "app/tracking/PortBindFailure.h"

namespace appweave {

std::string PortBindFailureText(std::string_view transport, int port, std::string_view purpose,
                                std::string_view reason) {
  std::string text = "cannot bind ";
  text.append(transport).append(" port ").append(std::to_string(port));
  text.append(" (").append(purpose).append("): ").append(reason);
  return text;
}

}  // namespace appweave
