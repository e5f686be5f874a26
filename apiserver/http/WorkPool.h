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

    // False (and the job is not taken) when its lane is full or the pool stopped. Jobs of the first
    // lane are always taken before those of the second ('later'), and each lane has its own
    // 'maxQueued' places, so a flood kept in the second lane neither delays nor crowds out the first.
    bool submit(std::function<void()> job, bool later = false)
    {
        {
            std::lock_guard lock(m_);
            auto& queue = queues_[later ? 1 : 0];
            if (stopping_ || (maxQueued_ > 0 && queue.size() >= maxQueued_)) return false;
            queue.push_back(std::move(job));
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
                cv_.wait(lock, [this] { return stopping_ || !queues_[0].empty() || !queues_[1].empty(); });
                auto& queue = !queues_[0].empty() ? queues_[0] : queues_[1];
                if (queue.empty()) return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            job();
        }
    }

    std::size_t maxQueued_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queues_[2];
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

} // namespace orv::server
