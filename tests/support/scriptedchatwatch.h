#pragma once

#include "base/chatwatch.h"

namespace vocalia::test {

// Chat programs the test makes speak: what it posts while watched is handed
// over as the real watches hand it, and which programs are followed is
// kept for the test to look at.
class ScriptedChatWatch : public ChatWatch
{
public:
    void post(ChatArrival arrival)
    {
        if (!watching || !followed.contains(arrival.program, Qt::CaseInsensitive))
            return;
        arrivals.append(std::move(arrival));
        if (tellsArrival)
            tellArrival();
    }
    // A message in a live list: the shape most programs' rows have.
    void say(const QString &program, const QString &conversation, const QString &sender, const QString &text,
             bool own = false)
    {
        post({ChatArrival::Shape::LiveList, program, conversation, sender, text, own});
    }

    void startWatching(const QStringList &programs) override
    {
        watching = true;
        followed = programs;
        ++starts;
    }
    void stopWatching() override
    {
        watching = false;
        arrivals.clear();
    }
    QList<ChatArrival> takeArrivals() override { return std::exchange(arrivals, {}); }
    QStringList takeProgramsToRestart() override { return std::exchange(toRestart, {}); }

    bool watching = false;
    int starts = 0;
    QStringList followed;
    bool tellsArrival = false;
    QList<ChatArrival> arrivals;
    QStringList toRestart;
};

} // namespace vocalia::test
