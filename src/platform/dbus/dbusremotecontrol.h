#pragma once

#include "base/remotecommands.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QPointer>
#include <QSet>

namespace vocalia {

namespace programbus {
// The program's commands, on its object beside Activate:
//
//   Speak(s text)   says text in the program's own voice, through its
//                   reading rules and dictionaries; more than 100,000
//                   characters are cut (said in the log); an empty text is
//                   refused with NothingToSay
//   Stop() Skip() Pause() Resume() RepeatLast()
//   Speaking (b), Paused (b)   read-only, with PropertiesChanged
//   MessageSpoken(s source, s sender, s text)   after each text said to
//                   its end (source and sender empty for the program's own)
inline constexpr char16_t ControlInterface[] = u"invalid.vocalia.Vocalia.Control";
inline constexpr char16_t NothingToSay[] = u"invalid.vocalia.Vocalia.Error.NothingToSay";
} // namespace programbus

// The commands on the session bus, for the program object the bus name is
// on (an adaptor lives as that object's child). Only the user who runs the
// program may call: the session bus lets no other user connect, and each
// caller's user is asked of the bus once more (once per connection) in
// case the bus was opened to others.
class DbusRemoteControl : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "invalid.vocalia.Vocalia.Control")
    Q_PROPERTY(bool Speaking READ speaking)
    Q_PROPERTY(bool Paused READ paused)
public:
    // call: the registered object's view of the call being answered (the
    // bus gives an adaptor's calls to the object it belongs to).
    DbusRemoteControl(QObject *registered, QDBusContext &call, QDBusConnection bus, RemoteCommands &commands);

    bool speaking() const { return m_commands && m_commands->speaking(); }
    bool paused() const { return m_commands && m_commands->paused(); }

public Q_SLOTS:
    void Speak(const QString &text);
    void Stop();
    void Skip();
    void Pause();
    void Resume();
    void RepeatLast();

Q_SIGNALS:
    void MessageSpoken(const QString &source, const QString &sender, const QString &text);

private:
    // The program is there and the caller is its user; otherwise the call
    // is answered with an error.
    RemoteCommands *allowedCommands();
    bool callerIsOurUser();
    void run(void (RemoteCommands::*command)());
    void tellChange(const QString &property, bool value);

    QDBusContext &m_call;
    QDBusConnection m_bus;
    QPointer<RemoteCommands> m_commands;
    // The callers' connections already found to be the user's.
    QSet<QString> m_ourCallers;
};

} // namespace vocalia
