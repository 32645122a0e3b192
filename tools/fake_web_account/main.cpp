// fake_web_account: the fake remote web service on its own, for the studio's tests and for
// trying the web account by hand. Prints the base address once it serves, a session of the
// built-in account ("ada@example.test") when asked, and one line per request served.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/fake_web_account/FakeWebAccount.h"

namespace {

// The handler does nothing but set this flag, since little else may be done portably inside a
// signal handler; the main loop polls it.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

const char* kUsage =
    "fake_web_account [--bind 127.0.0.1] [--port 0] [--tls CERTIFICATE_FOLDER] [--print-session]\n"
    "                 [--reply \"METHOD /route\" STATUS BODY TIMES]...\n"
    "  --bind           loopback address to serve on (default 127.0.0.1)\n"
    "  --port           TCP port; 0 takes a free one (default 0)\n"
    "  --tls            serve https with a self-signed certificate written into the folder\n"
    "  --print-session  print a session of the built-in account (JSON) after the address\n"
    "  --reply          answer the next TIMES requests of the route (-1: all) with STATUS and BODY\n"
    "                   instead (\"GET /account/flag\" 200 '{\"flag\": false}' 1: unconfirmed once)\n"
    "Prints \"fake_web_account: serving BASE\", \"certificate: FILE\" in TLS mode, then one line\n"
    "per request (\"METHOD /route status\"). Stops on SIGINT or SIGTERM.\n";

}  // namespace

// Reads the arguments, scripts and starts the fake, then copies its request log to standard output
// until a signal. Exits with 2 for bad arguments, 1 when the fake cannot start, and 0 after a
// signal or --help.
int main(int argc, char** argv) {
  appweave::fake_web::FakeWebAccountOptions options;
  bool printSession = false;
  std::vector<std::pair<std::string, appweave::fake_web::RouteScript>> replies;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option missing its value matches none of the value branches and ends as an unknown
    // argument.
    const bool hasValue = i + 1 < argc;
    if (arg == "--bind" && hasValue) {
      options.Bind = argv[++i];
    } else if (arg == "--port" && hasValue) {
      options.Port = std::atoi(argv[++i]);
    } else if (arg == "--tls" && hasValue) {
      options.Tls = true;
      options.CertificateFolder = argv[++i];
    } else if (arg == "--print-session") {
      printSession = true;
    } else if (arg == "--reply" && i + 4 < argc) {
      const std::string route = argv[i + 1];
      const int status = std::atoi(argv[i + 2]);
      const int times = std::atoi(argv[i + 4]);
      // atoi gives 0 for text that is not a number, and both checks refuse 0.
      if (status < 100 || status > 599 || times == 0 || times < -1) {
        std::cerr << "fake_web_account: --reply needs a status of 100 to 599 and TIMES of -1 or above 0\n";
        return 2;
      }
      replies.emplace_back(route, appweave::fake_web::RouteScript::Reply(status, argv[i + 3], times));
      // Skips the four values; the loop's own step then reaches the next option. With --reply at
      // index 1, i becomes 5 and parsing goes on at 6.
      i += 4;
    } else if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << "fake_web_account: unknown argument " << arg << "\n" << kUsage;
      return 2;
    }
  }
  // Installed before the fake starts, so a signal during start-up is remembered and the loop below
  // ends at once.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  appweave::fake_web::FakeWebAccount fake(options);
  // Scripts go in before Start, so even the first request meets them.
  for (auto& [route, script] : replies) fake.Script(route, std::move(script));
  std::string error;
  if (!fake.Start(error)) {
    std::cerr << "fake_web_account: " << error << "\n";
    return 1;
  }
  std::cout << "fake_web_account: serving " << fake.BaseUrl() << "\n";
  if (options.Tls) std::cout << "certificate: " << fake.CertificateFile() << "\n";
  if (printSession) std::cout << "session: " << fake.IssueSession("ada@example.test").dump() << "\n";
  // Output to a pipe is buffered in blocks; without the flush a waiting parent process would not
  // see the address.
  std::cout << std::flush;
  // Counts the log lines already printed. RequestLog returns the whole log each time, so with 3
  // printed and 5 in the log, only indexes 3 and 4 are written.
  std::size_t printed = 0;
  while (!gStop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto log = fake.RequestLog();
    for (; printed < log.size(); ++printed) std::cout << log[printed] << "\n";
    std::cout << std::flush;
  }
  fake.Stop();
  return 0;
}
