#pragma once

// The peer of the page display: vipsthumbnail making a thumbnail of every
// picture at the cells' side in screen pixels (32 x 32 at ratio 1, 64 x 64
// at ratio 2), one process per file, as many at a time as there are cores.

#include <string>
#include <vector>

#include "bench/common/child_process.h"

namespace rindova::bench {

// vipsthumbnail <path> --size <side>x<side> -o <out_folder>/%s.jpg
std::vector<std::string> vipsCommand(const std::string& path, const std::string& out_folder,
                                     int side = 32);

ProcessRun runVipsThumbnails(const std::vector<std::string>& paths, const std::string& out_folder,
                             int parallel, int side = 32);

}  // namespace rindova::bench
