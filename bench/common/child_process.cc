/*
 * Starts commands, waits for them and reports their time and status in a ProcessRun. The runners
 * share spawn, which directs the child's standard output, and reap, which waits and adds the
 * child's processor time to the run. runPool waits for any child of the process, so no child
 * started elsewhere may be running meanwhile.
 */
#include "bench/common/child_process.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "bench/common/wall_clock.h"

extern char** environ;

namespace rindova::bench {
namespace {

// Follows the shell: a child killed by signal 9 gives 128 + 9 = 137.
int statusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

void addUsage(ProcessRun& run, const struct rusage& usage) {
  run.user_seconds += seconds(usage.ru_utime);
  run.system_seconds += seconds(usage.ru_stime);
}

// Waits for pid (any child for -1); its pid, or -1.
pid_t reap(pid_t pid, ProcessRun& run, int& status) {
  struct rusage usage {};
  int wait_status = 0;
  pid_t done;
  // wait4 hands back the child's resource usage together with its status. A wait cut short by a
  // signal is simply begun again.
  while ((done = ::wait4(pid, &wait_status, 0, &usage)) < 0)
    if (errno != EINTR) return -1;
  addUsage(run, usage);
  status = statusOf(wait_status);
  return done;
}

// Spawns argv with its standard output on stdout_fd (or the file at
// stdout_path when stdout_fd is -1); the pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::string& stdout_path, int stdout_fd) {
  std::vector<char*> args;
  // The pointers lead into argv's own strings, which must outlive the spawn call. argv needs at
  // least one entry, since args[0] names the program to start.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // The error number is the return value, not errno.
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(rc));
    return -1;
  }
  return pid;
}

}  // namespace

ProcessRun runProcess(const std::vector<std::string>& argv, const std::string& stdout_path) {
  ProcessRun run;
  const Stopwatch watch;
  const pid_t pid = spawn(argv, stdout_path, -1);
  if (pid < 0) return run;
  reap(pid, run, run.exit_status);
  run.seconds = watch.seconds();
  return run;
}

ProcessRun runPool(const std::vector<std::vector<std::string>>& commands, int parallel) {
  ProcessRun run;
  run.exit_status = 0;
  if (parallel < 1) parallel = 1;
  const Stopwatch watch;
  std::size_t next = 0;
  int running = 0;
  auto note = [&](int status) {
    // Keeps the first failure in order of ending: statuses 0, 3, 1 give 3.
    if (status != 0 && run.exit_status == 0) run.exit_status = status;
  };
  // Fills the free places, then blocks until one child ends. With 5 commands and parallel 2, two
  // start at once and each later one takes the place of a child that was reaped.
  while (next < commands.size() || running > 0) {
    while (running < parallel && next < commands.size()) {
      if (spawn(commands[next++], "/dev/null", -1) < 0)
        note(-1);
      else
        ++running;
    }
    // Happens when the last commands all failed to start; there is no child left to wait for.
    if (running == 0) break;
    int status = 0;
    if (reap(-1, run, status) < 0) break;
    --running;
    note(status);
  }
  run.seconds = watch.seconds();
  return run;
}

ProcessRun runUntilLine(const std::vector<std::string>& argv, const std::string& ready_line,
                        std::vector<std::string>* lines) {
  ProcessRun run;
  int fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child, while the copy that dup2
  // makes as its standard output stays open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return run;
  const Stopwatch watch;
  // The parent closes its write end straight afterwards; while it held one, read would never
  // report the end of the output.
  const pid_t pid = spawn(argv, "", fds[1]);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return run;
  }
  std::string pending;
  bool ready = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // One read may hold several lines or stop inside one, so the unfinished rest waits here for
    // the next read.
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      // Only the first match is the ready line; a later equal line is handed on like the others.
      // Reading continues to the end, so the child cannot block on a full pipe.
      if (!ready && line == ready_line) {
        ready = true;
        run.seconds = watch.seconds();
      } else if (lines) {
        lines->push_back(std::move(line));
      }
    }
  }
  ::close(fds[0]);
  int status = -1;
  reap(pid, run, status);
  run.exit_status = ready ? status : -1;
  return run;
}

std::string selfExecutable() {
  char buffer[4096];
  // readlink adds no terminating zero, so the string is built from the length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

int coreCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask respects limits such as taskset's. hardware_concurrency may give 0 for
  // unknown, which becomes 1.
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace rindova::bench
