#include "base/listcontrol.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace vocalia {

ListControl::ListControl(QObject *parent) : QAbstractListModel(parent) {}

void ListControl::ClearItems()
{
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    endResetModel();
    Q_EMIT currentChanged(-1);
}

void ListControl::AddItem(const QString &text)
{
    InsertItem(ItemCount(), text);
}

void ListControl::InsertItem(int index, const QString &text, const QString &subText, int, int icon)
{
    index = std::clamp(index, 0, ItemCount());
    beginInsertRows({}, index, index);
    m_rows.insert(index, Row{text, subText, icon, false});
    if (m_current >= index)
        ++m_current;
    endInsertRows();
}

int ListControl::FindItem(const QString &text, int, int) const
{
    for (int i = 0; i < ItemCount(); ++i) {
        if (m_rows[i].text == text)
            return i;
    }
    return -1;
}

QString ListControl::ItemText(int index) const
{
    return valid(index) ? m_rows[index].text : QString();
}

QString ListControl::ItemSubText(int index) const
{
    return valid(index) ? m_rows[index].subText : QString();
}

void ListControl::SetItemSubText(int index, const QString &subText)
{
    if (!valid(index))
        return;
    m_rows[index].subText = subText;
    Q_EMIT dataChanged(this->index(index), this->index(index), {SubTextRole, Qt::ToolTipRole});
}

int ListControl::ItemIcon(int index) const
{
    return valid(index) ? m_rows[index].icon : -1;
}

void ListControl::setCurrent(int index)
{
    if (!valid(index))
        index = -1;
    for (int i = 0; i < ItemCount(); ++i) {
        const bool chosen = i == index;
        if (m_rows[i].selected != chosen) {
            m_rows[i].selected = chosen;
            Q_EMIT dataChanged(this->index(i), this->index(i), {SelectedRole});
        }
    }
    if (m_current != index) {
        m_current = index;
        Q_EMIT currentChanged(index);
    }
}

void ListControl::SetSelectedIndex(int index)
{
    setCurrent(index);
}

int ListControl::SelectedCount() const
{
    return static_cast<int>(
        std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return r.selected; }));
}

void ListControl::ItemSelected(int index, bool flag)
{
    if (!valid(index))
        return;
    if (flag) {
        for (int i = 0; i < ItemCount(); ++i) {
            if (m_rows[i].selected != (i == index)) {
                m_rows[i].selected = i == index;
                Q_EMIT dataChanged(this->index(i), this->index(i), {SelectedRole});
            }
        }
    } else if (m_rows[index].selected) {
        m_rows[index].selected = false;
        Q_EMIT dataChanged(this->index(index), this->index(index), {SelectedRole});
    }
}

bool ListControl::IsItemSelected(int index) const
{
    return valid(index) && m_rows[index].selected;
}

void ListControl::UserChoose(int index)
{
    if (!valid(index))
        return;
    setCurrent(index);
    Q_EMIT Click();
}

int ListControl::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ItemCount();
}

QVariant ListControl::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !valid(index.row()))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.text;
    case Qt::ToolTipRole:
        return row.subText.isEmpty() ? QVariant() : QVariant(row.subText);
    case SubTextRole:
        return row.subText;
    case IconRole:
        return row.icon;
    case SelectedRole:
        return row.selected;
    default:
        return {};
    }
}

bool ListControl::SaveToFile(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const Row &row : m_rows) {
        const QByteArray line = imt::EncodeLine(row.text, row.subText).toUtf8() + '\n';
        if (file.write(line) != line.size()) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

bool ListControl::LoadFromFile(const QString &path)
{
    QFile file(path);
    QList<Row> rows;
    const bool opened = file.open(QIODevice::ReadOnly);
    if (opened) {
        while (!file.atEnd()) {
            QByteArray bytes = file.readLine();
            if (bytes.endsWith('\n'))
                bytes.chop(1);
            if (bytes.endsWith('\r'))
                bytes.chop(1);
            if (bytes.isEmpty() && file.atEnd())
                break;
            auto [text, subText] = imt::DecodeLine(QString::fromUtf8(bytes));
            rows.append(Row{std::move(text), std::move(subText), -1, false});
        }
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_current = -1;
    endResetModel();
    Q_EMIT currentChanged(-1);
    return opened && file.error() == QFileDevice::NoError;
}

namespace imt {

static void appendEscaped(QString &out, const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
}

QString EncodeLine(const QString &text, const QString &subText)
{
    QString out;
    out.reserve(text.size() + subText.size() + 1);
    appendEscaped(out, text);
    out += QLatin1Char('\t');
    appendEscaped(out, subText);
    return out;
}

std::pair<QString, QString> DecodeLine(QStringView line)
{
    QString parts[2];
    int part = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\t') && part == 0) {
            part = 1;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const char16_t next = line[i + 1].unicode();
            const char16_t decoded = next == 't'    ? u'\t'
                                     : next == 'n'  ? u'\n'
                                     : next == 'r'  ? u'\r'
                                     : next == '\\' ? u'\\'
                                                    : 0;
            if (decoded) {
                parts[part] += QChar(decoded);
                ++i;
                continue;
            }
        }
        parts[part] += c;
    }
    return {parts[0], parts[1]};
}

} // namespace imt

} // namespace vocalia
