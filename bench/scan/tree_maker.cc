/*
 * Generates the benchmark's folder tree and counts what it made. One thread creates the folders,
 * since a parent must exist before its children; a pool of threads then fills them, each taking
 * the next folder number from a shared atomic counter. Names and places follow from the numbers
 * alone, so the same shape gives the same tree whatever the thread count.
 */
#include "bench/scan/tree_maker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/common/wall_clock.h"

namespace rindova::bench {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  std::fprintf(stderr, "cannot create %s %s: %s\n", what.c_str(), path.c_str(),
               std::strerror(errno));
  std::exit(2);
}

void makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) fail("folder", path);
}

void makeFile(const std::string& path) {
  // O_EXCL turns a name that already exists into a failure, so each file counted is one made here.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) fail("file", path);
  ::close(fd);
}

// Folder names in mixed case; the number keeps them apart.
std::string folderName(std::int64_t i) {
  static const char* const kStems[] = {"Album",      "photos", "DCIM",
                                       "Work Files", "misc",   "Backup_Old"};
  // Folder 7 has 7 % 6 = 1 and becomes "photos_7".
  return std::string(kStems[i % 6]) + "_" + std::to_string(i);
}

// Name n of a list of nine printf forms of one number.
std::string nameOfForm(const char* const (&forms)[9], std::int64_t n) {
  char name[64];
  // The form follows from n: image 10 has 10 % 9 = 1 and becomes "Holiday 10.jpeg". With every
  // fifth file an image, all nine forms occur; with every third, image numbers would meet only
  // three of them.
  std::snprintf(name, sizeof name, forms[n % 9], static_cast<long long>(n));
  return name;
}

std::string imageName(std::int64_t n) {
  static const char* const kForms[] = {"IMG_%lld.JPG",  "Holiday %lld.jpeg", "scan%lld.Bmp",
                                       "anim_%lld.gif", "Icon%lld.ICO",      "Drawing%lld.wmf",
                                       "pic%lld.jpg",   "Photo_%lld.JPEG",   "b%lld.bmp"};
  return nameOfForm(kForms, n);
}

std::string otherName(std::int64_t n) {
  static const char* const kForms[] = {"notes_%lld.txt", "Report %lld.DOC", "image%lld.png",
                                       "x%lld.jpg.txt",  "data_%lld.csv",   "README%lld",
                                       "clip%lld.Mp4",   "gifts%lld.TXT",   "bmp_list%lld.log"};
  return nameOfForm(kForms, n);
}

}  // namespace

TreeCounts makeTree(const std::string& root, const TreeShape& shape, int threads) {
  const Stopwatch watch;
  TreeCounts counts;
  // A fanout below 1 counts as 1, a single chain of nested folders, and keeps the division below
  // from dividing by zero.
  const std::int64_t fanout = shape.fanout < 1 ? 1 : shape.fanout;

  // Folders first, parents before children (breadth first).
  std::vector<std::string> folders{root};
  folders.reserve(static_cast<std::size_t>(shape.folders) + 1);
  for (std::int64_t i = 1; i <= shape.folders; ++i) {
    // With a fanout of 20, folders 1 to 20 lie in the root (19 / 20 = 0) and folder 21 is the
    // first inside folder 1.
    const std::string& parent = folders[static_cast<std::size_t>((i - 1) / fanout)];
    std::string path = parent;
    path += shape.short_image_names ? "/d" : "/";
    path += shape.short_image_names ? std::to_string(i) : folderName(i);
    folders.push_back(std::move(path));
    makeFolder(folders.back());
  }
  counts.folders = shape.folders;

  // Files: folder k (0 the root) gets the files numbered k, k + n, k + 2n, ...
  // (counted from the first folder that holds files).
  const std::int64_t first = (shape.root_files || folders.size() == 1) ? 0 : 1;
  // At least 1: a tree without folders puts its files into the root even when root_files is false.
  const auto n = static_cast<std::int64_t>(folders.size()) - first;
  std::atomic<std::int64_t> next_folder{0};
  std::atomic<std::int64_t> images{0}, files{0}, hidden{0};
  auto work = [&] {
    std::int64_t my_images = 0, my_files = 0, my_hidden = 0;
    for (std::int64_t k; (k = next_folder.fetch_add(1)) < n;) {
      const std::string& folder = folders[static_cast<std::size_t>(k + first)];
      // With 200,000 files and n = 20,001, folder 0 gets files 0, 20001, ... 180009, ten in all;
      // the last ten folders get nine each.
      for (std::int64_t f = k; f < shape.files; f += n) {
        const bool image = shape.short_image_names || f % shape.image_every == 0;
        const std::string name = shape.short_image_names ? std::to_string(f) + ".jpg"
                                 : image                 ? imageName(f)
                                                         : otherName(f);
        makeFile(folder + "/" + name);
        ++my_files;
        if (image) ++my_images;
      }
      if (!shape.hidden_entries) continue;
      if (k % 10 == 0) {
        makeFile(folder + "/.thumb_" + std::to_string(k) + ".JPG");
        ++my_hidden;
      }
      if (k % 100 == 0) {
        const std::string cache = folder + "/.cache";
        makeFolder(cache);
        makeFile(cache + "/cover.jpg");
        makeFile(cache + "/Icon.ico");
        makeFolder(cache + "/Inner");
        makeFile(cache + "/Inner/deep.BMP");
        // The folder .cache, its two images, the folder Inner and the image in that.
        my_hidden += 5;
      }
    }
    // Each thread adds its totals once, at its end, so the shared counters are not contended for
    // every file.
    images += my_images;
    files += my_files;
    hidden += my_hidden;
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < (threads < 1 ? 1 : threads); ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();

  // The joins above make these totals final.
  counts.files = files;
  counts.images = images;
  counts.hidden_entries = hidden;
  counts.seconds = watch.seconds();
  return counts;
}

}  // namespace rindova::bench
