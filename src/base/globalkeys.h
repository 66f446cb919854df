#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vocalia {

// The commands a key can reach from anywhere on the desktop.
enum class GlobalCommand { Stop = 0, Repeat = 1, PauseReading = 2 };
inline constexpr int GlobalCommandCount = 3;

// Keys taken for the whole desktop, whichever window has the focus.
class GlobalKeys
{
public:
    virtual ~GlobalKeys() = default;

    // Takes key (as "Ctrl+Alt+S") for command, giving up the key the command
    // had; an empty key only gives it up. Answers why the key could not be
    // taken (another program holds it, it is no key this desktop has);
    // nothing when it was. On failure the command has no key.
    virtual std::optional<QString> grab(GlobalCommand command, const QString &key) = 0;

    // Called with the command whose key was pressed.
    void setHandler(std::function<void(GlobalCommand)> handler) { m_handler = std::move(handler); }

protected:
    void pressed(GlobalCommand command)
    {
        if (m_handler)
            m_handler(command);
    }

private:
    std::function<void(GlobalCommand)> m_handler;
};

} // namespace vocalia
