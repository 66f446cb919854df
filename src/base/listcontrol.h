#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace vocalia {

// An ordered list of rows, each with a text, a second text, an icon number
// and a chosen mark, plus one current row. Serves as the program's hidden
// stores (pieces to speak, dictionaries) and, through a view, as the visible
// buddy and voice lists. Rows stay where they were put: other tables are
// indexed by row.
class ListControl : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubTextRole = Qt::UserRole + 1, IconRole, SelectedRole };

    explicit ListControl(QObject *parent = nullptr);

    void ClearItems();
    int ItemCount() const { return static_cast<int>(m_rows.size()); }
    void AddItem(const QString &text);
    // Index is clamped to the list, so callers that pass ItemCount append.
    void InsertItem(int index, const QString &text, const QString &subText = {}, int option = 0,
                    int icon = -1);
    // The first row whose text equals text exactly, or -1.
    int FindItem(const QString &text, int = 1, int = 0) const;
    QString ItemText(int index) const;
    QString ItemSubText(int index) const;
    void SetItemSubText(int index, const QString &subText);
    int ItemIcon(int index) const;

    int SelectedIndex() const { return m_current; }
    // Makes the row current and chosen; never raises Click.
    void SetSelectedIndex(int index);
    QString SelectedText() const { return ItemText(m_current); }
    int SelectedCount() const;
    // Marks a row as chosen (one row at a time) or clears its mark.
    void ItemSelected(int index, bool flag);
    bool IsItemSelected(int index) const;

    // Writes every row, both texts, in order (".imt": UTF-8, one row a line,
    // text TAB second text, backslash escapes). The write is atomic.
    bool SaveToFile(const QString &path) const;
    // Replaces the rows with those of the file. Damaged lines load as well as
    // they can; an unreadable file leaves the list empty and answers false.
    bool LoadFromFile(const QString &path);

    // The view calls this when the user picks a row: makes it current and
    // raises Click.
    void UserChoose(int index);

    // QAbstractListModel
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    void Click();
    void currentChanged(int index);

private:
    struct Row
    {
        QString text;
        QString subText;
        int icon = -1;
        bool selected = false;
    };
    bool valid(int index) const { return index >= 0 && index < ItemCount(); }
    void setCurrent(int index);

    QList<Row> m_rows;
    int m_current = -1;
};

namespace imt {
// One ".imt" line for a row, without its line end.
QString EncodeLine(const QString &text, const QString &subText);
// The two texts of one ".imt" line (its line end already removed). A line
// without a tab is all text; an unknown escape keeps its backslash.
std::pair<QString, QString> DecodeLine(QStringView line);
} // namespace imt

} // namespace vocalia
