#pragma once
// Ctrl-C and kill during a run. SIGINT and SIGTERM only record the signal; the run notices it at
// its next check (between stages, per row or segment inside the long stages, per block while
// reading and writing files) and ends like any other failed run: the outputs in progress are
// removed (they are written under temporary names, output_file.h), the run log gets its ERROR
// line and its exit-code line, and the exit status is 1. A second signal while the first is still
// being handled ends the process at once, for a run stuck where it cannot check.

namespace clipwright {

// Installs the SIGINT and SIGTERM handlers (with SA_RESTART, so file calls are not cut short).
void install_interrupt_handlers();

// True once a SIGINT or SIGTERM arrived. The first call that sees it reports
// "[clipwright] interrupted by signal N" through report_error(); later calls stay silent, so each
// layer can pass the failure up without adding messages.
bool interrupted();

// Forgets a recorded signal (tests that run several flows in one process).
void clear_interrupt();

}  // namespace clipwright
