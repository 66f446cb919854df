#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QSocketNotifier;
typedef struct DBusConnection DBusConnection;

namespace vocalia {

// Where the accessibility bus is: as the environment says, or as the bus
// launcher on the session bus answers; empty when neither tells.
std::string accessibilityBusAddress();

// A program on the accessibility bus: its connection's name and process.
struct AccessibleProgram
{
    std::string busName;
    std::uint32_t pid = 0;
};

// Listens on the accessibility bus for the programs that matter announcing
// that what they show changed: text added (a new line in a conversation,
// in a hidden tab too) or a window opened.
//
// It has a connection of its own, apart from the accessibility library's,
// read from the Qt loop: the bus hands it only the announcements of the
// programs followed, so a busy program elsewhere on the desktop costs
// nothing here, and nothing runs inside the library's dispatch. Which
// programs are followed is asked again every RefreshMs (a client may start
// later); a bus that went away is connected to again then.
class AtspiChangeWatch
{
public:
    // programs: the programs whose announcements count, as things stand.
    // heard: told of each of them that announced something.
    AtspiChangeWatch(std::function<std::vector<AccessibleProgram>()> programs, std::function<void()> changed,
                     std::function<void(std::uint32_t pid)> heard = {});
    ~AtspiChangeWatch();
    AtspiChangeWatch(const AtspiChangeWatch &) = delete;
    AtspiChangeWatch &operator=(const AtspiChangeWatch &) = delete;

    // Whether the announcements are coming in.
    bool listening() const { return m_bus != nullptr; }
    // Whether the program with that process is followed; whether it has
    // announced text added since it has been.
    bool follows(std::uint32_t pid) const;
    bool heardTextFrom(std::uint32_t pid) const { return m_textHeard.count(pid) != 0; }

    static constexpr int RefreshMs = 2000;

private:
    bool connectToBus();
    void disconnectFromBus();
    void readBus();
    void refreshPrograms();
    void followProgram(const std::string &busName, bool follow);

    std::function<std::vector<AccessibleProgram>()> m_programs;
    std::function<void()> m_changed;
    std::function<void(std::uint32_t)> m_heard;
    DBusConnection *m_bus = nullptr;
    QObject m_context;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_refresh;
    // The programs followed, by bus name.
    std::map<std::string, std::uint32_t> m_followed;
    // The processes among them that announced added text.
    std::set<std::uint32_t> m_textHeard;
};

} // namespace vocalia
