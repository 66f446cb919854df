/*
 * The list's change signals only set a flag, and Dictionary() rebuilds when next called, so many
 * edits in a row cost one rebuild.
 */
#include "text/dictionaryindex.h"

#include "base/listcontrol.h"

namespace vocalia::text {

DictionaryIndex::DictionaryIndex(ListControl &list, QObject *parent) : QObject(parent), m_list(&list)
{
    const auto stale = [this] { m_stale = true; };
    connect(&list, &QAbstractItemModel::modelReset, this, stale);
    connect(&list, &QAbstractItemModel::rowsInserted, this, stale);
    connect(&list, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(&list, &QAbstractItemModel::rowsMoved, this, stale);
    connect(&list, &QAbstractItemModel::dataChanged, this, stale);
    connect(&list, &QAbstractItemModel::layoutChanged, this, stale);
    connect(&list, &QObject::destroyed, this, stale);
}

const RewriteDictionary &DictionaryIndex::Dictionary()
{
    if (m_stale) {
        // A destroyed list leaves the QPointer null, and its signal has set the flag, so an empty
        // dictionary replaces the old one.
        m_dictionary = m_list ? RewriteDictionary::FromList(*m_list) : RewriteDictionary();
        m_stale = false;
    }
    return m_dictionary;
}

} // namespace vocalia::text
