/*
 * Matches the posted lines against the spoken ones and reduces the memory samples and the log to
 * the values a verdict needs. The constructor does the sorting; failures() turns the fields into
 * messages, and summary() prints the figures followed by those messages. Both read the fields when
 * called, so refused, which is filled in after construction, has to be set before either. The
 * samples must come in order of time.
 */
#include "soakfigures.h"

#include <QHash>

#include <algorithm>

namespace vocalia::test {

namespace {

// 1536 kB becomes "1.5 MB"; a shrinking size keeps its minus sign.
QString megabytes(qint64 kb)
{
    return QString::number(double(kb) / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

QString sample(const MemorySample &m)
{
    QString text =
        QStringLiteral("%1 at %2 min").arg(megabytes(m.programKb)).arg(double(m.atMs) / 60000.0, 0, 'f', 1);
    if (m.helperPid > 0)
        text += QStringLiteral(" (helper %1)").arg(megabytes(m.helperKb));
    return text;
}

// A few of many lines, for a message that stays readable.
QString some(const QStringList &lines)
{
    // Of 11 lines the first eight are shown, followed by "and 3 more".
    constexpr qsizetype Shown = 8;
    QString text = lines.mid(0, Shown).join(QStringLiteral(", "));
    if (lines.size() > Shown)
        text += QStringLiteral(" and %1 more").arg(lines.size() - Shown);
    return text;
}

} // namespace

SoakFigures::SoakFigures(const QStringList &postedLines, const QStringList &spoken,
                         const QList<MemorySample> &memory, qint64 baselineMs, const QString &log,
                         bool exitedCleanly)
    : posted(postedLines.size()), cleanExit(exitedCleanly)
{
    QHash<QString, int> times;
    for (const QString &text : spoken)
        ++times[text];
    for (const QString &line : postedLines) {
        // take() gives 0 for a text that was not spoken and removes one that was, so what remains
        // after the loop was never posted. It also means that a text posted twice would count as
        // missed the second time; posted texts must be unique. "BIRCH 17" heard twice ends up as
        // "birch 17 (2 times)".
        const int n = times.take(line.toUpper());
        if (n == 0)
            missed << line;
        else if (n > 1)
            doubled << QStringLiteral("%1 (%2 times)").arg(line).arg(n);
        else
            ++spokenOnce;
    }
    // What is left was never posted; kept in the order it was spoken.
    for (const QString &text : spoken) {
        // A stray text is listed once, however often it was spoken.
        if (times.contains(text) && !unexpected.contains(text))
            unexpected << text;
    }
    for (const MemorySample &m : memory) {
        // Takes the first sample at or after the end of the warm-up; from then on baseline.atMs is
        // no longer below baselineMs. With baselineMs 300000 and samples at 270000, 300010 and
        // 330020, the second is taken. If none is late enough, baseline stays zero and failures()
        // reports it.
        if (m.atMs >= baselineMs && baseline.atMs < baselineMs)
            baseline = m;
        // Counts a running helper that was replaced or has gone, but not a first appearance: the
        // process ids 0, 410, 0, 522 give one restart.
        if (last.helperPid > 0 && m.helperPid != last.helperPid)
            ++helperRestarts;
        // The largest sizes cover the warm-up too, so they can lie above both the baseline and the
        // last sample.
        programMaxKb = std::max(programMaxKb, m.programKb);
        helperMaxKb = std::max(helperMaxKb, m.helperKb);
        last = m;
    }
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("not answer")))
            unanswered << line;
        if (line.startsWith(QLatin1String("MESSAGE: ")))
            messages << line;
    }
}

// The checks do not stop at the first failure, so one run shows all that went wrong.
QStringList SoakFigures::failures() const
{
    QStringList failed;
    if (posted == 0)
        failed << QStringLiteral("nothing was posted");
    if (!missed.isEmpty())
        failed << QStringLiteral("never spoken: ") + some(missed);
    if (!doubled.isEmpty())
        failed << QStringLiteral("spoken more than once: ") + some(doubled);
    if (!unexpected.isEmpty())
        failed << QStringLiteral("spoken but never posted: ") + some(unexpected);
    if (!refused.isEmpty())
        failed << QStringLiteral("could not be posted: ") + some(refused);
    if (baseline.programKb <= 0 || last.programKb <= 0)
        failed << QStringLiteral("the program's memory was not measured after the warm-up");
    // Reaching the limit already fails: growth of 5120 kB is reported, 5119 kB is not, and
    // shrinking passes.
    if (last.programKb - baseline.programKb >= AllowedGrowthKb)
        failed
            << QStringLiteral("the program's memory grew from %1 to %2").arg(sample(baseline), sample(last));
    // Sizes of two different helper processes say nothing about growth, so a restart is reported
    // in place of the comparison.
    if (helperRestarts > 0)
        failed << QStringLiteral("the accessibility helper was started again %1 times").arg(helperRestarts);
    else if (last.helperKb - baseline.helperKb >= AllowedGrowthKb)
        failed << QStringLiteral("the helper's memory grew from %1 to %2")
                      .arg(megabytes(baseline.helperKb), megabytes(last.helperKb));
    if (!unanswered.isEmpty())
        failed << QStringLiteral("the log says: ") + some(unanswered);
    if (!messages.isEmpty())
        failed << QStringLiteral("message boxes: ") + some(messages);
    if (!cleanExit)
        failed << QStringLiteral("the program did not close cleanly");
    return failed;
}

QString SoakFigures::summary(const QString &name) const
{
    QString text =
        QStringLiteral("%1: %2 posted (%3 refused), %4 spoken once, %5 missed, %6 doubled, %7 not posted\n")
            .arg(name)
            .arg(posted)
            .arg(refused.size())
            .arg(spokenOnce)
            .arg(missed.size())
            .arg(doubled.size())
            .arg(unexpected.size());
    text += QStringLiteral("  resident memory: %1, at the end %2, growth %3, largest %4")
                .arg(sample(baseline), sample(last), megabytes(last.programKb - baseline.programKb),
                     megabytes(programMaxKb));
    // Goes by the last sample: a helper that had gone by then is left out here, while failures()
    // still reports its end as a restart.
    if (last.helperPid > 0)
        text += QStringLiteral("; helper growth %1, largest %2, started again %3 times")
                    .arg(megabytes(last.helperKb - baseline.helperKb), megabytes(helperMaxKb))
                    .arg(helperRestarts);
    text += QStringLiteral("\n  'does not answer' notes: %1, message boxes: %2, clean exit: %3\n")
                .arg(unanswered.size())
                .arg(messages.size())
                .arg(cleanExit ? QStringLiteral("yes") : QStringLiteral("no"));
    for (const QString &failure : failures())
        text += QStringLiteral("  FAILED: ") + failure + QLatin1Char('\n');
    return text;
}

} // namespace vocalia::test
