// slow_image_server <image> <mount point> <delay µs>: the scan benchmark's
// slow storage.  A FUSE file system of one read-only file, "image", whose
// bytes are those of <image>, every read answered <delay> after it came, as
// from a disk or a share far away.  The reads wait side by side: the kernel
// may keep 256 in flight (max_background, asynchronous direct I/O), and the
// delay runs from each read's arrival, so many reads in flight take as long
// as one.  The threads run at real-time priority (where allowed), so that a
// loaded machine does not lengthen the delay.  Prints "ready" once mounted;
// SIGTERM unmounts and ends it.
//
// libfuse's low-level interface answers a read from any thread: the
// session's own thread only queues it, and the answering threads take the
// queue in order (every read waits the same, so arrival order is deadline
// order).

#define FUSE_USE_VERSION 34
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr fuse_ino_t kImageInode = 2;
constexpr const char* kImageName = "image";
constexpr unsigned kReadsInFlight = 256;
constexpr int kAnsweringThreads = 4;

struct PendingRead {
  fuse_req_t request;
  std::size_t size;
  off_t offset;
  timespec due;
};

struct Server {
  int image_fd = -1;
  off_t image_size = 0;
  long delay_ns = 0;
  std::mutex mutex;
  std::condition_variable queued;
  std::deque<PendingRead> reads;
  bool stopping = false;
};

Server server;

struct stat attributesOf(fuse_ino_t ino) {
  struct stat st {};
  st.st_ino = ino;
  if (ino == FUSE_ROOT_ID) {
    st.st_mode = S_IFDIR | 0555;
    st.st_nlink = 2;
  } else {
    st.st_mode = S_IFREG | 0444;
    st.st_nlink = 1;
    st.st_size = server.image_size;
  }
  return st;
}

void onInit(void* /*userdata*/, fuse_conn_info* conn) {
  conn->max_background = kReadsInFlight;
  conn->congestion_threshold = kReadsInFlight;
  if (conn->capable & FUSE_CAP_ASYNC_DIO) conn->want |= FUSE_CAP_ASYNC_DIO;
  if (conn->capable & FUSE_CAP_ASYNC_READ) conn->want |= FUSE_CAP_ASYNC_READ;
}

void onLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
  if (parent != FUSE_ROOT_ID || std::strcmp(name, kImageName) != 0) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  fuse_entry_param entry{};
  entry.ino = kImageInode;
  entry.attr = attributesOf(kImageInode);
  entry.attr_timeout = 3600;
  entry.entry_timeout = 3600;
  fuse_reply_entry(req, &entry);
}

void onGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info* /*fi*/) {
  if (ino != FUSE_ROOT_ID && ino != kImageInode) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  const struct stat st = attributesOf(ino);
  fuse_reply_attr(req, &st, 3600);
}

void onOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  if (ino != kImageInode) {
    fuse_reply_err(req, EISDIR);
  } else if ((fi->flags & O_ACCMODE) != O_RDONLY) {
    fuse_reply_err(req, EROFS);
  } else {
    fuse_reply_open(req, fi);
  }
}

void onReaddir(fuse_req_t req, fuse_ino_t ino, std::size_t size, off_t off,
               fuse_file_info* /*fi*/) {
  if (ino != FUSE_ROOT_ID) {
    fuse_reply_err(req, ENOTDIR);
    return;
  }
  std::vector<char> buffer(size);
  std::size_t used = 0;
  const char* names[] = {".", "..", kImageName};
  const fuse_ino_t inodes[] = {FUSE_ROOT_ID, FUSE_ROOT_ID, kImageInode};
  for (off_t i = off; i < 3; ++i) {
    const struct stat st = attributesOf(inodes[i]);
    const std::size_t need =
        fuse_add_direntry(req, buffer.data() + used, size - used, names[i], &st, i + 1);
    if (need > size - used) break;
    used += need;
  }
  fuse_reply_buf(req, buffer.data(), used);
}

void addNanoseconds(timespec& t, long ns) {
  t.tv_nsec += ns;
  while (t.tv_nsec >= 1'000'000'000) {
    t.tv_nsec -= 1'000'000'000;
    ++t.tv_sec;
  }
}

void onRead(fuse_req_t req, fuse_ino_t /*ino*/, std::size_t size, off_t off,
            fuse_file_info* /*fi*/) {
  PendingRead read{req, size, off, {}};
  ::clock_gettime(CLOCK_MONOTONIC, &read.due);
  addNanoseconds(read.due, server.delay_ns);
  {
    const std::lock_guard lock(server.mutex);
    server.reads.push_back(read);
  }
  server.queued.notify_one();
}

void answerReads() {
  std::vector<char> buffer;
  for (;;) {
    PendingRead read{};
    {
      std::unique_lock lock(server.mutex);
      server.queued.wait(lock, [] { return server.stopping || !server.reads.empty(); });
      if (server.reads.empty()) return;
      read = server.reads.front();
      server.reads.pop_front();
    }
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &read.due, nullptr) == EINTR) {
    }
    buffer.resize(read.size);
    const ssize_t n = ::pread(server.image_fd, buffer.data(), read.size, read.offset);
    if (n < 0) {
      fuse_reply_err(read.request, errno);
    } else {
      fuse_reply_buf(read.request, buffer.data(), static_cast<std::size_t>(n));
    }
  }
}

void realTimePriority() {
  sched_param param{};
  param.sched_priority = 10;
  if (::sched_setscheduler(0, SCHED_FIFO, &param) != 0) {
    std::fprintf(stderr, "slow_image_server: no real-time priority (%s)\n", std::strerror(errno));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: slow_image_server <image> <mount point> <delay µs>\n");
    return 2;
  }
  server.image_fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (server.image_fd < 0 || ::fstat(server.image_fd, &st) != 0) {
    std::fprintf(stderr, "slow_image_server: cannot open %s\n", argv[1]);
    return 1;
  }
  server.image_size = st.st_size;
  server.delay_ns = std::atol(argv[3]) * 1000L;
  realTimePriority();  // inherited by every thread started below

  fuse_lowlevel_ops ops{};
  ops.init = onInit;
  ops.lookup = onLookup;
  ops.getattr = onGetattr;
  ops.open = onOpen;
  ops.read = onRead;
  ops.readdir = onReaddir;
  char program[] = "slow_image_server";
  char* fuse_argv[] = {program, nullptr};
  fuse_args args = FUSE_ARGS_INIT(1, fuse_argv);
  fuse_session* session = fuse_session_new(&args, &ops, sizeof ops, nullptr);
  if (session == nullptr) return 1;
  if (fuse_set_signal_handlers(session) != 0 || fuse_session_mount(session, argv[2]) != 0) {
    fuse_session_destroy(session);
    return 1;
  }
  std::vector<std::thread> answering;
  for (int i = 0; i < kAnsweringThreads; ++i) answering.emplace_back(answerReads);
  std::printf("ready\n");
  std::fflush(stdout);
  const int status = fuse_session_loop(session);
  {
    const std::lock_guard lock(server.mutex);
    server.stopping = true;
  }
  server.queued.notify_all();
  for (std::thread& thread : answering) thread.join();
  fuse_session_unmount(session);
  fuse_remove_signal_handlers(session);
  fuse_session_destroy(session);
  return status == 0 ? 0 : 1;
}
