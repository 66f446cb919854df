#pragma once

#include "base/globalkeys.h"

#include <QByteArray>
#include <QObject>

#include <array>
#include <cstdint>
#include <optional>

struct xcb_connection_t;
class QSocketNotifier;

namespace vocalia {

// Keys for the whole desktop as passive grabs on the X server's root
// window, on a connection of their own whose key presses are read as they
// come. A key another program has grabbed is refused with its name. The
// grabs also hold with Caps Lock and Num Lock on.
class X11GlobalKeys : public QObject, public GlobalKeys
{
    Q_OBJECT
public:
    // Connects to $DISPLAY (or the display given).
    explicit X11GlobalKeys(const QByteArray &display = QByteArray(), QObject *parent = nullptr);
    ~X11GlobalKeys() override;
    X11GlobalKeys(const X11GlobalKeys &) = delete;
    X11GlobalKeys &operator=(const X11GlobalKeys &) = delete;

    bool connected() const;
    std::optional<QString> grab(GlobalCommand command, const QString &key) override;

private:
    struct Grab
    {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
    };
    void release(GlobalCommand command);
    std::optional<std::uint8_t> keycodeFor(std::uint32_t keysym) const;
    void readEvents();

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    QSocketNotifier *m_notifier = nullptr;
    std::array<std::optional<Grab>, GlobalCommandCount> m_grabs;
};

} // namespace vocalia
