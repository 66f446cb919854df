#include "buddies/enginecheck.h"

#include "base/externalopener.h"
#include "base/makersite.h"
#include "base/runstate.h"
#include "base/userprompts.h"

namespace vocalia {

namespace {
const QString keyPath = QString::fromUtf16(engines::KeyPath);
const QString engineName = QString::fromUtf16(engines::EngineName);
} // namespace

EngineCheck::EngineCheck(Registry &registry, UserPrompts &prompts, ExternalOpener &opener, RunState &state,
                         QString makerSite)
    : m_registry(registry), m_prompts(prompts), m_opener(opener), m_state(state),
      m_makerSite(std::move(makerSite))
{
}

void EngineCheck::rearrangeRegistry()
{
    // A damaged store was set aside and made again; say so once.
    if (const QString problem = m_registry.problem(); !problem.isEmpty())
        m_prompts.showMessage(problem, UserPrompts::Icon::Exclamation);

    if (!m_registry.keyExists(engines::Root, keyPath)) {
        reportMissing();
        return;
    }

    m_values.clear();
    m_valuesRead.clear();
    std::optional<RegistryValue> engine;
    for (int index = 0;; ++index) {
        const auto value = m_registry.enumValue(engines::Root, keyPath, index);
        if (!value)
            break;
        if (value->name == engineName && index == 0)
            return;
        if (value->name.contains(engineName))
            engine = value;
        // The texts are only read; the rewrite uses the values themselves,
        // so data that is not text or is long comes back unchanged.
        m_valuesRead.append({value->name, readRegistryText(m_registry, engines::Root, keyPath, value->name)});
        m_values.append(*value);
    }

    if (engine)
        moveEngineFirst(*engine);
    else
        reportMissing();
}

void EngineCheck::moveEngineFirst(const RegistryValue &engine)
{
    for (const RegistryValue &value : std::as_const(m_values))
        m_registry.deleteValue(engines::Root, keyPath, value.name);
    m_registry.setValue(engines::Root, keyPath, RegistryValue{engineName, engine.kind, engine.data});
    for (const RegistryValue &value : std::as_const(m_values)) {
        if (value.name != engineName)
            m_registry.setValue(engines::Root, keyPath, value);
    }
    // All of it reaches the disk in one write, or none of it does.
    if (m_registry.flush()) {
        m_prompts.showMessage(
            QStringLiteral("Changes were made to your speech system. Please restart Vocalia!"),
            UserPrompts::Icon::Information);
    } else {
        m_prompts.showMessage(QStringLiteral("Your speech system could not be changed: ") +
                                  m_registry.problem(),
                              UserPrompts::Icon::Critical);
    }
    m_state.speechUnavailable = true;
}

void EngineCheck::reportMissing()
{
    m_prompts.showMessage(QStringLiteral("Microsoft Text-to-Speech engine not found.  This program will not "
                                         "function correctly without it.  You will now be directed to "
                                         "download from ") +
                              makerSiteHostName(m_makerSite),
                          UserPrompts::Icon::Critical);
    openExternal(m_opener, m_prompts, makerPage(m_makerSite, QString::fromUtf16(site::InstallVoices)));
    m_state.speechUnavailable = true;
}

} // namespace vocalia
