#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

// One row of the message table.
struct MessageRow {
    QString text;
    QString code;             // "2" category, "1" checked message, "0" unchecked message
    bool hasCheckBox = false; // message rows; ticked exactly when the code is "1"
    bool highlight = false;   // category rows

    static MessageRow category(const QString& text) { return {text, QStringLiteral("2"), false, true}; }
    static MessageRow message(const QString& text, bool checked = true)
    {
        return {text, checked ? QStringLiteral("1") : QStringLiteral("0"), true, false};
    }
    // A line of the message file: text, tab, code.
    static MessageRow fromFileLine(const QString& line);
    // A line of a message text file: the whole line is the text.
    static MessageRow fromTextLine(const QString& line);
    bool isChecked() const { return hasCheckBox && code == QLatin1String("1"); }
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
    void setCode(int i, const QString& code);
    // Sets `code` on every row from `first` to `last` that has a check box (one change signal).
    void setMessageCodes(int first, int last, const QString& code);
    void setText(int i, const QString& text);

    MessageCounts counts() const;
    // The message file's lines, and the texts of the checked messages in table order.
    QStringList fileLines() const;
    QStringList checkedTexts() const;
    QStringList texts() const;

signals:
    // The user ticked or unticked a check box (column 0) or ended an in-place edit (column 1).
    void cellAction(int row, int column);

private:
    std::vector<MessageRow> m_rows;
};
