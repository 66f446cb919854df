#pragma once

#include "base/globalkeys.h"
#include "platform/dbus/shortcutservice.h"

#include <QObject>

#include <memory>
#include <vector>

namespace vocalia {

// Keys for the whole desktop where no X server takes them (Wayland): the
// first of the session bus services given that is there takes them (the
// GlobalShortcuts portal, then Plasma's kglobalaccel). The services are asked
// in the background; until one has answered the keys are kept and given to
// it then. Where none is there the desktop offers no such keys: that is
// said once in the log, with each stored key kept, and unavailable() tells
// Setup how to bind the desktop's own shortcuts instead.
class SessionGlobalKeys : public QObject, public GlobalKeys
{
    Q_OBJECT
public:
    explicit SessionGlobalKeys(std::vector<std::unique_ptr<ShortcutService>> services,
                               QObject *parent = nullptr);
    ~SessionGlobalKeys() override;

    std::optional<QString> grab(GlobalCommand command, const QString &key) override;
    QString unavailable() const override { return m_unavailable; }

    // The service taking the keys; none while they are asked, or when none is there.
    const ShortcutService *service() const { return m_service; }

    static QString noKeysNote();

private:
    void tryNext();
    void sayKept(GlobalCommand command);

    std::vector<std::unique_ptr<ShortcutService>> m_services;
    std::size_t m_asked = 0;
    ShortcutService *m_service = nullptr;
    bool m_decided = false;
    QString m_unavailable;
    WantedKeys m_wanted;
};

} // namespace vocalia
