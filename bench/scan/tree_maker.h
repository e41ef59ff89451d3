#pragma once

// The folder trees the scan benchmark walks, generated on disk.
//
// A tree holds `folders` folders below its root, numbered breadth first: the
// parent of folder i (from 1) is folder (i - 1) / fanout, folder 0 being the
// root.  The `files` visible files are spread evenly over the root and the
// folders; every image_every-th file has an image name (.JPG, .jpeg, .Bmp,
// .gif, .ICO, .wmf in mixed case), the others names that match no type
// (.txt, .png, .jpg.txt, ...).  Names are in mixed case.  Beside them lie
// hidden entries that neither the walk nor the peer may count: a dot-named
// image in every tenth folder, and in every hundredth folder a dot-named
// folder holding image files.  Files are empty: the size range is not used.

#include <cstdint>
#include <string>

namespace rindova::bench {

struct TreeShape {
  std::int64_t files = 200'000;
  std::int64_t folders = 20'000;
  std::int64_t fanout = 20;
  std::int64_t image_every = 5;
  bool hidden_entries = true;
  // Short names ("12.jpg"), every file an image: the memory case.
  bool short_image_names = false;
  // False: the files go into the folders only, none into the root.
  bool root_files = true;
};

struct TreeCounts {
  std::int64_t folders = 0;         // visible, the root not counted
  std::int64_t files = 0;           // visible
  std::int64_t images = 0;          // visible files with an image name
  std::int64_t hidden_entries = 0;  // dot-named files and folders, and the files below them
  double seconds = 0;               // to generate
};

// Creates the tree below root (which must exist and be empty) on `threads`
// threads.  Exits the program with a message when a file cannot be created.
TreeCounts makeTree(const std::string& root, const TreeShape& shape, int threads);

}  // namespace rindova::bench
