#pragma once

// What the desktop benchmarks share: the program set up as a user has it,
// over a window system whose announcements can be switched off.
#include "base/windowsystem.h"
#include "platform/qteventpump.h"
#include "shell/program.h"
#include "support/fakespeakoutview.h"
#include "support/memoryclipboard.h"
#include "support/memorydesktop.h"
#include "support/memorysettingsstore.h"
#include "support/scriptedprompts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace vocalia::test {

// The window system with its announcements switched on or off: off, the
// program has only its poll.
class SwitchedWindows : public WindowSystem
{
public:
    explicit SwitchedWindows(WindowSystem &windows) : m_windows(windows) {}
    bool announces = true;

    WindowHandle findWindow(const QString &c) const override { return m_windows.findWindow(c); }
    WindowHandle findChildWindow(WindowHandle p, const QString &c,
                                 const std::optional<QString> &t) const override
    {
        return m_windows.findChildWindow(p, c, t);
    }
    WindowHandle nextWindow(WindowHandle w) const override { return m_windows.nextWindow(w); }
    QString windowTitle(WindowHandle w, int n) const override { return m_windows.windowTitle(w, n); }
    bool hasClass(WindowHandle w, const QString &c) const override { return m_windows.hasClass(w, c); }
    int textLength(WindowHandle c) const override { return m_windows.textLength(c); }
    QString text(WindowHandle c, int n) const override { return m_windows.text(c, n); }
    TextSince textSince(WindowHandle c, const QString &seen, qint64 seenEnd) const override
    {
        return m_windows.textSince(c, seen, seenEnd);
    }
    int listCount(WindowHandle l) const override { return m_windows.listCount(l); }
    int listItemLength(WindowHandle l, int i) const override { return m_windows.listItemLength(l, i); }
    QString listItemText(WindowHandle l, int i, int n) const override
    {
        return m_windows.listItemText(l, i, n);
    }
    QList<ConversationView> conversationViews(WindowHandle w) const override
    {
        return m_windows.conversationViews(w);
    }
    bool watchChanges(const QString &windowClass, std::function<void()> changed) override
    {
        if (!announces)
            return m_windows.watchChanges(QString(), nullptr);
        return m_windows.watchChanges(windowClass, std::move(changed));
    }
    Announcing announcing(WindowHandle w) const override
    {
        return announces ? m_windows.announcing(w) : Announcing::No;
    }

private:
    WindowSystem &m_windows;
};

// Runs events until condition holds; false when timeoutMs passed first.
inline bool runEventsUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// From a message's showing to its first samples handed to the sink and to
// its first sound at the server, in milliseconds.
struct Timing
{
    double toSink = 0;
    double toSound = 0;
};

// The program reading source's windows through windows, speaking through
// speech; no contacts, a clipboard in memory, settings in memory.
struct ProgramOnDesktop
{
    MemoryDesktop noContacts;
    MemoryClipboard clipboard;
    MemorySettingsStore store;
    QtEventPump pump;
    ScriptedPrompts prompts;
    RunState viewState;
    FakeSpeakOutView view{viewState};
    QTemporaryDir dictionaries;
    std::unique_ptr<SwitchedWindows> switched;
    std::unique_ptr<Program> program;

    // Empty when the program is ready; otherwise why not.
    QString start(WindowSystem &windows, SpeechControl &speech, const QString &source)
    {
        store.values.insert(QStringLiteral("TB"), source);
        switched = std::make_unique<SwitchedWindows>(windows);
        program = std::make_unique<Program>(store, speech, pump, prompts, view,
                                            Desktop{*switched, noContacts, clipboard}, dictionaries.path());
        program->loadSettings();
        return program->state().speechUnavailable ? QStringLiteral("espeak-ng does not start") : QString();
    }
};

// The value below which the share p of values lie (p from 0 to 1).
inline double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * double(values.size() - 1) + 0.5));
    return values[at];
}

} // namespace vocalia::test
