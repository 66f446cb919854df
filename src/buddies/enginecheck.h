#pragma once

#include "base/speechenginekey.h"

#include <QList>
#include <QString>

namespace vocalia {

class EventPump;
class ExternalOpener;
class ListControl;
class UserPrompts;
struct RunState;

// The check run once at every start, before the voices are set up: leaves
// a right key alone, moves the engine to the front when it is elsewhere and
// sends the user to the download page when it is missing. Sets
// SpeechUnavailable whenever the voices must not be set up this start.
class EngineCheck
{
public:
    EngineCheck(Registry &registry, ListControl &lstTemp, EventPump &pump, UserPrompts &prompts,
                ExternalOpener &opener, RunState &state, QString makerSite);

    void RearrangeReg();

private:
    void reportMissing();
    void moveEngineFirst(const RegistryValue &engine);

    Registry &m_registry;
    ListControl &m_lstTemp;
    EventPump &m_pump;
    UserPrompts &m_prompts;
    ExternalOpener &m_opener;
    RunState &m_state;
    QString m_makerSite;
    QList<RegistryValue> m_values;
};

} // namespace vocalia
