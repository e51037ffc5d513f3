#pragma once
// Base of every engine object that game code holds handles to (nodes and components), and the
// generation-checked handle `Ref<T>`.
//
// An object reads as gone through every Ref from the moment it is destroyed (Destroy() is deferred
// to the end of the frame, but handles stop resolving at once), so "if the character no longer
// exists" is a plain `if (!_character)`. Dereferencing a gone handle throws GoneObjectError rather
// than touching freed memory. Main thread only.

#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // False once destroy was requested, even before the memory goes at the end of the frame.
    bool IsAlive() const;

    std::uint32_t HandleSlot() const { return _slot; }
    std::uint32_t HandleGeneration() const { return _generation; }

protected:
    // Makes every handle to this object read as gone. Called by the destroy machinery.
    void MarkGone();

private:
    friend class Lifecycle;
    std::uint32_t _slot;
    std::uint32_t _generation;
};

namespace detail {
// One entry per live object; a handle resolves only while its generation matches.
bool HandleMatches(std::uint32_t slot, std::uint32_t generation);
// Throws GoneObjectError: reached through an empty or gone Ref.
[[noreturn]] void ThrowGone(bool wasEverSet);
}  // namespace detail

// Thrown by `->` and `*` on a Ref whose object is gone (or was never set). Inside a component's
// callback the frame loop's boundary reports it with the node's name and the frame goes on.
class GoneObjectError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(T* object)  // NOLINT(google-explicit-constructor): a handle stands in for a pointer
        : _object(object),
          _slot(object ? object->HandleSlot() : 0),
          _generation(object ? object->HandleGeneration() : 0) {}
    Ref(T& object) : Ref(&object) {}  // NOLINT(google-explicit-constructor)

    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT(google-explicit-constructor)

    T* Get() const { return _object && detail::HandleMatches(_slot, _generation) ? _object : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    // Checked: an object that may be gone is tested with `if (ref)` first.
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    void Reset() { _object = nullptr; }

    // Two handles are equal when they name the same object (both gone compare equal to empty).
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T& Checked() const {
        T* object = Get();
        if (!object) {
            detail::ThrowGone(_object != nullptr);
        }
        return *object;
    }

    T* _object = nullptr;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

}  // namespace engine
