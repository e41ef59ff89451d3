#pragma once

// A folder the benchmark creates for its generated files and removes, with
// everything below it, when it goes away, and also when the program is
// ended by SIGINT, SIGTERM or SIGHUP (through /bin/rm -rf from the handler).

#include <string>
#include <string_view>

namespace rindova::bench {

class ScratchFolder {
 public:
  // Creates a fresh folder "<parent>/<stem>-XXXXXX".  Exits the program with
  // a message when it cannot be created, or when its path holds a component
  // starting with '.' (the peers prune such paths, so the comparison would
  // be void).
  ScratchFolder(const std::string& parent, std::string_view stem);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name, created as a folder.
  std::string subfolder(std::string_view name) const;

 private:
  std::string path_;
};

// Removes path and everything below it, without following symbolic links.
// True when nothing is left.
bool removeTree(const std::string& path);

// The folder for scratch files: $TMPDIR, else /tmp.
std::string defaultScratchParent();

}  // namespace rindova::bench
