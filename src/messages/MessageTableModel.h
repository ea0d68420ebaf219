#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

// What a row of the message table is. The message file writes it as a code: "0", "1", "2"; a row
// with any other code is kept as read (no check box, never flashed) and written back unchanged.
enum class RowState { Unchecked, Checked, Category, Other };

// The one conversion between states and the file's codes.
RowState rowStateFromCode(const QString& code);
QString rowStateCode(RowState state);

// One row of the message table.
struct MessageRow {
    QString text;
    RowState state = RowState::Other;
    bool highlight = false; // shown in the category green: a row read or added as "*..."
    QString otherCode;      // the code of an Other row, as read

    static MessageRow category(const QString& text) { return {text, RowState::Category, true, {}}; }
    static MessageRow message(const QString& text, bool checked = true)
    {
        return {text, checked ? RowState::Checked : RowState::Unchecked, false, {}};
    }
    // A line of the message file: text, tab, code.
    static MessageRow fromFileLine(const QString& line);
    // A line of a message text file: the whole line is the text.
    static MessageRow fromTextLine(const QString& line);
    // Message rows have a check box, ticked exactly when checked.
    bool hasCheckBox() const { return state == RowState::Checked || state == RowState::Unchecked; }
    bool isChecked() const { return state == RowState::Checked; }
    QString code() const { return state == RowState::Other ? otherCode : rowStateCode(state); }
    bool operator==(const MessageRow&) const = default;
};

struct MessageCounts {
    qint64 checked = 0;
    qint64 messages = 0;
    qint64 categories = 0;
};

// The table behind the maintenance window's list: column 0 the check box, column 1 the text. The
// state code is never shown, so it is no column a screen reader could read; it lives in each row.
class MessageTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The background of a highlighted row's text cell (Qt::BackgroundRole), painted by the list.
    static inline const QColor kCategoryColor{79, 255, 20};

    static constexpr int kColumns = 2;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<MessageRow>& rows() const { return m_rows; }
    const MessageRow& row(int i) const { return m_rows[size_t(i)]; }
    void setRows(std::vector<MessageRow> rows);
    void clear() { setRows({}); }
    void insertMessageRow(int at, const MessageRow& row);
    void appendRow(const MessageRow& row) { insertMessageRow(rowCount(), row); }
    void removeMessageRow(int at);
    // Moves row `from` so that it ends up before the row that was at `to` (to == rowCount: the end).
    void moveMessageRow(int from, int to);
    void setState(int i, RowState state);
    // Ticks (or unticks) every message from `first` to `last` (one change signal).
    void setMessagesChecked(int first, int last, bool checked);
    void setText(int i, const QString& text);

    MessageCounts counts() const;
    // The message file's lines (one row's, or all), and the texts of the checked messages in table order.
    QString fileLine(int i) const;
    QStringList fileLines() const;
    QStringList checkedTexts() const;
    QStringList texts() const;

private:
    std::vector<MessageRow> m_rows;
};
