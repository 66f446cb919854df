#pragma once

#include "base/clipboard.h"

namespace vocalia::test {

// A clipboard held in memory that counts how often it is read and cleared.
class MemoryClipboard : public Clipboard
{
public:
    QString Text() const override
    {
        ++reads;
        return text;
    }
    void Clear() override
    {
        ++clears;
        text.clear();
    }

    QString text;
    mutable int reads = 0;
    int clears = 0;
};

} // namespace vocalia::test
