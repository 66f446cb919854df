#pragma once

#include "base/speechenginekey.h"

#include <QList>
#include <QString>

namespace vocalia {

class ExternalOpener;
class UserPrompts;
struct RunState;

// The check run once at every start, before the voices are set up: leaves
// a right key alone, moves the engine to the front when it is elsewhere and
// sends the user to the download page when it is missing. Sets
// speechUnavailable whenever the voices must not be set up this start.
class EngineCheck
{
public:
    // A value of the engine key as the check read it: its name and its text.
    struct ReadValue
    {
        QString name;
        QString text;
    };

    EngineCheck(Registry &registry, UserPrompts &prompts, ExternalOpener &opener, RunState &state,
                QString makerSite);

    void rearrangeRegistry();
    // Every value read by the last check, in the key's order.
    const QList<ReadValue> &valuesRead() const { return m_valuesRead; }

private:
    void reportMissing();
    void moveEngineFirst(const RegistryValue &engine);

    Registry &m_registry;
    UserPrompts &m_prompts;
    ExternalOpener &m_opener;
    RunState &m_state;
    QString m_makerSite;
    QList<RegistryValue> m_values;
    QList<ReadValue> m_valuesRead;
};

} // namespace vocalia
