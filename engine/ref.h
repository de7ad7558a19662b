// Intrusive reference counting. A parent holds a reference on each child, a running action on
// its target, a listener on its node. create() functions return an object whose only reference
// is owned by the frame's autorelease pool: keep it by adding it to a parent or by retain().
#pragma once

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refs_; }
    void release();          // deletes the object when the count reaches 0
    Ref* autorelease();      // hand one reference to the pool, released at the end of the frame
    int referenceCount() const { return refs_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    int refs_ = 1;
};

// Drops the references handed to the pool; the director calls it at the end of every frame.
void drainAutoreleasePool();

// Hands a freshly constructed object (count 1) to the pool and returns it typed.
template <typename T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

}  // namespace eng
