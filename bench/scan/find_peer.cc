/*
 * Lists the image files of a tree with find(1) through runProcess, and counts the lines of a file
 * such as the one that took its output.
 */
#include "bench/scan/find_peer.h"

#include <cstdio>

namespace rindova::bench {

std::vector<std::string> findCommand(const std::string& root) {
  std::vector<std::string> argv = {"find", root,    "-path", "*/.*", "-prune",
                                   "-o",   "-type", "f",     "("};
  const char* const kPatterns[] = {"*.bmp", "*.jpg", "*.jpeg", "*.gif", "*.ico", "*.wmf"};
  bool first = true;
  for (const char* pattern : kPatterns) {
    // "-o" goes between patterns, so before each but the first. The parentheses around the group
    // make "-type f" and "-print" hold for every pattern, as "-o" binds looser than the implied
    // "and".
    if (!first) argv.push_back("-o");
    first = false;
    argv.push_back("-iname");
    argv.push_back(pattern);
  }
  argv.push_back(")");
  argv.push_back("-print");
  return argv;
}

ProcessRun runFind(const std::string& root, const std::string& output_path) {
  return runProcess(findCommand(root), output_path);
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

}  // namespace rindova::bench
