#pragma once

#include <utility>

namespace vocalia {

// g_object_ref and g_object_unref, so that headers need no GLib.
namespace gobject {
void *ref(void *object);
void unref(void *object);
} // namespace gobject

// One reference to a GObject (an accessible object of the accessibility
// library, say), given back when the holder goes. Copies hold references of
// their own.
template <typename T> class GObjectRef
{
public:
    GObjectRef() = default;
    // Takes over a reference the caller owns (what a library call returns).
    static GObjectRef adopt(T *object)
    {
        GObjectRef ref;
        ref.m_object = object;
        return ref;
    }
    // Takes a reference of its own to an object someone else holds.
    static GObjectRef share(T *object)
    {
        return adopt(object ? static_cast<T *>(gobject::ref(object)) : nullptr);
    }

    ~GObjectRef()
    {
        if (m_object)
            gobject::unref(m_object);
    }
    GObjectRef(const GObjectRef &other) : GObjectRef(share(other.m_object)) {}
    GObjectRef(GObjectRef &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectRef &operator=(GObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};

} // namespace vocalia
