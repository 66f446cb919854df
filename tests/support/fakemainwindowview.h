#pragma once

#include "shell/closeview.h"
#include "shell/startupview.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>

namespace vocalia::test {

// The main window as the start-up and close sequences see it: it records
// what they ask for, and onCall lets a test act (close the window, say) at
// any of those moments. Like the real splash, a splash closed early (by
// closeDialogs) still runs its work.
class FakeMainWindowView : public StartUpView, public CloseView
{
public:
    bool smallFonts = true;
    QSizeF screen{19200, 14400};
    Placement normal{300, 300, 4800, 3600};
    QString title;
    // What the sequences asked for, in order.
    mutable QStringList calls;
    // Runs after a call is recorded, with its name.
    std::function<void(const QString &call)> onCall;

    bool usesSmallFonts() const override { return smallFonts; }
    void showSplash(const std::function<void()> &work) override
    {
        m_splashWork = work;
        record(QStringLiteral("splash"));
        runSplashWork();
    }
    void showQuickHelp() override { record(QStringLiteral("quick help")); }
    void showTitle(const QString &text) override
    {
        title = text;
        record(QStringLiteral("title"));
    }
    Placement placement() const override
    {
        calls << QStringLiteral("placement");
        return normal;
    }
    QSizeF screenSizeInTwips() const override { return screen; }
    void placeWindow(const Placement &placement, double minimumWidth, double minimumHeight) override
    {
        normal = placement;
        normal.width = std::max(normal.width, minimumWidth);
        normal.height = std::max(normal.height, minimumHeight);
        record(QStringLiteral("place window"));
    }

    void closeTextWindow() override { record(QStringLiteral("close text window")); }
    void closeDialogs() override
    {
        runSplashWork();
        record(QStringLiteral("close dialogs"));
    }
    void showNormalState() override { record(QStringLiteral("normal state")); }
    void finishClose() override { record(QStringLiteral("finish close")); }

private:
    void record(const QString &call)
    {
        calls << call;
        if (onCall)
            onCall(call);
    }
    void runSplashWork()
    {
        if (!m_splashWork)
            return;
        const std::function<void()> work = std::exchange(m_splashWork, nullptr);
        work();
    }

    std::function<void()> m_splashWork;
};

} // namespace vocalia::test
