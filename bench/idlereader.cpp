#include "idlereader.h"

#include "benchprogram.h"
#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/recordingspeech.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace vocalia::test {

int RunReader(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "%s SOURCE announced|polled\n", ReaderFlag);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[2]);
    X11WindowSystem windows(clientWindows());
    RecordingSpeech speech;
    speech.readsUntilDone = 1; // nothing plays: speech ends at once
    ProgramOnDesktop reader;
    if (const QString failure = reader.start(windows, speech, source); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    // The watch is set up as the source is chosen.
    reader.switched->announces = std::strcmp(argv[3], "announced") == 0;
    reader.program->chooseSource(QStringLiteral("ClipBoard"));
    reader.program->chooseSource(source);
    reader.program->pollSource();
    reader.program->startPolling();
    QTimer::singleShot(0, &app, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}

} // namespace vocalia::test
