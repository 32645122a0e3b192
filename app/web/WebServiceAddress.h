// Where the remote web service and its account pages are: no address is built in. Each base
// comes from the installer's options (WebAccountOptions), else from its environment variable,
// else from its preference (web_protocol: kApiBaseVariable, kApiBasePreference and the account
// page's pair), read at every call. A base must be https, or http to a loopback host; anything
// else is refused (said once per refused text) and counts as none. Without a base every web call
// fails at once and the usage-event uploads wait. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace appweave::WebServiceAddress {

// The installer's bases and extra certificate authority file (empty: none).
void Configure(std::string apiBase, std::string accountPageBase, std::string extraCaFile);

// The API base without a trailing '/', or empty when none is usable.
std::string ApiBaseUrl();
// The account pages' base, likewise.
std::string AccountPageBaseUrl();
// The PEM file of further authorities the web calls trust (tests' own servers); empty: none.
const std::string& ExtraCaFile();

// Whether text is a base this client may use: http(s)://host[:port][/path] without user part,
// query, fragment, spaces or control characters; https for any host, http only for 127.x.x.x,
// localhost and [::1].
bool IsUsableBase(std::string_view text);

}  // namespace appweave::WebServiceAddress
