#include "platform/dbus/sessionglobalkeys.h"

#include "base/logcategories.h"
#include "base/transcript.h"

#include <QKeySequence>

namespace vocalia {

QString shortcutId(GlobalCommand command)
{
    switch (command) {
    case GlobalCommand::Stop:
        return QStringLiteral("stop");
    case GlobalCommand::Repeat:
        return QStringLiteral("repeat");
    case GlobalCommand::PauseReading:
        return QStringLiteral("pause-reading");
    }
    return {};
}

QString shortcutDescription(GlobalCommand command)
{
    switch (command) {
    case GlobalCommand::Stop:
        return QStringLiteral("Stop speaking");
    case GlobalCommand::Repeat:
        return QStringLiteral("Say the last text again");
    case GlobalCommand::PauseReading:
        return QStringLiteral("Pause or resume reading");
    }
    return {};
}

SessionGlobalKeys::SessionGlobalKeys(std::vector<std::unique_ptr<ShortcutService>> services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    for (const auto &service : m_services) {
        connect(service.get(), &ShortcutService::activated, this,
                [this, s = service.get()](GlobalCommand command) {
                    if (s == m_service)
                        pressed(command);
                });
        connect(service.get(), &ShortcutService::refused, this,
                [this, s = service.get()](GlobalCommand command, const QString &why) {
                    if (s == m_service)
                        refused(command, why);
                });
        connect(service.get(), &ShortcutService::probed, this,
                [this, s = service.get()](bool available, const QString &why) {
                    if (m_decided || s != m_services[m_asked].get())
                        return;
                    if (!available) {
                        qCDebug(logging::dbus, "%s offers no keys for the whole desktop: %s",
                                qUtf8Printable(s->name()), qUtf8Printable(why));
                        ++m_asked;
                        tryNext();
                        return;
                    }
                    m_decided = true;
                    m_service = s;
                    qCDebug(logging::dbus, "keys for the whole desktop are taken through %s",
                            qUtf8Printable(s->name()));
                    m_service->bind(m_wanted);
                });
    }
    tryNext();
}

SessionGlobalKeys::~SessionGlobalKeys() = default;

QString SessionGlobalKeys::noKeysNote()
{
    return QStringLiteral(
        "This desktop does not let programs take keys for the whole desktop. Bind the desktop's own "
        "shortcuts to Vocalia's commands instead: vocalia --stop, --skip, --pause, --resume or --repeat "
        "(README: \"Controlling Vocalia from a shortcut or a script\").");
}

void SessionGlobalKeys::tryNext()
{
    if (m_asked < m_services.size()) {
        m_services[m_asked]->probe();
        return;
    }
    m_decided = true;
    m_unavailable = noKeysNote();
    qCWarning(logging::dbus, "%s", qPrintable(m_unavailable));
    Transcript::instance().note(m_unavailable);
    for (int i = 0; i < GlobalCommandCount; ++i)
        sayKept(static_cast<GlobalCommand>(i));
}

void SessionGlobalKeys::sayKept(GlobalCommand command)
{
    const QString &key = m_wanted[static_cast<int>(command)];
    if (key.isEmpty())
        return;
    const QString note = QStringLiteral("The key %1 for \"%2\" is kept in the settings but does nothing on "
                                        "this desktop.")
                             .arg(key, shortcutDescription(command));
    qCWarning(logging::dbus, "%s", qPrintable(note));
    Transcript::instance().note(note);
}

std::optional<QString> SessionGlobalKeys::grab(GlobalCommand command, const QString &key)
{
    const QString wanted = key.trimmed();
    if (!wanted.isEmpty()) {
        const QKeySequence sequence = QKeySequence::fromString(wanted, QKeySequence::PortableText);
        if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
            return QStringLiteral("\"%1\" is no key that can be taken for the whole desktop; choose another.")
                .arg(key);
    }
    QString &held = m_wanted[static_cast<int>(command)];
    if (held == wanted)
        return std::nullopt;
    held = wanted;
    if (m_service)
        m_service->bind(m_wanted);
    else if (m_decided)
        sayKept(command);
    return std::nullopt;
}

} // namespace vocalia
