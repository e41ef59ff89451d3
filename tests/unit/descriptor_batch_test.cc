// Descriptors closed together: every one handed over is closed once the
// batch is full or closeAll() runs, never before, and no other descriptor
// (one between two of the batch's, one just past a run) is touched.

#include "platform/posix/descriptor_batch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace rindova::posix_detail {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(DescriptorBatchTest, ClosesExactlyTheDescriptorsHandedOver) {
  // 20 consecutive descriptors; the batch gets runs and lone ones, the rest
  // stay open in between.
  std::vector<int> fds;
  for (int i = 0; i < 20; ++i) fds.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  for (const int fd : fds) ASSERT_GE(fd, 0);
  const std::vector<int> handed = {0, 1, 2, 3, 5, 8, 9, 10, 19};  // by place in fds
  DescriptorBatch batch;
  for (const int at : handed) batch.close(fds[at]);
  for (const int fd : fds) EXPECT_TRUE(isOpen(fd)) << "closed before its time: " << fd;
  batch.closeAll();
  EXPECT_EQ(batch.waiting(), 0u);
  for (std::size_t at = 0; at < fds.size(); ++at) {
    const bool is_handed = std::find(handed.begin(), handed.end(), at) != handed.end();
    EXPECT_EQ(isOpen(fds[at]), !is_handed) << "place " << at;
    if (!is_handed) ::close(fds[at]);
  }
}

TEST(DescriptorBatchTest, FullBatchClosesAtOnce) {
  DescriptorBatch batch;
  std::vector<int> fds;
  for (std::size_t i = 0; i < DescriptorBatch::kBatch; ++i) {
    fds.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    batch.close(fds.back());
  }
  EXPECT_EQ(batch.waiting(), 0u);
  for (const int fd : fds) EXPECT_FALSE(isOpen(fd));
}

}  // namespace
}  // namespace rindova::posix_detail
