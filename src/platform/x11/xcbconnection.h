#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vocalia {

// An xcb reply or event, freed with free() as xcb wants.
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> XcbReply<T> ownXcb(T *reply)
{
    return XcbReply<T>(reply, &std::free);
}

// The atom of that name, made when the server has none yet; XCB_ATOM_NONE
// when the server does not answer.
inline std::uint32_t internAtom(xcb_connection_t *connection, const char *name)
{
    auto reply = ownXcb(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
}

// Connects to $DISPLAY (or the display given) into connection, which is
// always set and must be disconnected; answers the connection's screen, or
// null when the server cannot be reached. A connection the server drops at
// once (seen now and then with several clients connecting at the same time)
// is tried again a few times.
inline xcb_screen_t *connectXcb(const QByteArray &display, xcb_connection_t *&connection)
{
    constexpr int Attempts = 5;
    int screenNumber = 0;
    connection = nullptr;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (connection)
            xcb_disconnect(connection);
        connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        if (!xcb_connection_has_error(connection))
            break;
    }
    if (xcb_connection_has_error(connection))
        return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
}

} // namespace vocalia
