// vocalia-accessibility: reads the messaging clients' windows through the
// accessibility bus for Vocalia, which starts it with one end of a socket
// pair as descriptor 3 and starts a new one whenever it ends (the bus went
// away and came back, or it stopped answering). Not meant to be run by hand.

#include "base/logcategories.h"
#include "platform/accessibility/accessibilityhelper.h"
#include "sources/sourcelist.h"

#include <QCoreApplication>
#include <QStringList>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

using namespace vocalia;

namespace {

constexpr int QuestionSocket = 3;

bool readNumber(const QStringList &arguments, const QString &name, long long low, long long high,
                long long *value)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return false;
    bool ok = false;
    *value = arguments.at(at + 1).toLongLong(&ok);
    return ok && *value >= low && *value <= high;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// A sanitized build records whole allocation stacks here: the accessibility
// library and libdbus keep no frame pointers, and only a whole stack lets
// the leak check tell their own leaks (named in tests/lsan.supp) from this
// program's. The environment's ASAN_OPTIONS still take precedence.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
#endif

int main(int argc, char *argv[])
{
    // Ends with the program it serves, even if that one was killed.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vocalia-accessibility"));

    const QStringList arguments = QCoreApplication::arguments();
    long long timeoutMs = 0, kept = 0, owner = 0;
    struct stat socketFacts
    {
    };
    if (!readNumber(arguments, QStringLiteral("--timeout-ms"), 50, 60000, &timeoutMs) ||
        !readNumber(arguments, QStringLiteral("--kept"), 1, 1 << 24, &kept) ||
        !readNumber(arguments, QStringLiteral("--for-process"), 1, 0xffffffffLL, &owner) ||
        ::fstat(QuestionSocket, &socketFacts) != 0 || !S_ISSOCK(socketFacts.st_mode)) {
        std::fputs("vocalia-accessibility is started by Vocalia, with a socket as descriptor 3 and "
                   "--timeout-ms MS --kept N --for-process PID.\n",
                   stderr);
        return 2;
    }
    if (arguments.contains(QStringLiteral("--verbose")))
        logging::enableVerboseLogging();
    // The program it serves may already have gone while this one started.
    if (::getppid() != static_cast<pid_t>(owner))
        return 0;
    AccessibilityHelperOptions options;
    options.timeoutMs = static_cast<int>(timeoutMs);
    options.nodesKept = static_cast<int>(kept);
    options.ownProcess = static_cast<std::uint32_t>(owner);
    options.turnOnAdvice = clientWindows().turnOnAdvice;
    return serveAccessibility(QuestionSocket, options);
}
