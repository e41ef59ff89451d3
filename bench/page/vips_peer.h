#pragma once

// The peer of the page display: vipsthumbnail making a 32 x 32 thumbnail
// of every picture, one process per file, as many at a time as there are
// cores.

#include <string>
#include <vector>

#include "bench/common/child_process.h"

namespace rindova::bench {

// vipsthumbnail <path> --size 32x32 -o <out_folder>/%s.jpg
std::vector<std::string> vipsCommand(const std::string& path, const std::string& out_folder);

ProcessRun runVipsThumbnails(const std::vector<std::string>& paths, const std::string& out_folder,
                             int parallel);

}  // namespace rindova::bench
