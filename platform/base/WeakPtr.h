#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

template <class T>
class WeakPtrFactory;

// A pointer that does not own its target and reads as null once the target is gone. Deferred and
// escaping callbacks hold one (or use guard() below) instead of a raw pointer, so a callback that
// fires after its object was destroyed does nothing.
//
// Made only by a WeakPtrFactory that the target holds. Copy, check and destroy weak pointers on the
// thread the target lives on (the main thread for views and screens): a check is only meaningful
// where the target cannot go away at the same time.
template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(std::nullptr_t) { }

    // A weak pointer to a derived type converts to one to its base.
    template <class U>
        requires std::convertible_to<U*, T*>
    WeakPtr(const WeakPtr<U>& other)
        : m_anchor(other.m_anchor)
        , m_target(other.m_target)
    {
    }

    T* get() const { return m_anchor.expired() ? nullptr : m_target; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // The same target seen as a type derived from T; the caller knows the target's dynamic type.
    template <class U>
    WeakPtr<U> staticCast() const
    {
        WeakPtr<U> result;
        result.m_anchor = m_anchor;
        result.m_target = static_cast<U*>(m_target);
        return result;
    }

private:
    template <class>
    friend class WeakPtr;
    friend class WeakPtrFactory<T>;

    WeakPtr(std::weak_ptr<const void> anchor, T* target)
        : m_anchor(std::move(anchor))
        , m_target(target)
    {
    }

    std::weak_ptr<const void> m_anchor;
    T* m_target = nullptr;
};

// Hands out weak pointers to its owner. The owner keeps the factory as its last member, so the
// pointers read as null before any other member is destroyed. Not copyable: a copy of the owner
// gets a factory of its own.
template <class T>
class WeakPtrFactory {
public:
    explicit WeakPtrFactory(T* owner)
        : m_owner(owner)
    {
    }
    WeakPtrFactory(const WeakPtrFactory&) = delete;
    WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;

    WeakPtr<T> weakPtr() const
    {
        if (!m_anchor)
            m_anchor = std::make_shared<char>(0); // made on first use: most objects never need one
        return WeakPtr<T>(m_anchor, m_owner);
    }

    // Every weak pointer handed out so far reads as null from now on; later ones work again. An
    // owner calls it first thing in its destructor when callbacks must stop before its members go.
    void invalidateWeakPtrs() { m_anchor.reset(); }

private:
    T* m_owner;
    mutable std::shared_ptr<const void> m_anchor;
};

// Wraps `callable` so that calling the result does nothing once `target` is gone. A callable that
// returns a value returns a value-initialised one then (false, 0, an empty object).
template <class T, class F>
auto guard(WeakPtr<T> target, F&& callable)
{
    return [target = std::move(target), callable = std::forward<F>(callable)](auto&&... args) mutable {
        using Result = std::invoke_result_t<std::decay_t<F>&, decltype(args)...>;
        if (!target) {
            if constexpr (std::is_void_v<Result>)
                return;
            else
                return Result {};
        }
        return std::invoke(callable, std::forward<decltype(args)>(args)...);
    };
}

// The same for an object that hands out weak pointers to itself through weakPtr().
template <class Object, class F>
    requires requires(Object& object) { object.weakPtr(); }
auto guard(Object& object, F&& callable)
{
    return guard(object.weakPtr(), std::forward<F>(callable));
}

} // namespace platform
