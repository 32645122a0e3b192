/*
 * Makes a fresh P-256 key, builds an X.509 certificate around it, signs that with the same key and
 * writes both as PEM. Smart pointers with the two deleters own the OpenSSL objects, so an early
 * return frees them. Order matters: the public key goes in before the extensions, and signing
 * comes last because the signature covers the other fields.
 */
#include "tools/fake_web_account/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace appweave::fake_web {

namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};

bool AddExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The certificate stands as both issuer and subject. The "hash" key identifier is computed from
  // the subject's public key, so the key must already be set.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  // X509_add_ext stores a copy, so the extension is freed here whether or not it was added; -1
  // appends it.
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

template <typename Write>
bool WritePem(const std::string& path, Write write) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  ::chmod(path.c_str(), 0600);
  const bool written = write(file);
  // fclose runs first, so the file is closed even after a failed write, and an error while
  // flushing buffered data also counts as failure.
  return std::fclose(file) == 0 && written;
}

}  // namespace

bool WriteSelfSignedCertificate(const std::string& folder, const std::string& ipAddress, CertificateFiles& files,
                                std::string& error) {
  std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, CertificateDeleter> certificate(X509_new());
  if (!key || !certificate) {
    error = "cannot make a key or certificate";
    return false;
  }
  X509* cert = certificate.get();
  // The version field counts from zero: 2 means X.509 v3, which extensions need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("fake web account"), -1,
                             -1, 0);
  X509_set_issuer_name(cert, name);
  const std::string altNames = "IP:" + ipAddress + ",DNS:localhost";
  if (!AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert, NID_key_usage, "critical,keyCertSign,digitalSignature") ||
      !AddExtension(cert, NID_subject_key_identifier, "hash") ||
      !AddExtension(cert, NID_subject_alt_name, altNames.c_str()) || X509_sign(cert, key.get(), EVP_sha256()) == 0) {
    error = "cannot sign the certificate";
    return false;
  }
  files.CertificatePath = folder + "/certificate.pem";
  files.KeyPath = folder + "/key.pem";
  if (!WritePem(files.CertificatePath, [&](FILE* file) { return PEM_write_X509(file, cert) == 1; }) ||
      !WritePem(files.KeyPath, [&](FILE* file) {
        return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
      })) {
    error = "cannot write the certificate files into " + folder;
    return false;
  }
  return true;
}

}  // namespace appweave::fake_web
