// A perimo-cli run: every picture digitised through the program's own steps, outputs and reports.
#pragma once

#include "cli/qt_cli_options.h"

namespace perimo {

// Exit status of a run: every picture digitised, or some picture failed.
constexpr int kExitDigitised = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Digitises the pictures, writes the outputs and the reports; returns the exit status.
int runCli(const CliOptions &options);

} // namespace perimo
