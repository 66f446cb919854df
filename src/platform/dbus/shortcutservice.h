#pragma once

#include "base/globalkeys.h"

#include <QObject>
#include <QString>

#include <array>

namespace vocalia {

// The keys wanted for each command, as "Ctrl+Alt+S"; empty: none.
using WantedKeys = std::array<QString, GlobalCommandCount>;

// A session bus service that takes keys for the whole desktop for the
// program. Every call is answered later, from the event loop, with a time
// limit: a service that never answers holds nothing up.
class ShortcutService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks whether the service is there; answered by probed().
    virtual void probe() = 0;
    // Asks for exactly these keys (after probed(true)); a key not given is
    // answered by refused().
    virtual void bind(const WantedKeys &keys) = 0;
    // The service's name, for the log.
    virtual QString name() const = 0;

Q_SIGNALS:
    void probed(bool available, const QString &why);
    void activated(vocalia::GlobalCommand command);
    void refused(vocalia::GlobalCommand command, const QString &why);
};

// Each command's name with the desktop's services, and what it does.
QString shortcutId(GlobalCommand command);
QString shortcutDescription(GlobalCommand command);

} // namespace vocalia
