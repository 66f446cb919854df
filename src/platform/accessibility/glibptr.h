#pragma once

#include <glib.h>

#include <memory>

namespace vocalia {

// Owners of what GLib-based libraries hand over: strings and errors.
struct GFreeDeleter
{
    void operator()(gpointer memory) const { g_free(memory); }
};
struct GErrorDeleter
{
    void operator()(GError *error) const { g_error_free(error); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// The GError ** a library call fills in; owner takes the error over when the
// statement ends (as std::out_ptr does), so owner is looked at only after it.
class GErrorOut
{
public:
    explicit GErrorOut(GErrorPtr &owner) : m_owner(owner) {}
    ~GErrorOut() { m_owner.reset(m_error); }
    GErrorOut(const GErrorOut &) = delete;
    GErrorOut &operator=(const GErrorOut &) = delete;

    operator GError **() { return &m_error; }

private:
    GErrorPtr &m_owner;
    GError *m_error = nullptr;
};

} // namespace vocalia
