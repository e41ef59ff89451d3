#pragma once

// One buffer for the files a thread reads whole, one after another.
//
// The loader reads a JPEG, GIF or ICO file whole before decoding it (its
// headers are walked first).  Fresh memory for each file costs a page fault
// for every 4 KiB of it (5 ms for a 5 MiB photograph, a tenth of its
// decode for a cell); while a ReadScratchScope lives on a thread, those
// reads go into one buffer that the scope keeps from file to file and frees
// when it ends.  The cell workers hold one while they decode the cells
// of a page in a row, so no buffer outlives the page's decodes.

#include <cstddef>
#include <memory>

namespace rindova::qt {

class ReadScratchScope {
 public:
  // A file larger than this is read into memory of its own, freed after
  // its decode.
  static constexpr std::size_t kMostKeptBytes = std::size_t{32} << 20;

  ReadScratchScope();
  ~ReadScratchScope();
  ReadScratchScope(const ReadScratchScope&) = delete;
  ReadScratchScope& operator=(const ReadScratchScope&) = delete;

  // The innermost scope of the calling thread, or nullptr.
  static ReadScratchScope* current();

  // Room for `count` bytes, valid until the next call or the end of the
  // scope; nullptr above kMostKeptBytes.  A buffer much larger than what
  // is asked is given back first, so that one large file does not stay.
  char* room(std::size_t count);

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  ReadScratchScope* outer_;
};

}  // namespace rindova::qt
