#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;

struct ObjectSlot {
    GameObject* object = nullptr;
    std::uint32_t generation = 1;
};

// Slot table behind weak references: an object's slot gets a new generation when
// the object is removed, so every Ref to it tests false from then on, in O(1)
// and without reference counting.
class ObjectSlots {
public:
    struct Id {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;  // 0 never names a live object
    };

    static Id acquire(GameObject* object);
    static void release(Id id);
    static bool alive(Id id) {
        return id.generation != 0 && id.index < slots_.size() && slots_[id.index].generation == id.generation;
    }
    static GameObject* get(Id id) { return alive(id) ? slots_[id.index].object : nullptr; }

private:
    using Slot = ObjectSlot;
    // Slot 0 stays unused so that a zero id is never live.
    inline static std::vector<Slot> slots_ = std::vector<Slot>(1);
    inline static std::vector<std::uint32_t> free_;
};

// A weak handle to a scene object or to a component on one. It tests false once
// the object is removed; a reference to a removed object counts as none everywhere.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target);  // defined in Object.h, where the object's id is known
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), id_(other.id_) {}

    T* get() const { return ObjectSlots::alive(id_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Ref(); }

    // Two references are the same when they name the same live target; removed
    // targets compare equal to none.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    template <typename U>
    friend class Ref;
    T* ptr_ = nullptr;
    ObjectSlots::Id id_{};
};

}  // namespace engine
