#pragma once

#include "platform/accessibility/chatshapes.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct DBusConnection DBusConnection;

namespace vocalia {

// One accessible object on the bus: its program's connection and its path.
struct AtspiObject
{
    std::string bus;
    std::string path;

    bool operator==(const AtspiObject &) const = default;
    bool operator<(const AtspiObject &other) const
    {
        return bus != other.bus ? bus < other.bus : path < other.path;
    }
};

// Reads programs' accessible objects straight off the accessibility bus,
// on a connection of the caller's, many questions in flight at once: a row
// of a web page is read in a few round trips whatever its size. Every call
// has a time-out; a program that went away answers at once with an error.
class AtspiWire
{
public:
    // What to read of each object.
    enum Part : unsigned {
        Role = 1,
        Name = 2,
        Attributes = 4,
        States = 8,
        Text = 16,
        Children = 32,
        All = 63,
    };

    AtspiWire(DBusConnection *bus, int timeoutMs) : m_bus(bus), m_timeoutMs(timeoutMs) {}

    // object and what is below it, depth levels down and at most budget
    // objects in all; none when the program did not answer (gone, hung).
    std::optional<AccessibleNode> readTree(const AtspiObject &object, int depth, int budget,
                                           unsigned parts = All);
    // The object's parent; none at the top or when it did not answer.
    std::optional<AtspiObject> parentOf(const AtspiObject &object);
    // The programs on the bus, as the registry lists them.
    std::vector<AtspiObject> applications();
    // The program's name (its application object's) and process.
    QString applicationName(const std::string &bus);
    // The process behind a connection; 0 when the bus does not say.
    std::uint32_t processOf(const std::string &bus);
    // Whether the last read ran out of time (rather than failing at once).
    bool timedOut() const { return m_timedOut; }

    // Roles as the bus numbers them, by name.
    static QString roleName(unsigned role);

private:
    DBusConnection *m_bus;
    int m_timeoutMs;
    bool m_timedOut = false;
};

} // namespace vocalia
