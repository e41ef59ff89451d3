#pragma once

// Decodes the cells of one page ahead on worker threads, so that filling
// the cells in order, one yield after each, finds most pictures ready.
//
// prefetch() names the cells about to be filled; take() gives the decode of
// one of them, the same picture decodePicture(path, PictureUse::Cell, side)
// gives:
// the ready result, the one being decoded (waiting for it alone), or a
// decode on the calling thread when no worker has started it.  A new
// prefetch() drops every result of the previous one (no cache across
// pages); decodes of it still running finish and are thrown away.
//
// prefetch() and take() are called from one thread (the user-interface
// thread); the destructor waits for the running decodes.

#include <QImage>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pictures/picture_loader.h"

namespace rindova::qt {

class CellPrefetcher {
 public:
  using Decoder = std::function<QImage(const std::string& path)>;

  // Decodes with decodePicture(path, PictureUse::Cell, cell_side) on as
  // many threads as the machine has cores.
  explicit CellPrefetcher(int cell_side = kCellSide);
  // For tests: another decoder, a given number of threads.
  CellPrefetcher(Decoder decoder, int threads);
  ~CellPrefetcher();
  CellPrefetcher(const CellPrefetcher&) = delete;
  CellPrefetcher& operator=(const CellPrefetcher&) = delete;

  void prefetch(std::vector<std::string> paths);
  QImage take(const std::string& path);

  // The decode of a prefetched cell, to be collected later, so that the
  // caller need not wait for it: claim() takes it out of the prefetch (as
  // take() does) and gives a ticket, or nullptr when the path was not
  // prefetched.  finished() waits up to `most` for it; result() is its
  // picture (null: cannot be decoded, or dropped by a newer prefetch).
  struct Job;
  using Ticket = std::shared_ptr<Job>;
  Ticket claim(const std::string& path);
  bool finished(const Ticket& ticket, std::chrono::microseconds most);
  QImage result(const Ticket& ticket);

 private:
  enum class State { Queued, Running, Done, Dropped };

  void run(const std::string& path, const std::shared_ptr<Job>& job);
  void dropAll();

  Decoder decoder_;
  QThreadPool pool_;
  std::mutex mutex_;
  std::condition_variable finished_;
  // The jobs of the current prefetch, by path, in the order named (a path
  // named twice has two jobs).
  std::map<std::string, std::deque<std::shared_ptr<Job>>> jobs_;
  // Every job of the current prefetch, claimed or not.
  std::vector<std::shared_ptr<Job>> current_;
};

struct CellPrefetcher::Job {
  State state = State::Queued;
  bool claimed = false;
  QImage image;
};

}  // namespace rindova::qt
