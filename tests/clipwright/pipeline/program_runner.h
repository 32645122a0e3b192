#pragma once
// Runs a program from outside, as a user would, and captures its exit status, standard output and
// standard error.

#include <sys/wait.h>

#include <gtest/gtest.h>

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

#ifdef TAKE_GENERATOR_EXE
// Generates a take with the take generator into dir/take (options after "--out <folder>") and
// returns that folder; "" (with a test failure) when the generator fails.
inline std::string generate_take(const TempDir& dir, const std::vector<std::string>& options) {
  const std::string take = dir.file("take");
  std::vector<std::string> args = {"--out", take};
  args.insert(args.end(), options.begin(), options.end());
  const ProgramResult g = run_program(TAKE_GENERATOR_EXE, args, dir.path());
  if (g.exit_code != 0) {
    ADD_FAILURE() << "take_generator failed: " << g.err;
    return {};
  }
  return take;
}
#endif

// Runs program --help and expects exit status 0, nothing on standard error and every one of texts
// in the help on standard output.
inline void expect_help_lists(const std::string& program, const std::vector<std::string>& texts) {
  TempDir dir;
  const ProgramResult r = run_program(program, {"--help"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.err.empty()) << r.err;
  for (const std::string& text : texts)
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
}

}  // namespace clipwright::test_support
