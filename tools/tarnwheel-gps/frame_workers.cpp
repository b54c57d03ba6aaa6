/*
 * Runs a bounded queue between the thread that adds frames and the workers that process them. Add
 * blocks while the queue is full, Run takes jobs until it is drained, and Finish joins the workers
 * before reading the result. One mutex guards the queue and both flags.
 */
#include "frame_workers.h"

#include <utility>

FrameWorkers::FrameWorkers(int threads, Work work)
    : work_(std::move(work)), maxWaiting_(static_cast<std::size_t>(threads < 1 ? 1 : threads) * 2) {
    for (int i = 0; i < (threads < 1 ? 1 : threads); ++i) {
        threads_.emplace_back([this] { Run(); });
    }
}

FrameWorkers::~FrameWorkers() {
    Finish();
}

int FrameWorkers::SaverThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 2 : static_cast<int>(cores);
}

// The frame is shared, not copied: the raster that drew it writes its next
// cycle into a copy of its own (the image detaches on the first write).
void FrameWorkers::Add(const QImage& frame, int number) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The limit is two waiting frames per worker, so 8 for 4 threads.
    jobTaken_.wait(lock, [this] { return jobs_.size() < maxWaiting_; });
    jobs_.push_back(Job{frame, number});
    jobAdded_.notify_one();
}

bool FrameWorkers::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finishing_ = true;
    }
    jobAdded_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
    threads_.clear();
    return allDone_;
}

void FrameWorkers::Run() {
    for (;;) {
        Job job{QImage(), 0};
        {
            std::unique_lock<std::mutex> lock(mutex_);
            jobAdded_.wait(lock, [this] { return !jobs_.empty() || finishing_; });
            // Finishing alone doesn't end a worker; the queue must be empty too, so frames already
            // added still get done.
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        jobTaken_.notify_one();
        // Runs without the lock, so workers can overlap.
        const bool done = work_(job.frame, job.number);
        if (!done) {
            std::lock_guard<std::mutex> lock(mutex_);
            allDone_ = false;
        }
    }
}
