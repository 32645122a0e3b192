// A self-signed TLS certificate for the fake web account: a P-256 key and a certificate for one
// IP address (and "localhost"), valid from an hour ago for a day, written as PEM files into a
// folder. The certificate is its own authority: a client trusts the server only when given the
// certificate file as an extra authority.
#pragma once

#include <string>

namespace appweave::fake_web {

struct CertificateFiles {
  std::string CertificatePath;
  std::string KeyPath;
};

// Writes "certificate.pem" and "key.pem" (mode 0600) into folder for ipAddress; false with
// error when OpenSSL or the files fail.
bool WriteSelfSignedCertificate(const std::string& folder, const std::string& ipAddress, CertificateFiles& files,
                                std::string& error);

}  // namespace appweave::fake_web
