#pragma once

#include "base/clipboard.h"

#include <functional>

namespace vocalia::test {

// A clipboard held in memory that counts how often it is read and cleared.
class MemoryClipboard : public Clipboard
{
public:
    QString text() const override
    {
        ++reads;
        return heldText;
    }
    void clear() override
    {
        ++clears;
        heldText.clear();
    }

    bool watchChanges(std::function<void()> changed) override
    {
        changedHandler = std::move(changed);
        return true;
    }
    // Another program copies text: the change is announced.
    void copy(const QString &text)
    {
        heldText = text;
        if (changedHandler)
            changedHandler();
    }
    QString heldText;
    std::function<void()> changedHandler;
    mutable int reads = 0;
    int clears = 0;
};

} // namespace vocalia::test
