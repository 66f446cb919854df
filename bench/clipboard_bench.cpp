// The clipboard source on a real X server of its own, with another program
// (xclip) holding a copied text of 1 KB, 64 KB or 1 MB (arg: KB).
//
// ClipboardPass: what the clipboard source asks of the clipboard on every
// poll tick while nothing new was copied (the clipboard as the program makes
// it, createClipboard()).
// ClipboardFetchReference: fetching the text from its holder, which is what
// Qt's QClipboard::text() does on X11 each time it is asked: a round trip to
// the holding program, which wakes up and sends the whole text.
#include "base/clipboard.h"
#include "platform/platformfactory.h"
#include "support/desktopsession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace vocalia;
using vocalia::test::DesktopSession;

namespace {

DesktopSession *s_session = nullptr;
QString s_failure;

// xclip holding text on the clipboard while it lives.
class Holder
{
public:
    explicit Holder(const QString &text) : m_text(text)
    {
        m_process.setProcessEnvironment(s_session->environment());
        // Unread, its notes would fill the pipe and stop it answering.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                  QStringLiteral("-quiet")});
        if (!m_process.waitForStarted())
            return;
        m_process.write(text.toUtf8());
        m_process.closeWriteChannel();
        // Read once Qt has heard of the new holder.
        m_holding = QTest::qWaitFor(
            [this] { return QGuiApplication::clipboard()->text(QClipboard::Clipboard) == m_text; }, 30000);
    }
    ~Holder()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool holding() const { return m_holding; }

private:
    QString m_text;
    QProcess m_process;
    bool m_holding = false;
};

QString Copied(qint64 kilobytes)
{
    return QString(kilobytes * 1024 - 1, QLatin1Char('x')) + QLatin1Char('.');
}

void ClipboardPass(benchmark::State &state)
{
    if (!s_failure.isEmpty()) {
        state.SkipWithError(qPrintable(s_failure));
        return;
    }
    const QString text = Copied(state.range(0));
    const std::unique_ptr<Clipboard> clipboard = createClipboard();
    Holder holder(text);
    QCoreApplication::processEvents();
    if (!holder.holding() || clipboard->text() != text) {
        state.SkipWithError("the copied text cannot be read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(clipboard->text());
    state.counters["copiedKB"] = double(state.range(0));
}
BENCHMARK(ClipboardPass)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

void ClipboardFetchReference(benchmark::State &state)
{
    if (!s_failure.isEmpty()) {
        state.SkipWithError(qPrintable(s_failure));
        return;
    }
    const QString text = Copied(state.range(0));
    Holder holder(text);
    if (!holder.holding()) {
        state.SkipWithError("the copied text cannot be read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
    state.counters["copiedKB"] = double(state.range(0));
}
BENCHMARK(ClipboardFetchReference)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    DesktopSession session;
    s_session = &session;
    if (DesktopSession::missingTools() || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        s_failure = QStringLiteral("needs Xvfb, dbus-run-session and xclip");
    else
        s_failure = session.start();
    // The clipboard of the X server just started.
    if (s_failure.isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
