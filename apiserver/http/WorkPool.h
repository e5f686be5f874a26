#pragma once
// A fixed set of threads working through a bounded queue. The kinds of requests each have their
// own pool, so slow work of one kind (password hashes, writers waiting for the write lock) never
// occupies the threads that serve the others.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::server {

class WorkPool
{
public:
    // 'maxQueued' jobs may wait (0 = no limit) beyond the ones running.
    WorkPool(int threads, std::size_t maxQueued) : maxQueued_(maxQueued)
    {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] { run(); });
    }
    ~WorkPool() { stop(); }
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // False (and the job is not taken) when the queue is full or the pool stopped.
    bool submit(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_);
            if (stopping_ || (maxQueued_ > 0 && queue_.size() >= maxQueued_)) return false;
            queue_.push_back(std::move(job));
        }
        cv_.notify_one();
        return true;
    }

    // Runs what is queued, then ends the threads.
    void stop()
    {
        {
            std::lock_guard lock(m_);
            if (stopping_ && threads_.empty()) return;
            stopping_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job();
        }
    }

    std::size_t maxQueued_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

} // namespace orv::server
