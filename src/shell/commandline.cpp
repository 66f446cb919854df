#include "shell/commandline.h"

#include <array>
#include <utility>

namespace vocalia {

namespace {

struct RequestOption
{
    QLatin1StringView option;
    RemoteRequest request;
};

constexpr std::array RequestOptions{
    RequestOption{QLatin1StringView("--stop"), RemoteRequest::Stop},
    RequestOption{QLatin1StringView("--skip"), RemoteRequest::Skip},
    RequestOption{QLatin1StringView("--pause"), RemoteRequest::Pause},
    RequestOption{QLatin1StringView("--resume"), RemoteRequest::Resume},
    RequestOption{QLatin1StringView("--repeat"), RemoteRequest::Repeat},
    RequestOption{QLatin1StringView("--say"), RemoteRequest::Say},
};

CommandLine sayRequest(const QStringList &words)
{
    CommandLine line;
    line.action = CommandLine::Action::Remote;
    line.request = RemoteRequest::Say;
    if (words.isEmpty()) {
        line.action = CommandLine::Action::Wrong;
        line.problem = QStringLiteral("--say needs the text to say, or - to read it from standard input.");
    } else if (words.size() == 1 && words.constFirst() == QLatin1String("-")) {
        line.textFromInput = true;
    } else {
        line.text = words.join(QLatin1Char(' '));
    }
    return line;
}

} // namespace

namespace {

// The first option that decides what this start does; what comes after it
// is not looked at.
CommandLine firstAction(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            CommandLine line;
            line.action = CommandLine::Action::Help;
            return line;
        }
        for (const RequestOption &known : RequestOptions) {
            if (argument != known.option)
                continue;
            if (known.request == RemoteRequest::Say)
                return sayRequest(arguments.sliced(i + 1));
            CommandLine line;
            line.action = CommandLine::Action::Remote;
            line.request = known.request;
            return line;
        }
    }
    return {};
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line = firstAction(arguments);
    // Before "--say" only: the words after it are the text to say.
    const qsizetype end = line.request == RemoteRequest::Say && line.action != CommandLine::Action::Start
                              ? arguments.indexOf(QLatin1String("--say"))
                              : arguments.size();
    line.verbose = arguments.first(end).contains(QLatin1String("--verbose"));
    return line;
}

QString commandLineHelp()
{
    return QStringLiteral("Usage: vocalia [OPTION]\n"
                          "Reads instant messages aloud. Without an option it starts, or brings the\n"
                          "copy that runs already to the front.\n"
                          "\n"
                          "These ask the running copy and end at once (status 1 when none runs):\n"
                          "  --stop         stop speaking and drop what waits to be said\n"
                          "  --skip         end the message being spoken; the next goes on\n"
                          "  --pause        hold speech; --resume says the held message from its start\n"
                          "  --resume       go on after --pause\n"
                          "  --repeat       say the last text spoken again\n"
                          "  --say TEXT...  say the text in Vocalia's own voice, through its reading\n"
                          "                 rules and dictionaries; --say - reads it from standard input\n"
                          "\n"
                          "  --verbose      write what each part of the program does to standard\n"
                          "                 error, for finding faults (never the messages' texts)\n"
                          "  -h, --help     show this help and end\n");
}

} // namespace vocalia
