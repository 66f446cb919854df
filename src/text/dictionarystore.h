#pragma once

#include "text/dictionaryentry.h"
#include "text/rewritedictionary.h"

#include <QList>

#include <optional>

namespace vocalia::text {

// One of the program's dictionaries: its entries in file order, and the
// RewriteDictionary made from them on first use after they changed, so that
// rewriting a line never goes over the whole list again.
class DictionaryStore
{
public:
    DictionaryStore() = default;
    explicit DictionaryStore(QList<DictionaryEntry> entries) : m_entries(std::move(entries)) {}

    const QList<DictionaryEntry> &entries() const { return m_entries; }
    qsizetype count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    void setEntries(QList<DictionaryEntry> entries);
    void append(const DictionaryEntry &entry);
    void clear();

    const RewriteDictionary &rewriteDictionary() const;

private:
    QList<DictionaryEntry> m_entries;
    mutable std::optional<RewriteDictionary> m_rewriteDictionary;
};

} // namespace vocalia::text
