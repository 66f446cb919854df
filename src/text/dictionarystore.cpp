/*
 * setEntries(), append() and clear() each drop the derived RewriteDictionary, which is built again
 * when next asked for.
 */
#include "text/dictionarystore.h"

namespace vocalia::text {

void DictionaryStore::setEntries(QList<DictionaryEntry> entries)
{
    m_entries = std::move(entries);
    m_rewriteDictionary.reset();
}

void DictionaryStore::append(const DictionaryEntry &entry)
{
    m_entries.append(entry);
    m_rewriteDictionary.reset();
}

void DictionaryStore::clear()
{
    m_entries.clear();
    m_rewriteDictionary.reset();
}

const RewriteDictionary &DictionaryStore::rewriteDictionary() const
{
    if (!m_rewriteDictionary)
        m_rewriteDictionary.emplace(m_entries);
    // The reference is valid only until the entries next change.
    return *m_rewriteDictionary;
}

} // namespace vocalia::text
