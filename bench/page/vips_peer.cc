#include "bench/page/vips_peer.h"

namespace rindova::bench {

std::vector<std::string> vipsCommand(const std::string& path, const std::string& out_folder) {
  return {"vipsthumbnail", path, "--size", "32x32", "-o", out_folder + "/%s.jpg"};
}

ProcessRun runVipsThumbnails(const std::vector<std::string>& paths, const std::string& out_folder,
                             int parallel) {
  std::vector<std::vector<std::string>> commands;
  for (const auto& path : paths) commands.push_back(vipsCommand(path, out_folder));
  return runPool(commands, parallel);
}

}  // namespace rindova::bench
