#pragma once

#include "text/rewritedictionary.h"

#include <QObject>
#include <QPointer>

namespace vocalia {
class ListControl;
}

namespace vocalia::text {

// Keeps a RewriteDictionary in step with a dictionary list: it is made again
// on first use after the list has changed (loaded, cleared, rows added or
// edited), so rewriting a line never re-reads the whole list.
class DictionaryIndex : public QObject
{
    Q_OBJECT
public:
    explicit DictionaryIndex(ListControl &list, QObject *parent = nullptr);

    const RewriteDictionary &Dictionary();

private:
    QPointer<ListControl> m_list;
    RewriteDictionary m_dictionary;
    bool m_stale = true;
};

} // namespace vocalia::text
