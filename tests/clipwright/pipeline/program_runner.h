#pragma once
// Runs a program from outside, as a user would, and captures its exit status, standard output and
// standard error.

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "take_fixture.h"

namespace clipwright::test_support {

struct ProgramResult {
  int exit_code = -1;   // -1 when the program did not exit normally (a crash)
  std::string out;
  std::string err;
};

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// Runs program with args in directory cwd (empty: the current one).
inline ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& capture_dir, const std::string& cwd = "") {
  std::string cmd;
  if (!cwd.empty()) cmd = "cd " + shell_quote(cwd) + " && ";
  cmd += shell_quote(program);
  for (const std::string& a : args) cmd += " " + shell_quote(a);
  const std::string out_path = capture_dir + "/.stdout";
  const std::string err_path = capture_dir + "/.stderr";
  cmd += " >" + shell_quote(out_path) + " 2>" + shell_quote(err_path);
  const int status = std::system(cmd.c_str());
  ProgramResult r;
  if (status != -1 && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  const Bytes out = read_file(out_path);
  const Bytes err = read_file(err_path);
  r.out.assign(out.begin(), out.end());
  r.err.assign(err.begin(), err.end());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return r;
}

}  // namespace clipwright::test_support
