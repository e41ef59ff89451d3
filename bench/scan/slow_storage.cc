/*
 * Runs slow_image_server as a child process and points the cold file system at the file it serves.
 * make() checks for FUSE and for the server before it touches the cold file system. After that a
 * SlowStorage object holds the child, and its destructor puts the cold file system back on its own
 * image, ends the server and removes the mount point, in that order.
 */
#include "bench/scan/slow_storage.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bench/common/child_process.h"

extern char** environ;

namespace rindova::bench {
namespace {

// Spawns argv with its standard output on a pipe and reads one line of it.
pid_t spawnUntilReady(const std::vector<std::string>& argv, std::string* line) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // With the parent's write end closed, a child that dies before printing ends this read with end
  // of file instead of blocking it.
  char c = 0;
  while (pid > 0 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n') line->push_back(c);
  ::close(pipe_fds[0]);
  return pid;
}

}  // namespace

std::unique_ptr<SlowStorage> SlowStorage::make(ColdFileSystem& cold, const std::string& scratch,
                                               long delay_us, std::string* why_not) {
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    *why_not = "no FUSE (/dev/fuse is missing or not usable)";
    return nullptr;
  }
  const std::string self = selfExecutable();
  // "/opt/b/scan" gives "/opt/b/slow_image_server"; without a slash, npos + 1 is 0 and the bare
  // name remains.
  const std::string server = self.substr(0, self.rfind('/') + 1) + "slow_image_server";
  if (::access(server.c_str(), X_OK) != 0) {
    *why_not = "slow_image_server was not built (libfuse3-dev missing at build time)";
    return nullptr;
  }
  cold.unmount();
  const std::string mount_point = scratch + "/slow";
  ::mkdir(mount_point.c_str(), 0755);
  std::string line;
  const pid_t pid =
      spawnUntilReady({server, cold.image(), mount_point, std::to_string(delay_us)}, &line);
  // Built before the checks, so that each failure return below also restores cold and ends the
  // child.
  std::unique_ptr<SlowStorage> slow(new SlowStorage(cold, pid, mount_point));
  if (pid <= 0 || line != "ready") {
    *why_not = "slow_image_server would not mount on " + mount_point;
    return nullptr;
  }
  if (!cold.attach(mount_point + "/image", true)) {
    *why_not = "the loop device would not take the served image";
    return nullptr;
  }
  return slow;
}

SlowStorage::SlowStorage(ColdFileSystem& cold, pid_t server, std::string mount_point)
    : cold_(cold), server_(server), mount_point_(std::move(mount_point)) {}

SlowStorage::~SlowStorage() {
  cold_.attach(cold_.image(), false);
  endServer();
  ::rmdir(mount_point_.c_str());
}

void SlowStorage::endServer() {
  // kill() with -1 would signal every process this user may signal.
  if (server_ <= 0) return;
  ::kill(server_, SIGTERM);
  // The server unmounts before it exits, so waiting here lets the destructor's rmdir find a plain
  // folder.
  int status = 0;
  ::waitpid(server_, &status, 0);
  server_ = -1;
}

}  // namespace rindova::bench
