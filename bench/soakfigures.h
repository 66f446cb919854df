#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vocalia::test {

// Resident memory of the program and of its accessibility helper (0 when
// it runs none), in kB, at a moment of the soak.
struct MemorySample
{
    qint64 atMs = 0;
    qint64 programKb = 0;
    qint64 helperPid = 0;
    qint64 helperKb = 0;
};

// What one desktop's soak showed, and whether it passed: every line posted
// spoken exactly once and nothing else spoken, memory flat after the
// warm-up, no note of a program that does not answer, no message box and a
// clean exit.
struct SoakFigures
{
    // posted: the texts in the order they were posted; spoken: what the
    // program spoke from the moment the posting began (upper case, as
    // VocaliaRun gives it); baselineMs: where the warm-up ends.
    SoakFigures(const QStringList &posted, const QStringList &spoken, const QList<MemorySample> &memory,
                qint64 baselineMs, const QString &log, bool cleanExit);

    qsizetype posted = 0;
    qsizetype spokenOnce = 0;
    QStringList missed;
    QStringList doubled;
    QStringList unexpected; // spoken, never posted
    QStringList refused;    // lines that could not be posted
    MemorySample baseline;
    MemorySample last;
    qint64 programMaxKb = 0;
    qint64 helperMaxKb = 0;
    int helperRestarts = 0;
    QStringList unanswered; // the log's lines saying something does not answer
    QStringList messages;   // message boxes shown
    bool cleanExit = false;

    // The checks that failed, one line each; empty when all passed.
    QStringList failures() const;
    // The figures, a few lines for the terminal and the README.
    QString summary(const QString &name) const;
};

// Growth of resident memory allowed from the end of the warm-up on.
inline constexpr qint64 AllowedGrowthKb = 5 * 1024;

} // namespace vocalia::test
