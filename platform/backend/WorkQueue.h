#pragma once
// A few worker threads running queued jobs in order. On destruction the jobs still queued are
// run first (`drainOnStop`) or dropped; the running ones always finish.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class WorkQueue {
 public:
  // `setup` runs once on each worker before its first job (per-thread state); it gets the
  // worker's index.
  WorkQueue(int threads, bool drainOnStop, std::function<void(int)> setup = {}, std::function<void(int)> teardown = {})
      : drain_(drainOnStop), setup_(std::move(setup)), teardown_(std::move(teardown)) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { Run(i); });
  }
  ~WorkQueue() { Stop(); }
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // The job gets the index of the worker that runs it.
  void Post(std::function<void(int)> job) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (stopping_) return;
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (stopping_ && threads_.empty()) return;
      stopping_ = true;
      if (!drain_) jobs_.clear();
    }
    cv_.notify_all();
    for (auto& t : threads_)
      if (t.joinable()) t.join();
    threads_.clear();
  }

 private:
  void Run(int index) {
    if (setup_) setup_(index);
    for (;;) {
      std::function<void(int)> job;
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) break;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job(index);
    }
    if (teardown_) teardown_(index);
  }

  bool drain_;
  std::function<void(int)> setup_, teardown_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void(int)>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace eng
