#pragma once

#include "base/clipboard.h"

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

    QString heldText;
    mutable int reads = 0;
    int clears = 0;
};

} // namespace vocalia::test
