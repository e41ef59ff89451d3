#include "pictures/cell_prefetcher.h"

#include <QThread>
#include <algorithm>
#include <utility>

#include "pictures/picture_loader.h"

namespace rindova::qt {

CellPrefetcher::CellPrefetcher(int cell_side)
    : CellPrefetcher(
          [cell_side](const std::string& path) {
            return decodePicture(path, PictureUse::Cell, cell_side);
          },
          QThread::idealThreadCount()) {}

CellPrefetcher::CellPrefetcher(Decoder decoder, int threads) : decoder_(std::move(decoder)) {
  pool_.setMaxThreadCount(std::max(threads, 1));
}

CellPrefetcher::~CellPrefetcher() {
  {
    std::lock_guard lock(mutex_);
    dropAll();
  }
  pool_.clear();
  pool_.waitForDone();
}

// A claimed decode already running is left to finish for its claimant; one
// not started will never run (the pool forgets it), so it is dropped too.
void CellPrefetcher::dropAll() {
  for (auto& job : current_)
    if (!job->claimed || job->state == State::Queued) job->state = State::Dropped;
  current_.clear();
  jobs_.clear();
  finished_.notify_all();
}

void CellPrefetcher::prefetch(std::vector<std::string> paths) {
  // Runnables not yet started belong to the previous prefetch.
  pool_.clear();
  std::vector<std::pair<std::string, std::shared_ptr<Job>>> started;
  {
    std::lock_guard lock(mutex_);
    dropAll();
    for (std::string& path : paths) {
      auto job = std::make_shared<Job>();
      jobs_[path].push_back(job);
      current_.push_back(job);
      started.emplace_back(std::move(path), std::move(job));
    }
  }
  // In the order of the cells, which the pool keeps.
  for (auto& [path, job] : started)
    pool_.start([this, path = std::move(path), job = std::move(job)] { run(path, job); });
}

void CellPrefetcher::run(const std::string& path, const std::shared_ptr<Job>& job) {
  {
    std::lock_guard lock(mutex_);
    if (job->state != State::Queued) return;
    job->state = State::Running;
  }
  QImage image = decoder_(path);
  {
    std::lock_guard lock(mutex_);
    if (job->state != State::Running) return;
    job->image = std::move(image);
    job->state = State::Done;
  }
  finished_.notify_all();
}

QImage CellPrefetcher::take(const std::string& path) {
  std::unique_lock lock(mutex_);
  auto it = jobs_.find(path);
  if (it == jobs_.end() || it->second.empty()) {
    lock.unlock();
    return decoder_(path);
  }
  std::shared_ptr<Job> job = it->second.front();
  it->second.pop_front();
  if (it->second.empty()) jobs_.erase(it);
  if (job->state == State::Queued) {
    // Not started: decoding here is sooner than waiting for a worker.
    job->state = State::Dropped;
    lock.unlock();
    return decoder_(path);
  }
  finished_.wait(lock, [&] { return job->state != State::Running; });
  if (job->state != State::Done) {
    lock.unlock();
    return decoder_(path);
  }
  job->state = State::Dropped;
  return std::move(job->image);
}

CellPrefetcher::Ticket CellPrefetcher::claim(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = jobs_.find(path);
  if (it == jobs_.end() || it->second.empty()) return nullptr;
  Ticket job = it->second.front();
  it->second.pop_front();
  if (it->second.empty()) jobs_.erase(it);
  job->claimed = true;
  return job;
}

bool CellPrefetcher::finished(const Ticket& ticket, std::chrono::microseconds most) {
  std::unique_lock lock(mutex_);
  return finished_.wait_for(
      lock, most, [&] { return ticket->state == State::Done || ticket->state == State::Dropped; });
}

QImage CellPrefetcher::result(const Ticket& ticket) {
  std::lock_guard lock(mutex_);
  return ticket->state == State::Done ? ticket->image : QImage();
}

}  // namespace rindova::qt
