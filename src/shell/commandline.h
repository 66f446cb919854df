#pragma once

#include "base/remotecommands.h"

#include <QString>
#include <QStringList>

namespace vocalia {

// What a start of the program is asked on its command line: to start (or
// bring the running copy forward), to show its options, or to hand one
// request to the running copy and end.
struct CommandLine
{
    enum class Action { Start, Help, Remote, Wrong };
    Action action = Action::Start;
    RemoteRequest request = RemoteRequest::Stop;
    // Say: the words to say, joined by spaces; textFromInput: read from
    // standard input instead ("--say -").
    QString text;
    bool textFromInput = false;
    // Wrong: what is wrong, in a sentence.
    QString problem;
    // "--verbose": every part of the program writes its debug messages.
    bool verbose = false;
};

// arguments: those after the program's name. Options this program does
// not know are left to the toolkit, as they always were.
CommandLine parseCommandLine(const QStringList &arguments);

// The options, as "--help" shows them.
QString commandLineHelp();

} // namespace vocalia
