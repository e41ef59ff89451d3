#include "pictures/cell_prefetcher.h"

#include <QThread>
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "pictures/picture_limits.h"
#include "pictures/picture_loader.h"
#include "pictures/read_scratch.h"

namespace rindova::qt {

namespace {

using Clock = std::chrono::steady_clock;

// One stat of each file, outside the lock the workers take.
std::vector<std::optional<FileIdentity>> identitiesOf(const std::vector<std::string>& paths) {
  std::vector<std::optional<FileIdentity>> identities;
  identities.reserve(paths.size());
  for (const auto& path : paths) identities.push_back(identityOf(path));
  return identities;
}

}  // namespace

CellPrefetcher::CellPrefetcher(int cell_side)
    : CellPrefetcher(
          [cell_side](const std::string& path, Deadline deadline, const std::stop_token& stop) {
            return decodePicture(path, PictureUse::Cell, cell_side, deadline, stop);
          },
          QThread::idealThreadCount()) {}

CellPrefetcher::CellPrefetcher(Decoder decoder, int threads, std::size_t kept)
    : decoder_(std::move(decoder)), kept_(kept) {
  pool_.setMaxThreadCount(std::max(threads, 1));
  idle_pool_.setMaxThreadCount(std::max(threads, 1));
  // Linux runs these only on cores no other thread wants (SCHED_IDLE).
  idle_pool_.setThreadPriority(QThread::IdlePriority);
}

CellPrefetcher::~CellPrefetcher() {
  pool_.clear();
  idle_pool_.clear();
  {
    std::lock_guard lock(mutex_);
    dropAll();
    for (auto& job : late_) stop(*job);
    late_.clear();
    stopIdle();
  }
  pool_.waitForDone();
  idle_pool_.waitForDone();
}

void CellPrefetcher::stop(Job& job) {
  if (job.state == State::Queued || job.state == State::Running) job.state = State::Dropped;
  job.stop.request_stop();
}

// A claimed decode already running is left to finish for its claimant,
// unless it is late (its cell stays filled only while its page is shown);
// one not started will never run (the pool forgets it), so it is dropped.
void CellPrefetcher::dropAll() {
  for (auto& job : current_)
    if (!job->claimed || job->state == State::Queued) stop(*job);
  current_.clear();
  jobs_.clear();
  for (auto& job : late_) stop(*job);
  late_.clear();
  finished_.notify_all();
}

void CellPrefetcher::stopIdle() {
  for (auto& job : idle_) stop(*job);
  idle_.clear();
  finished_.notify_all();
}

CellPrefetcher::Ticket CellPrefetcher::keptOrQueued(std::string path,
                                                    std::optional<FileIdentity> identity,
                                                    std::vector<Ticket>& to_start) {
  auto job = std::make_shared<Job>();
  job->identity = identity;
  if (job->identity) {
    if (auto picture = kept_.find(path, *job->identity)) {
      job->image = std::move(*picture);
      job->state = State::Done;
    }
  }
  job->path = std::move(path);
  if (job->state == State::Queued) to_start.push_back(job);
  return job;
}

void CellPrefetcher::prefetch(std::vector<std::string> paths) {
  // Runnables not yet started belong to the previous prefetch or the idle one.
  pool_.clear();
  idle_pool_.clear();
  const auto identities = identitiesOf(paths);
  std::vector<Ticket> to_start;
  {
    std::lock_guard lock(mutex_);
    // A decode of the previous page still running for a path of this one
    // (the same page asked for again) is carried over rather than stopped.
    std::unordered_map<std::string, Ticket> running;
    for (auto& job : current_)
      if (!job->claimed && job->state == State::Running) running.emplace(job->path, job);
    for (auto& [path, job] : running) job->claimed = true;  // kept from dropAll
    dropAll();
    stopIdle();
    for (std::size_t i = 0; i < paths.size(); ++i) {
      Ticket job;
      if (auto it = running.find(paths[i]); it != running.end()) {
        job = std::move(it->second);
        running.erase(it);
        job->claimed = false;
        if (job->identity != identities[i]) {
          stop(*job);
          job = nullptr;
        }
      }
      if (!job) job = keptOrQueued(std::move(paths[i]), identities[i], to_start);
      jobs_[job->path].push_back(job);
      current_.push_back(job);
    }
    for (auto& [path, job] : running) stop(*job);
  }
  // In the order of the cells, which the pool keeps.
  for (auto& job : to_start) pool_.start([this, job] { run(job, false); });
}

void CellPrefetcher::prefetchIdle(std::vector<std::string> paths) {
  idle_pool_.clear();
  const auto identities = identitiesOf(paths);
  std::vector<Ticket> to_start;
  {
    std::lock_guard lock(mutex_);
    stopIdle();
    for (std::size_t i = 0; i < paths.size(); ++i)
      keptOrQueued(std::move(paths[i]), identities[i], to_start);
    idle_ = to_start;
  }
  for (auto& job : to_start) idle_pool_.start([this, job] { run(job, true); });
}

void CellPrefetcher::cancelIdle() {
  idle_pool_.clear();
  std::lock_guard lock(mutex_);
  stopIdle();
}

// A worker goes on with the next cell not started, in the order of the
// cells, as long as there is one, reading the files into one buffer (the
// pool's runnable for that cell then finds it started and ends at once).
void CellPrefetcher::run(Ticket job, bool idle) {
  const ReadScratchScope scratch;
  while (job && runOne(job, idle)) job = nextQueued(idle);
}

CellPrefetcher::Ticket CellPrefetcher::nextQueued(bool idle) {
  std::lock_guard lock(mutex_);
  for (const Ticket& job : idle ? idle_ : current_)
    if (job->state == State::Queued) return job;
  return nullptr;
}

bool CellPrefetcher::runOne(const Ticket& job, bool idle) {
  {
    std::lock_guard lock(mutex_);
    if (job->state != State::Queued) return false;
    job->state = State::Running;
    job->started = Clock::now();
  }
  // Up to the late bound: the page fill decides when it stops waiting.
  const Deadline deadline = Clock::now() + kLateCellDecodeTime;
  if (idle) job->yielding->giveWay();
  QImage image;
  {
    const DecodeShare::Scope scope(job->yielding);
    image = decoder_(job->path, deadline, job->stop.get_token());
  }
  // Kept only when the file is still the one it was when named.
  const bool keep = !image.isNull() && job->identity && identityOf(job->path) == job->identity;
  bool was_late = false;
  {
    std::lock_guard lock(mutex_);
    was_late = job->late;
    if (job->state == State::Running && !job->stop.stop_requested()) {
      if (keep) kept_.store(job->path, *job->identity, image);
      job->image = std::move(image);
      job->state = State::Done;
    }
    if (was_late) std::erase(late_, job);
    if (idle) std::erase(idle_, job);
  }
  // The thread the late decode held is counted by the pool again.
  if (was_late) pool_.reserveThread();
  finished_.notify_all();
  return !was_late;
}

QImage CellPrefetcher::take(const std::string& path) {
  const auto now_decoded = [&] {
    return decoder_(path, Clock::now() + kCellDecodeTime, std::stop_token());
  };
  std::unique_lock lock(mutex_);
  auto it = jobs_.find(path);
  if (it == jobs_.end() || it->second.empty()) {
    lock.unlock();
    return now_decoded();
  }
  Ticket job = it->second.front();
  it->second.pop_front();
  if (it->second.empty()) jobs_.erase(it);
  if (job->state == State::Queued) {
    // Not started: decoding here is sooner than waiting for a worker.
    job->state = State::Dropped;
    lock.unlock();
    return now_decoded();
  }
  finished_.wait(lock, [&] { return job->state != State::Running; });
  if (job->state != State::Done) {
    lock.unlock();
    return now_decoded();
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

std::optional<Clock::time_point> CellPrefetcher::started(const Ticket& ticket) {
  std::lock_guard lock(mutex_);
  return ticket->started;
}

bool CellPrefetcher::giveUp(const Ticket& ticket) {
  {
    std::lock_guard lock(mutex_);
    if (ticket->state != State::Running) {
      stop(*ticket);
      return false;
    }
    if (ticket->late) return true;
    if (static_cast<int>(late_.size()) >= kMostLateDecodes) {
      stop(*ticket);
      finished_.notify_all();
      return false;
    }
    ticket->late = true;
    ticket->yielding->giveWay();
    late_.push_back(ticket);
  }
  // The worker it holds is no longer counted: the fill keeps all of them.
  pool_.releaseThread();
  return true;
}

void CellPrefetcher::cancel(const Ticket& ticket) {
  std::lock_guard lock(mutex_);
  stop(*ticket);
  finished_.notify_all();
}

std::size_t CellPrefetcher::keptCount() {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

int CellPrefetcher::lateCount() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(late_.size());
}

bool CellPrefetcher::idleDone(std::chrono::milliseconds most) {
  std::unique_lock lock(mutex_);
  return finished_.wait_for(lock, most, [&] { return idle_.empty(); });
}

}  // namespace rindova::qt
