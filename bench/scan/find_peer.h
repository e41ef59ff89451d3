#pragma once

// The peer of the scan: find(1) listing the same image files, skipping the
// same hidden entries, timed by the wall clock.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/common/child_process.h"

namespace rindova::bench {

// find <root> -path '*/.*' -prune -o -type f \( -iname '*.bmp' -o ... \) -print
std::vector<std::string> findCommand(const std::string& root);

// Runs the command with its output to output_path.
ProcessRun runFind(const std::string& root, const std::string& output_path = "/dev/null");

// The number of lines of the file at path.
std::int64_t countLines(const std::string& path);

}  // namespace rindova::bench
