#pragma once
// carworks sim: fast-forward play with a simulated player, the balance report and the rule checks
// (docs/sim.md).
#include <CLI/CLI.hpp>

#include <string>

#include "sim/SimRun.hpp"

struct SimCommandOptions {
  cw::SimOptions run;
  int runs = 1;
  int jobs = 1;
  std::string report;
  /// A report folder whose figures the report draws over this run's (empty: none).
  std::string compare;
  /// Internal: one run of a multi-run, started by the parent process.
  bool child = false;
};

/// Adds the "sim" subcommand to `app`, filling `options` when it is parsed.
CLI::App* AddSimCommand(CLI::App& app, SimCommandOptions& options);
/// Runs it: 0 when every run passed, 1 when a check failed or a run could not finish, 2 on bad input.
int RunSimCommand(const SimCommandOptions& options, const char* argv0);
