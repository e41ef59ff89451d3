#pragma once

// Decodes the cells of one page ahead on worker threads, so that filling
// the cells in order, one yield after each, finds most pictures ready; keeps
// the pictures of the pages seen (cell_cache.h), and decodes the next page
// while the window is idle.
//
// prefetch() names the cells about to be filled; take() gives the decode of
// one of them, the same picture decodePicture(path, PictureUse::Cell, side)
// gives: the ready result, the one being decoded (waiting for it alone), or
// a decode on the calling thread when no worker has started it.  A new
// prefetch() drops every result of the previous one that was not kept.
//
// Kept pictures: each path named is looked up with one stat of its file
// (file_identity.h); a picture kept for the same path and the same file is
// ready at once.  A worker's whole decode is kept when the file's identity
// after it is the one before it, so a file changed during or after the
// decode is decoded again when next shown.
//
// A decode the page fill gave up waiting for (giveUp) goes on, up to
// kLateCellDecodeTime, and fills its cell when it comes, while fewer than
// kMostLateDecodes others do; beyond that it is stopped.  The late ones
// give way: each is stopped when its cell is emptied or a new page is
// named, or when a decode waited for needs the budget it holds
// (decode_budget.h), and each runs on a thread the pool does not count, so
// the page fill keeps every worker.
//
// prefetchIdle() names the cells of the next page: workers of idle
// priority (they run only on cores nothing else wants) decode the ones not
// kept and keep them; cancelIdle() (any click) and prefetch() stop them,
// and they give way to any decode waited for.
//
// The public calls are made from one thread (the user-interface thread);
// the destructor stops and waits for the running decodes.

#include <QImage>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "pictures/cell_cache.h"
#include "pictures/deadline.h"
#include "pictures/decode_budget.h"
#include "pictures/file_identity.h"
#include "pictures/picture_loader.h"

namespace rindova::qt {

class CellPrefetcher {
 public:
  // The picture of path for a cell, ending by `deadline` or once `stop` is
  // asked (then its result is not used).
  using Decoder = std::function<QImage(const std::string& path, Deadline deadline,
                                       const std::stop_token& stop)>;

  // Pictures kept: 64 pages of 98 cells (at 32 x 32, 4 KiB a picture: 25 MiB;
  // four times that at a screen ratio of 2).
  static constexpr std::size_t kKeptCells = 64 * 98;
  // Decodes given up by the page fill that still go on: a page seldom holds
  // more than a picture or two too large for the cell time, while a page of
  // hostile files would otherwise keep a worker busy for each.
  static constexpr int kMostLateDecodes = 4;

  // Decodes with decodePicture(path, PictureUse::Cell, cell_side, ...) on
  // as many threads as the machine has cores.
  explicit CellPrefetcher(int cell_side = kCellSide);
  // For tests: another decoder, a given number of threads.
  CellPrefetcher(Decoder decoder, int threads, std::size_t kept = kKeptCells);
  ~CellPrefetcher();
  CellPrefetcher(const CellPrefetcher&) = delete;
  CellPrefetcher& operator=(const CellPrefetcher&) = delete;

  void prefetch(std::vector<std::string> paths);
  void prefetchIdle(std::vector<std::string> paths);
  void cancelIdle();
  QImage take(const std::string& path);

  // The decode of a prefetched cell, to be collected later, so that the
  // caller need not wait for it: claim() takes it out of the prefetch (as
  // take() does) and gives a ticket, or nullptr when the path was not
  // prefetched.  finished() waits up to `most` for it; result() is its
  // picture (null: cannot be decoded, stopped, or dropped by a newer
  // prefetch).
  struct Job;
  using Ticket = std::shared_ptr<Job>;
  Ticket claim(const std::string& path);
  bool finished(const Ticket& ticket, std::chrono::microseconds most);
  QImage result(const Ticket& ticket);
  // When the ticket's decode began on a worker; nullopt while it waits for
  // one, or when its picture was kept.
  std::optional<std::chrono::steady_clock::time_point> started(const Ticket& ticket);
  // The page fill waits no longer for the ticket: true when its decode goes
  // on (collect it with finished() and result()), false when it was stopped.
  bool giveUp(const Ticket& ticket);
  // The claimant wants the picture no more: its decode is stopped.
  void cancel(const Ticket& ticket);

  // For tests and benchmarks.
  std::size_t keptCount();
  int lateCount();
  // Waits up to `most` until no decode of the next page runs or waits.
  bool idleDone(std::chrono::milliseconds most);

 private:
  enum class State { Queued, Running, Done, Dropped };

  void run(Ticket job, bool idle);
  // Decodes one job not started; false when it was started or dropped
  // already, or when it ran late (its thread is the pool's again).
  bool runOne(const Ticket& job, bool idle);
  Ticket nextQueued(bool idle);
  void stop(Job& job);
  void dropAll();
  void stopIdle();
  Ticket keptOrQueued(std::string path, std::optional<FileIdentity> identity,
                      std::vector<Ticket>& to_start);

  Decoder decoder_;
  QThreadPool pool_;
  QThreadPool idle_pool_;
  std::mutex mutex_;
  std::condition_variable finished_;
  CellCache kept_;
  // The jobs of the current prefetch, by path, in the order named (a path
  // named twice has two jobs).
  std::map<std::string, std::deque<Ticket>> jobs_;
  // Every job of the current prefetch, claimed or not.
  std::vector<Ticket> current_;
  // The decodes given up by the fill that go on, and those of the next page.
  std::vector<Ticket> late_;
  std::vector<Ticket> idle_;
};

struct CellPrefetcher::Job {
  std::string path;
  State state = State::Queued;
  bool claimed = false;
  bool late = false;
  // The file as it was when named; nullopt: none, its picture is not kept.
  std::optional<FileIdentity> identity;
  std::optional<std::chrono::steady_clock::time_point> started;
  std::stop_source stop;
  // Gives way to the decodes waited for once late, or from the start when
  // of the next page (decode_budget.h).
  std::shared_ptr<YieldingDecode> yielding = std::make_shared<YieldingDecode>(stop);
  QImage image;
};

}  // namespace rindova::qt
