#pragma once

#include "base/programinstance.h"

#include <QDBusConnection>
#include <QDBusContext>

#include <memory>

namespace vocalia {

class RemoteCommands;

// The program on the session D-Bus, under its id (the desktop file's):
//
//   bus name   invalid.vocalia.Vocalia
//   object     /
//   interface  invalid.vocalia.Vocalia
//   Activate()     brings the main window to the front (out of the tray
//                  or back from minimised), as a later start asks
//
// and, once the program offers them, its commands on the interface
// invalid.vocalia.Vocalia.Control (platform/dbus/dbusremotecontrol.h).
//
// The first start owns the name for its whole run; a later one finds it
// owned, calls Activate and ends. An owner that does not answer within
// CallTimeoutMs is unreachable. When the bus does not give the name at all,
// the fallback decides.
namespace programbus {
inline constexpr char16_t ServiceName[] = u"invalid.vocalia.Vocalia";
inline constexpr char16_t ObjectPath[] = u"/";
inline constexpr char16_t Interface[] = u"invalid.vocalia.Vocalia";
inline constexpr int CallTimeoutMs = 5000;
} // namespace programbus

// The calls' context is its own and its commands' (see offerCommands).
class DbusProgramInstance : public ProgramInstance, public QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "invalid.vocalia.Vocalia")
public:
    DbusProgramInstance(QDBusConnection bus, std::unique_ptr<ProgramInstance> fallback,
                        QObject *parent = nullptr);
    ~DbusProgramInstance() override;
    DbusProgramInstance(const DbusProgramInstance &) = delete;
    DbusProgramInstance &operator=(const DbusProgramInstance &) = delete;

    Claim claim() override;
    // Puts the commands on the program's object, once this start is the
    // one copy on the bus; the commands must outlive this object or be
    // destroyed first.
    void offerCommands(RemoteCommands &commands);

public Q_SLOTS:
    // The methods on the bus.
    Q_SCRIPTABLE void Activate();

private:
    enum class NameRequest { Owned, Taken, Refused };
    NameRequest requestName();
    bool nameHasOwner();
    Claim fallBack();

    QDBusConnection m_bus;
    std::unique_ptr<ProgramInstance> m_fallback;
    bool m_registered = false;
    bool m_owned = false;
};

} // namespace vocalia
