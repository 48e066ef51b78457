// The top of avistor-admin: the command line, the subcommand, the exit status.
#pragma once

namespace admin {

// Runs the program and returns its exit status; only main ends the process.
int Main(int argc, char** argv);

}  // namespace admin
