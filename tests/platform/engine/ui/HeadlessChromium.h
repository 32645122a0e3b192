#pragma once
// Runs Debian's Chromium headless on a local page and hands back the DOM it holds once the page
// has loaded (its scripts have run by then), for tests that compare our layout with a browser's.

#include <filesystem>
#include <string>

namespace engine::test_support {

class HeadlessChromium {
 public:
  // The browser named by STUDIO_CHROMIUM, else chromium or chromium-browser on PATH; empty when
  // none is there.
  static std::filesystem::path Find();

  explicit HeadlessChromium(std::filesystem::path executable) : executable_(std::move(executable)) {}

  // Loads page (a local file) in a fresh profile of its own and returns the serialised DOM in
  // dom; false with a reason in error when the browser fails or takes longer than timeoutSeconds
  // (it is then ended, with every process it started).
  bool DumpDom(const std::filesystem::path& page, int timeoutSeconds, std::string& dom, std::string& error) const;

 private:
  std::filesystem::path executable_;
};

}  // namespace engine::test_support
