// Work on a rendering's frames beside the cycle that draws them: saving a
// frame (PNG encoding is most of a frame's cost) runs on worker threads while
// the program draws the next ones. One worker takes the frames in the order
// they were drawn; several take them as they come.
#pragma once

#include <QImage>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FrameWorkers {
  public:
    // work(frame, number) is called on a worker thread for every frame added;
    // false marks the frame as not done.
    using Work = std::function<bool(const QImage& frame, int number)>;

    FrameWorkers(int threads, Work work);
    ~FrameWorkers();
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    // Hands a frame on; waits while the workers are far behind, so that a
    // long flight never holds more than a few frames in memory.
    void Add(const QImage& frame, int number);
    // Waits for every frame added; true when each was done.
    bool Finish();

    // Workers for the frames' files: the machine's cores.
    static int SaverThreads();

  private:
    struct Job {
        QImage frame;
        int number;
    };

    void Run();

    Work work_;
    std::size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable jobAdded_;
    std::condition_variable jobTaken_;
    std::deque<Job> jobs_;
    bool finishing_ = false;
    bool allDone_ = true;
    std::vector<std::thread> threads_;
};
