// `WebAddressRules`: which addresses the user interface hands to the operating system. Link texts
// come from the remote web service and the service host from a stored preference, so neither is
// trusted: only absolute http and https addresses are opened, and a host must be a plain host
// name, a dotted IPv4 address or a bracketed IPv6 address, with an optional port.
#pragma once

#include <string_view>

namespace appweave::ui::WebAddressRules {

// "http://" or "https://" (any case), then a non-empty host, with no white space, control
// character or backslash anywhere.
bool IsHttpAddress(std::string_view text);

// A host name (labels of letters, digits and '-', not starting or ending with '-', at most 63
// characters each and 253 in all), a dotted IPv4 address (four numbers 0..255) or "[IPv6]" (hex
// digits, ':' and '.'), each optionally followed by ":port" with port 1..65535.
bool IsValidHost(std::string_view text);

}  // namespace appweave::ui::WebAddressRules
