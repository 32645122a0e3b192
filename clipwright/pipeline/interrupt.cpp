#include "clipwright/pipeline/interrupt.h"

#include <csignal>

#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

// Process-wide: the signal that asked the run to stop (0: none) and whether it was reported.
volatile sig_atomic_t g_stop_signal = 0;
bool g_reported = false;

void on_interrupt(int signal_number) {
  if (g_stop_signal != 0) {
    // Asked twice: the run did not get to a check in time; end now by the signal itself.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  g_stop_signal = signal_number;
}

}  // namespace

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = &on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() {
  const int signal_number = g_stop_signal;
  if (signal_number == 0) return false;
  if (!g_reported) {
    g_reported = true;
    report_error("[clipwright] interrupted by signal %d\n", signal_number);
  }
  return true;
}

void clear_interrupt() {
  g_stop_signal = 0;
  g_reported = false;
}

}  // namespace clipwright
