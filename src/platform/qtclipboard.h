#pragma once

#include "monitor/clipboard.h"

namespace vocalia {

// The desktop's clipboard through Qt; needs a QGuiApplication.
class QtClipboard : public Clipboard
{
public:
    QString Text() const override;
    void Clear() override;
};

} // namespace vocalia
