// `ServiceHostText`: which texts may name the tracking service's host. Only an IP literal (IPv4
// dotted or IPv6) or a host name (letters, digits, '-' and '.', at most 253 characters, no empty
// label) may enter an endpoint, a stream address or a web address; any other text is dropped
// with one log line naming it escaped. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace appweave::ui::ServiceHostText {

bool IsAcceptable(std::string_view host);
// IsAcceptable, else one warning line "<what>: refused host ..." and false.
bool CheckOrLog(std::string_view host, std::string_view what);
// The service's own page: "http://" + host + ":8001/"; empty for a host that is refused.
std::string ServicePageAddress(std::string_view host);

}  // namespace appweave::ui::ServiceHostText
