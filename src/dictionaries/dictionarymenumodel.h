#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace vocalia::dictionaries {

// The entries of the "Translate" drop-down: the first stands for no
// dictionary, then one per dictionary file; the one in use reads "* name".
// A toolbar shows it through the model interface and follows changed().
class DictionaryMenuModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    explicit DictionaryMenuModel(QObject *parent = nullptr);

    void removeAll();
    void addEntry(const QString &key, const QString &text);
    int entryCount() const { return static_cast<int>(m_entries.size()); }
    // Entries are numbered from 0 here; the menu's positions start at 1.
    QString entryKey(int index) const;
    QString entryText(int index) const;
    void setEntryText(int index, const QString &text);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void changed();

private:
    struct Entry
    {
        QString key;
        QString text;
    };
    bool valid(int index) const { return index >= 0 && index < entryCount(); }

    QList<Entry> m_entries;
};

} // namespace vocalia::dictionaries
