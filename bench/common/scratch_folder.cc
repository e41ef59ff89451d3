/*
 * Makes a uniquely named folder and takes it away again, normally through the destructor and on an
 * interrupt through a signal handler. The constructor creates the folder and enters its path in a
 * fixed table that the handler reads; the destructor removes the tree and then clears the entry. A
 * failure to create ends the program with status 2, a failure to remove is only reported.
 */
#include "bench/common/scratch_folder.h"

#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace rindova::bench {
namespace {

// Returns 0 even after a failure, so that nftw goes on and removes what it can. FTW_DP marks a
// folder whose contents were already visited.
int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
  const int rc = (type == FTW_DP) ? ::rmdir(path) : ::unlink(path);
  if (rc != 0 && errno != ENOENT)
    std::fprintf(stderr, "cannot remove %s: %s\n", path, std::strerror(errno));
  return 0;
}

// The scratch folders alive, for removal when the program is interrupted.
// Fixed storage: the signal handler may only read it and call fork, execve
// and waitpid.
constexpr int kMaxLive = 8;
constexpr std::size_t kMaxPath = 4096;
char live_paths[kMaxLive][kMaxPath];
volatile sig_atomic_t live_used[kMaxLive];

void removeLiveFoldersAndExit(int signal_number) {
  for (int i = 0; i < kMaxLive; ++i) {
    if (!live_used[i]) continue;
    // execve replaces the process that calls it, so each rm gets a child of its own and the
    // handler lives on for the next folder.
    const pid_t pid = ::fork();
    if (pid == 0) {
      char rm[] = "/bin/rm";
      char flags[] = "-rf";
      char* argv[] = {rm, flags, live_paths[i], nullptr};
      char* envp[] = {nullptr};
      ::execve(rm, argv, envp);
      ::_exit(127);
    }
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
  ::_exit(128 + signal_number);
}

void registerLive(const std::string& path) {
  static bool handlers = false;
  if (!handlers) {
    handlers = true;
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, removeLiveFoldersAndExit);
  }
  if (path.size() >= kMaxPath) return;
  for (int i = 0; i < kMaxLive; ++i) {
    if (live_used[i]) continue;
    std::memcpy(live_paths[i], path.c_str(), path.size() + 1);
    // Marked after the path is copied, because the handler reads the path of every marked slot.
    live_used[i] = 1;
    return;
  }
}

void unregisterLive(const std::string& path) {
  for (int i = 0; i < kMaxLive; ++i)
    if (live_used[i] && path == live_paths[i]) live_used[i] = 0;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(2);
}

}  // namespace

std::string defaultScratchParent() {
  const char* tmp = std::getenv("TMPDIR");
  return (tmp && *tmp) ? tmp : "/tmp";
}

bool removeTree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  ::nftw(path.c_str(), removeEntry, 64, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  // Looks again instead of using nftw's result, since removeEntry hides its errors.
  return ::lstat(path.c_str(), &st) != 0;
}

ScratchFolder::ScratchFolder(const std::string& parent, std::string_view stem) {
  std::string pattern = parent;
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  pattern += "/";
  pattern += stem;
  pattern += "-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    fail("cannot create a scratch folder under " + parent + ": " + std::strerror(errno));
  // Links are resolved first, so that the check below sees the real components even when the
  // parent is a link into a hidden folder.
  char* real = ::realpath(buffer.data(), nullptr);
  path_ = real ? real : buffer.data();
  std::free(real);
  if (path_.find("/.") != std::string::npos) {
    // Removed by hand: fail exits inside the constructor, so the destructor will not run.
    removeTree(path_);
    fail("the scratch folder " + path_ +
         " lies below a hidden folder; choose another parent with --dir");
  }
  registerLive(path_);
}

ScratchFolder::~ScratchFolder() {
  // The entry is cleared only after the removal, so an interrupt in between still finds the
  // folder.
  if (!removeTree(path_)) std::fprintf(stderr, "could not remove all of %s\n", path_.c_str());
  unregisterLive(path_);
}

std::string ScratchFolder::subfolder(std::string_view name) const {
  std::string path = path_ + "/" + std::string(name);
  // A folder that already exists under this name is accepted and keeps its contents.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
    fail("cannot create " + path + ": " + std::strerror(errno));
  return path;
}

}  // namespace rindova::bench
