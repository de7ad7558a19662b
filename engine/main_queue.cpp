// The main-thread queue. post() only appends under the lock; drain() takes the batch posted so
// far and runs it outside the lock, so a task may post again (it runs next frame).
#include "engine/main_queue.h"

namespace eng {

void MainQueue::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

void MainQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch) task();
}

size_t MainQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

}  // namespace eng
