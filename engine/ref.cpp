// Reference counting and the autorelease pool. The pool is drained by the director at the end of
// every frame and by the engine's teardown; it is touched from the main thread only.
#include "engine/ref.h"

#include <cassert>
#include <vector>

namespace eng {
namespace {

std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}

}  // namespace

Ref::~Ref() = default;

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    pool().push_back(this);
    return this;
}

void drainAutoreleasePool() {
    // Releasing may destroy objects whose destructors hand further references to the pool:
    // keep draining until it stays empty.
    std::vector<Ref*> batch;
    while (!pool().empty()) {
        batch.swap(pool());
        for (Ref* r : batch) r->release();
        batch.clear();
    }
}

}  // namespace eng
