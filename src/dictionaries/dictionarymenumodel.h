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

    void RemoveAll();
    void AddEntry(const QString &key, const QString &text);
    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    // Entries are numbered from 0 here; the menu's positions start at 1.
    QString EntryKey(int index) const;
    QString EntryText(int index) const;
    void SetEntryText(int index, const QString &text);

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
    bool valid(int index) const { return index >= 0 && index < EntryCount(); }

    QList<Entry> m_entries;
};

} // namespace vocalia::dictionaries
