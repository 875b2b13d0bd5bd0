#pragma once
// Running a command from a test and reading what it wrote, for the suites that start the carworks
// executable. Each suite still names the executable itself (the web build leaves out the files
// that do, by reading them).
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cwtest {

/// Whole contents of `p`, bytes as they are; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Replaces `p` with `text`.
inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

/// Runs `command` through the shell with its standard output in `outDir`/out.txt and its
/// standard error in `outDir`/err.txt; returns its exit status, or -1 when it did not exit.
inline int RunCommand(const std::string& command, const std::filesystem::path& outDir) {
  const std::string cmd = command + " >" + (outDir / "out.txt").string() + " 2>" + (outDir / "err.txt").string();
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace cwtest
