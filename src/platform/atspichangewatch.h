#pragma once

#include <QDeadlineTimer>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _AtspiEvent AtspiEvent;
typedef struct _AtspiEventListener AtspiEventListener;

namespace vocalia {

// Listens on the accessibility bus for programs announcing that what they
// show changed: text added (a new line in a conversation), children added
// (a new tab or view), a window opened. Programs announce these without
// being asked, hidden tabs included.
//
// The library hands an announcement over from inside its own dispatch,
// where no bus call may be made (it would wait for itself). There only the
// sender's bus name is noted; the Qt loop then tells which program that is,
// asks whether it counts, and calls changed once for all that came together.
class AtspiChangeWatch
{
public:
    // counts: whether the program of that process is one whose changes
    // matter. A program that did not count is asked again when it announces
    // something after RecheckMs (its windows may not have been there yet).
    // heard: told of each counting program that announced something.
    AtspiChangeWatch(std::function<bool(std::uint32_t pid)> counts, std::function<void()> changed,
                     std::function<void(std::uint32_t pid)> heard = {});
    ~AtspiChangeWatch();
    AtspiChangeWatch(const AtspiChangeWatch &) = delete;
    AtspiChangeWatch &operator=(const AtspiChangeWatch &) = delete;

    // Whether the announcements are coming in.
    bool listening() const { return m_listener != nullptr; }

    static constexpr int RecheckMs = 2000;

private:
    static void announced(AtspiEvent *event, void *self);
    void takeAnnounced();
    // The process of a counting program; 0 for one that does not count.
    std::uint32_t countingProcess(const std::string &busName);

    std::function<bool(std::uint32_t)> m_counts;
    std::function<void()> m_changed;
    std::function<void(std::uint32_t)> m_heard;
    AtspiEventListener *m_listener = nullptr;
    // Queued calls into the Qt loop die with it.
    QObject m_context;
    std::vector<std::string> m_announcedBy;
    bool m_takeQueued = false;

    struct Program
    {
        std::uint32_t pid = 0;
        bool counts = false;
        QDeadlineTimer askAgain;
    };
    // By bus name; a name is never given to another connection.
    std::unordered_map<std::string, Program> m_programs;
};

} // namespace vocalia
