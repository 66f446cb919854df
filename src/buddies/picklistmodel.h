#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

namespace vocalia {

// The rows of a list the user picks from (the buddy list, the voice list),
// each with a text, a second text shown as its tooltip, an icon number and
// a chosen mark, plus one current row. Rows stay where they were put: other
// tables are indexed by row.
class PickListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubTextRole = Qt::UserRole + 1, IconRole, SelectedRole };

    explicit PickListModel(QObject *parent = nullptr);

    void clear();
    int count() const { return static_cast<int>(m_rows.size()); }
    // Index is clamped to the list, so callers that pass count() append
    // (cheap; a row put before others costs a pass over the list).
    void insert(int index, const QString &text, const QString &subText = {}, int icon = -1);
    void append(const QString &text, const QString &subText = {}, int icon = -1);
    // The first row whose text equals text exactly, or -1; a look-up, not
    // a walk through the rows.
    int indexOf(const QString &text) const;
    QString text(int index) const;
    QString subText(int index) const;
    void setSubText(int index, const QString &subText);
    int icon(int index) const;

    int currentIndex() const { return m_current; }
    // Makes the row current and chosen; never raises picked().
    void setCurrentIndex(int index);
    QString currentText() const { return text(m_current); }
    int selectedCount() const { return m_selected >= 0 ? 1 : 0; }
    // Marks a row as chosen (one row at a time) or clears its mark.
    void setSelected(int index, bool selected);
    bool isSelected(int index) const;

    // The view calls this when the user picks a row, also the current one:
    // makes it current and raises picked().
    void pick(int index);

    // QAbstractListModel
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    void picked();
    void currentChanged(int index);

private:
    struct Row
    {
        QString text;
        QString subText;
        int icon = -1;
    };
    bool valid(int index) const { return index >= 0 && index < count(); }
    void setCurrent(int index);
    // The chosen row becomes index (-1 for none); both rows are redrawn.
    void setChosen(int index);
    void indexRows();

    QList<Row> m_rows;
    // Each text's first row, kept in step with the rows.
    QHash<QString, int> m_firstRow;
    int m_current = -1;
    // At most one row is chosen at a time.
    int m_selected = -1;
};

} // namespace vocalia
