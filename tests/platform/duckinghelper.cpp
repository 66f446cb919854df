// Lowers the other programs' sound as Vocalia does while it speaks, says so
// on its output and then waits to be killed: a run that never puts the
// sound back. Arguments: the server, the note file, the percentage.
#include "platform/audio/pulseducking.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    vocalia::PulseDucking ducking(argv[1], QString::fromLocal8Bit(argv[2]));
    ducking.lower(QByteArray(argv[3]).toInt());
    ducking.waitUntilDone();
    std::puts("lowered");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
