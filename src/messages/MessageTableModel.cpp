/*
 * Converts between row states and file codes, parses file and text lines into rows, and serves a
 * two-column Qt table model over a vector of MessageRow. Views read and edit through data, setData
 * and flags. Program code uses the index-checked helpers, each of which emits the matching model
 * signal so views and listeners see every change. fileLine and fileLines write rows back as text,
 * tab and code, while counts and checkedTexts feed the counters and the flashed texts.
 */
#include "messages/MessageTableModel.h"

#include "base/TextFile.h"

// Only exact matches are recognised: " 1", "01" or an empty code all give Other.
RowState rowStateFromCode(const QString& code)
{
    if (code == QLatin1String("0"))
        return RowState::Unchecked;
    if (code == QLatin1String("1"))
        return RowState::Checked;
    if (code == QLatin1String("2"))
        return RowState::Category;
    return RowState::Other;
}

// Other has no code of its own; MessageRow::code() uses the row's otherCode instead.
QString rowStateCode(RowState state)
{
    switch (state) {
    case RowState::Unchecked:
        return QStringLiteral("0");
    case RowState::Checked:
        return QStringLiteral("1");
    case RowState::Category:
        return QStringLiteral("2");
    case RowState::Other:
        break;
    }
    return {};
}

// The text is everything before the first tab, or the whole line when there is no tab. For
// example, "Hi\t1" gives a Checked row "Hi".
MessageRow MessageRow::fromFileLine(const QString& line)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    const QString text = tab < 0 ? line : line.first(tab);
    // A leading "*" makes a category whatever code follows the tab.
    if (line.startsWith(QLatin1Char('*')))
        return category(text);
    // Only the field between the first and second tab counts, so "Hi\t1\tx" still reads code "1".
    // A line without a tab gets an empty code, which makes it Other.
    const QString code = tab < 0 ? QString() : line.section(QLatin1Char('\t'), 1, 1);
    // A "2" without the star counts as a category but is not shown as one.
    MessageRow row{text, rowStateFromCode(code), false, {}};
    // Keeping the unknown code lets fileLine write the row back unchanged.
    if (row.state == RowState::Other)
        row.otherCode = code;
    return row;
}

MessageRow MessageRow::fromTextLine(const QString& line)
{
    // The whole line is the text, but a tab in it would split the row in the message file.
    const QString text = TextFile::oneField(line);
    return text.startsWith(QLatin1Char('*')) ? category(text) : message(text);
}

int MessageTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no valid parent has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MessageTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant MessageTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MessageRow& r = m_rows[size_t(index.row())];
    switch (index.column()) {
    case 0:
        // Only message rows report a check state, so category and Other rows show no box.
        if (role == Qt::CheckStateRole && r.hasCheckBox())
            return r.isChecked() ? Qt::Checked : Qt::Unchecked;
        break;
    case 1:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return r.text;
        if (role == Qt::BackgroundRole && r.highlight)
            return kCategoryColor;
        break;
    }
    return {};
}

bool MessageTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    MessageRow& r = m_rows[size_t(index.row())];
    // Any value other than Qt::Checked unticks the row. The change signal covers both columns
    // because the row's state affects the whole row.
    if (index.column() == 0 && role == Qt::CheckStateRole && r.hasCheckBox()) {
        r.state = value.toInt() == Qt::Checked ? RowState::Checked : RowState::Unchecked;
        emit dataChanged(index, this->index(index.row(), kColumns - 1));
        return true;
    }
    if (index.column() == 1 && role == Qt::EditRole) {
        // A line of the message file holds exactly one row: its text, a tab, its code.
        r.text = TextFile::oneField(value.toString());
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

Qt::ItemFlags MessageTableModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the table itself, which accepts drops.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Only message rows are user-checkable; the text column is always editable.
    if (index.column() == 0 && m_rows[size_t(index.row())].hasCheckBox())
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == 1)
        f |= Qt::ItemIsEditable;
    return f;
}

void MessageTableModel::setRows(std::vector<MessageRow> rows)
{
    // A full reset: views drop all their indexes, and clear() passes an empty vector through here.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void MessageTableModel::insertMessageRow(int at, const MessageRow& row)
{
    // The position is clamped: -5 inserts at the front, and 99 in a 3-row table appends.
    at = qBound(0, at, rowCount());
    beginInsertRows({}, at, at);
    m_rows.insert(m_rows.begin() + at, row);
    endInsertRows();
}

void MessageTableModel::removeMessageRow(int at)
{
    if (at < 0 || at >= rowCount())
        return;
    beginRemoveRows({}, at, at);
    m_rows.erase(m_rows.begin() + at);
    endRemoveRows();
}

void MessageTableModel::moveMessageRow(int from, int to)
{
    // Moving to `from` or `from + 1` would leave the row where it is, and Qt's beginMoveRows
    // refuses such moves, so they return early.
    if (from < 0 || from >= rowCount() || to < 0 || to > rowCount() || to == from || to == from + 1)
        return;
    beginMoveRows({}, from, from, {}, to);
    MessageRow moved = std::move(m_rows[size_t(from)]);
    m_rows.erase(m_rows.begin() + from);
    // After the erase the later rows shift down by one. With from 1 and to 4, the row is inserted
    // at 3, just before the row that was at 4.
    m_rows.insert(m_rows.begin() + (to > from ? to - 1 : to), std::move(moved));
    endMoveRows();
}

void MessageTableModel::setState(int i, RowState state)
{
    if (i < 0 || i >= rowCount())
        return;
    m_rows[size_t(i)].state = state;
    emit dataChanged(index(i, 0), index(i, kColumns - 1));
}

void MessageTableModel::setMessagesChecked(int first, int last, bool checked)
{
    // The range is clamped to the table. An empty table gives last -1, so the call returns without
    // any signal.
    first = qMax(0, first);
    last = qMin(last, rowCount() - 1);
    if (first > last)
        return;
    for (int i = first; i <= last; ++i)
        if (m_rows[size_t(i)].hasCheckBox())
            m_rows[size_t(i)].state = checked ? RowState::Checked : RowState::Unchecked;
    emit dataChanged(index(first, 0), index(last, kColumns - 1));
}

void MessageTableModel::setText(int i, const QString& text)
{
    if (i < 0 || i >= rowCount())
        return;
    m_rows[size_t(i)].text = TextFile::oneField(text);
    emit dataChanged(index(i, 1), index(i, 1));
}

MessageCounts MessageTableModel::counts() const
{
    MessageCounts c;
    // A row counts as a message only if it has a check box. Other rows are counted nowhere, and a
    // Category row counts as a category whether or not it is highlighted.
    for (const MessageRow& r : m_rows) {
        if (r.hasCheckBox()) {
            ++c.messages;
            if (r.isChecked())
                ++c.checked;
        }
        if (r.state == RowState::Category)
            ++c.categories;
    }
    return c;
}

// `i` must be a valid row, since m_rows is indexed directly here.
QString MessageTableModel::fileLine(int i) const
{
    const MessageRow& r = m_rows[size_t(i)];
    // For example, Checked "Hi" is written as "Hi\t1", and an Other row writes back the code it
    // was read with.
    return r.text + QLatin1Char('\t') + r.code();
}

QStringList MessageTableModel::fileLines() const
{
    QStringList lines;
    lines.reserve(qsizetype(m_rows.size()));
    for (int i = 0; i < rowCount(); ++i)
        lines.append(fileLine(i));
    return lines;
}

// Keeps table order and leaves out every row that is not Checked.
QStringList MessageTableModel::checkedTexts() const
{
    QStringList texts;
    for (const MessageRow& r : m_rows)
        if (r.isChecked())
            texts.append(r.text);
    return texts;
}

// Every row's text, categories included, in table order.
QStringList MessageTableModel::texts() const
{
    QStringList texts;
    texts.reserve(qsizetype(m_rows.size()));
    for (const MessageRow& r : m_rows)
        texts.append(r.text);
    return texts;
}
