/*
 * Gives every Object a slot and a generation, which together let a handle tell its own object from
 * a later one in the same slot. Freed slots are reused, last freed first. The tables have no lock.
 */
#include "engine/core/object.h"

namespace engine {
namespace {

struct Slot {
    std::uint32_t generation = 1;
    bool used = false;
};

// Slot 0 is never handed out, so a default handle never resolves.
std::vector<Slot>& Slots() {
    static std::vector<Slot> slots(1);
    return slots;
}
std::vector<std::uint32_t>& FreeSlots() {
    static std::vector<std::uint32_t> free;
    return free;
}

}  // namespace

namespace detail {
// If an object held slot 3 at generation 1, its end raises the slot to 2. The next object there
// gets (3, 2), and an old handle (3, 1) no longer matches.
bool HandleMatches(std::uint32_t slot, std::uint32_t generation) {
    const std::vector<Slot>& slots = Slots();
    return slot < slots.size() && slots[slot].used && slots[slot].generation == generation;
}

void ThrowGone(bool wasEverSet) {
    throw GoneObjectError(wasEverSet ? "Used a Ref to an object that has been destroyed: check `if (ref)` before using it"
                                     : "Used an empty Ref (never set, or reset): check `if (ref)` before using it");
}
}  // namespace detail

Object::Object() {
    std::vector<Slot>& slots = Slots();
    std::vector<std::uint32_t>& free = FreeSlots();
    if (!free.empty()) {
        _slot = free.back();
        free.pop_back();
    } else {
        _slot = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[_slot].used = true;
    _generation = slots[_slot].generation;
}

Object::~Object() {
    Slot& slot = Slots()[_slot];
    // The generations already differ if MarkGone ran, so each object raises its slot's generation
    // just once.
    if (slot.generation == _generation) {
        ++slot.generation;
    }
    slot.used = false;
    FreeSlots().push_back(_slot);
}

bool Object::IsAlive() const { return detail::HandleMatches(_slot, _generation); }

// The slot stays off the free list until the destructor, so no new object can take it meanwhile.
void Object::MarkGone() {
    Slot& slot = Slots()[_slot];
    if (slot.generation == _generation) {
        ++slot.generation;
    }
}

}  // namespace engine
