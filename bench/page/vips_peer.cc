/*
 * Builds one vipsthumbnail command per picture and hands the whole list to runPool with the
 * requested parallelism.
 */
#include "bench/page/vips_peer.h"

namespace rindova::bench {

std::vector<std::string> vipsCommand(const std::string& path, const std::string& out_folder,
                                     int side) {
  const std::string size = std::to_string(side) + "x" + std::to_string(side);
  // vipsthumbnail replaces %s with the input's base name, so /in/cat.png becomes cat.jpg in
  // out_folder.
  return {"vipsthumbnail", path, "--size", size, "-o", out_folder + "/%s.jpg"};
}

ProcessRun runVipsThumbnails(const std::vector<std::string>& paths, const std::string& out_folder,
                             int parallel, int side) {
  std::vector<std::vector<std::string>> commands;
  for (const auto& path : paths) commands.push_back(vipsCommand(path, out_folder, side));
  return runPool(commands, parallel);
}

}  // namespace rindova::bench
