#pragma once

#include "base/runstate.h"
#include "monitor/conversation.h"
#include "sources/sourcedescriptor.h"
#include "support/fakeeventpump.h"

#include <QStringList>

namespace vocalia::test {

// A conversation window client's text rules, run with the program's stop
// flag and an event pump that counts the times events were let run.
struct WindowRulesRig
{
    explicit WindowRulesRig(const WindowClient &client) : client(client) {}

    std::optional<QString> trim(const QString &text)
    {
        return client.trim(text, monitor::yieldHooks(state, pump));
    }
    QStringList split(const QString &text, const QString &sender, const QString &own, int announce)
    {
        QStringList pieces;
        client.split(text, sender, own, announce, monitor::yieldHooks(state, pump), pieces);
        return pieces;
    }

    const WindowClient &client;
    RunState state;
    FakeEventPump pump;
};

} // namespace vocalia::test
