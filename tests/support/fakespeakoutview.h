#pragma once

#include "base/runstate.h"
#include "speech/speakoutview.h"

#include <QStringList>

namespace vocalia::test {

class FakeSpeakOutView : public SpeakOutView
{
public:
    explicit FakeSpeakOutView(RunState &state) : m_state(state) {}

    bool textWindowWanted() const override { return wanted; }
    void setTextWindowWanted(bool w) override { wanted = w; }
    void openTextWindow() override
    {
        ++opened;
        m_state.textWindowOpen = true;
    }
    void showSpokenText(const QString &text) override { shown << text; }
    void setBusyPointer(bool b) override
    {
        busy = b;
        pointerChanges << b;
    }

    bool wanted = false;
    int opened = 0;
    QStringList shown;
    bool busy = false;
    QList<bool> pointerChanges;

private:
    RunState &m_state;
};

} // namespace vocalia::test
