#pragma once

// Child processes for the benchmarks' peers (find, vipsthumbnail) and for
// the benchmarks' own child modes, timed by the wall clock of the parent.

#include <string>
#include <vector>

namespace rindova::bench {

struct ProcessRun {
  int exit_status = -1;       // the exit status; 128 + signal when killed; -1 when it did not start
  double seconds = 0;         // from spawning to reaping
  double user_seconds = 0;    // processor time of the child(ren), in user mode
  double system_seconds = 0;  // and in the kernel
};

// Runs argv[0] (searched in PATH) with argv, its standard output going to
// stdout_path (created or truncated), and waits for it.
ProcessRun runProcess(const std::vector<std::string>& argv,
                      const std::string& stdout_path = "/dev/null");

// Runs every command, at most `parallel` at a time, each with its standard
// output to /dev/null.  seconds: from the first spawn to the last reap;
// exit_status: 0 when all exited with 0, else the first other status.
ProcessRun runPool(const std::vector<std::vector<std::string>>& commands, int parallel);

// Runs argv and reads its standard output until a line equal to
// ready_line (seconds: from spawning to reading it), then waits for the
// child to end.  lines receives every other line it printed.
// exit_status is -1 when the line never came.
ProcessRun runUntilLine(const std::vector<std::string>& argv, const std::string& ready_line,
                        std::vector<std::string>* lines = nullptr);

// The path of the running program (/proc/self/exe).
std::string selfExecutable();

// The number of cores the program may run on (what nproc prints).
int coreCount();

}  // namespace rindova::bench
