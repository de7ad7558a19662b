// The main-thread queue: any thread may post a task; the director runs the tasks on the main
// thread once per frame, in the order posted. Host callbacks only ever post.
#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainQueue {
public:
    void post(std::function<void()> task);  // thread-safe
    void drain();                            // main thread only; runs what was posted before the call
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace eng
