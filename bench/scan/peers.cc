/*
 * Turns each Peer into a command line, runs it and reads its timing back. commandOf is the one
 * source of the command: runPeer executes it, peerAvailable takes its first element as the program
 * to look for, and peerCommandText prints it with a placeholder for the folder. A walker reports
 * its own count and seconds in one line; for fd and find the output lines are counted and the time
 * of the process is taken.
 */
#include "bench/scan/peers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench/common/child_process.h"

namespace rindova::bench {
namespace {

const char* const kExtensions[] = {"bmp", "jpg", "jpeg", "gif", "ico", "wmf"};

bool isWalker(Peer peer) { return peer == Peer::kLeanWalker || peer == Peer::kBareWalker; }

const char* walkerProgram(Peer peer) {
  return peer == Peer::kLeanWalker ? "lean_walker" : "bare_walker";
}

std::vector<std::string> commandOf(Peer peer, const std::string& tree) {
  std::vector<std::string> argv;
  switch (peer) {
    case Peer::kLeanWalker:
    case Peer::kBareWalker: {
      const std::string self = selfExecutable();
      // Keeps the folder of the running executable with its slash, so /b/scan_bench gives
      // /b/lean_walker. Without a slash rfind returns npos, and npos + 1 wraps to 0, which leaves
      // the bare program name.
      argv = {self.substr(0, self.rfind('/') + 1) + walkerProgram(peer), tree};
      break;
    }
    case Peer::kFdOneThread:
    case Peer::kFd:
    case Peer::kFd32:
      // fd passes over hidden entries by default; --no-ignore stops ignore files such as
      // .gitignore from hiding more.
      argv = {"fdfind", "--no-ignore", "--type", "f"};
      if (peer == Peer::kFdOneThread) argv.push_back("-j1");
      if (peer == Peer::kFd32) argv.push_back("-j32");
      for (const char* extension : kExtensions) {
        argv.push_back("-e");
        argv.push_back(extension);
      }
      // fd reads its first positional argument as the pattern, so the folder has to come second.
      argv.push_back("");
      argv.push_back(tree);
      break;
    case Peer::kFind: {
      argv = {"find", tree, "-path", "*/.*", "-prune", "-o", "-type", "f", "("};
      bool first = true;
      for (const char* extension : kExtensions) {
        if (!first) argv.push_back("-o");
        first = false;
        argv.push_back("-iname");
        argv.push_back(std::string("*.") + extension);
      }
      argv.push_back(")");
      argv.push_back("-print");
      break;
    }
  }
  return argv;
}

std::int64_t countLines(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return -1;
  std::int64_t lines = 0;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    for (std::size_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  std::fclose(file);
  return lines;
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // With <=, a PATH that ends in a colon still gets its last, empty element, and substr accepts
  // start == size. Empty elements are skipped: "/a::/b" tests two folders.
  while (start <= folders.size()) {
    const std::size_t end = folders.find(':', start);
    const std::string folder =
        folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

const char* peerName(Peer peer) {
  switch (peer) {
    case Peer::kLeanWalker:
      return "lean walker";
    case Peer::kBareWalker:
      return "bare walker";
    case Peer::kFdOneThread:
      return "fd -j1";
    case Peer::kFd:
      return "fd (default threads)";
    case Peer::kFd32:
      return "fd -j32";
    case Peer::kFind:
      return "find";
  }
  return "";
}

std::string peerCommandText(Peer peer) {
  std::string text;
  for (const std::string& arg : commandOf(peer, "<tree>")) {
    if (!text.empty()) text += ' ';
    const bool quote = arg.empty() || arg.find_first_of("*() ") != std::string::npos;
    text += quote ? "'" + arg + "'" : arg;
  }
  if (isWalker(peer)) text = std::string(walkerProgram(peer)) + " <tree>";
  return text;
}

bool peerAvailable(Peer peer) { return isWalker(peer) || onPath(commandOf(peer, "")[0]); }

PeerTiming runPeer(Peer peer, const std::string& tree, const std::string& output_path) {
  const ProcessRun run = runProcess(commandOf(peer, tree), output_path);
  PeerTiming timing;
  timing.ok = run.exit_status == 0;
  timing.seconds = run.seconds;
  if (!isWalker(peer)) {
    timing.matches = countLines(output_path);
    return timing;
  }
  long long matches = 0;
  double seconds = 0;
  std::FILE* file = std::fopen(output_path.c_str(), "r");
  // The order matters: fscanf runs only after exit status 0 and on an open file. A line without
  // both fields also leaves ok false.
  timing.ok =
      timing.ok && file && std::fscanf(file, "matches=%lld seconds=%lf", &matches, &seconds) == 2;
  if (file) std::fclose(file);
  timing.matches = matches;
  timing.seconds = seconds;
  return timing;
}

}  // namespace rindova::bench
