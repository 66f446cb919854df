#pragma once

#include "base/externalopener.h"

#include <QStringList>

namespace vocalia::test {

// Records what was to be opened; answers as told.
class RecordingOpener : public ExternalOpener
{
public:
    bool open(const QString &target) override
    {
        targets.append(target);
        return succeeds;
    }

    QStringList targets;
    bool succeeds = true;
};

} // namespace vocalia::test
