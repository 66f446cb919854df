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
    // A desktop that answers later takes the key for now and tells a
    // refusal through the refusal handler.
    virtual std::optional<QString> grab(GlobalCommand command, const QString &key) = 0;
    // Why this desktop offers no keys for the whole desktop at all, and what
    // to do instead; empty when it offers them. Known a while after the
    // start where the desktop is asked.
    virtual QString unavailable() const { return {}; }

    // Called with the command whose key was pressed.
    void setHandler(std::function<void(GlobalCommand)> handler) { m_handler = std::move(handler); }
    // Called, from the event loop, when the desktop refuses a key grab()
    // took for now, with why.
    void setRefusalHandler(std::function<void(GlobalCommand, const QString &)> handler)
    {
        m_refusalHandler = std::move(handler);
    }

protected:
    void pressed(GlobalCommand command)
    {
        if (m_handler)
            m_handler(command);
    }
    void refused(GlobalCommand command, const QString &why)
    {
        if (m_refusalHandler)
            m_refusalHandler(command, why);
    }

private:
    std::function<void(GlobalCommand)> m_handler;
    std::function<void(GlobalCommand, const QString &)> m_refusalHandler;
};

} // namespace vocalia
