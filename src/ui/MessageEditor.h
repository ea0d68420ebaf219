#pragma once

#include "messages/MessageStore.h"
#include "messages/MessageTableModel.h"
#include "ui/AppWindow.h"

#include <QString>
#include <utility>
#include <vector>

class MessageItemDelegate;
class MessageListView;
class QFrame;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

// "Message Maintenance": a view over the message store that edits its table. Closing it commits
// an open edit, applies the close rules and saves, then emits `closed`.
class MessageEditor : public AppWindow {
    Q_OBJECT
public:
    explicit MessageEditor(MessageStore& messages);

    static inline const QString kSuggestedExportName = QStringLiteral("Glimmerline Messages.txt");

    MessageTableModel* model() const;
    void moveClientTo(int left, int top);
    // What the message store says while this window works with it: a box over this window.
    MessageStore::Tell tellUser();

    // What the buttons do.
    void addRow();
    void deleteRow();
    void loadFromFile();
    void exportToFile();
    void clearTable();
    void useDefaultList();
    // A double-click on a category row ticks its messages (with Shift: unticks them); on any row
    // it saves, so flashing follows at once.
    void checkSelectedCategory();
    void updateCounts();
    // The list's own painter of a cell's background: the colour the table gives it.
    void paintCellBackground(QPainter* painter, int row, int column, const QRect& cell);

    // The controls. All live in `body`, the central widget.
    QWidget* body() const { return m_body; }
    MessageListView* messageList() const { return m_messageList; }
    QLabel* checkedCount() const { return m_checkedCount; }
    QLabel* messageCount() const { return m_messageCount; }
    QLabel* categoryCount() const { return m_categoryCount; }
    QLineEdit* newRowField() const { return m_newRowField; }
    QPushButton* addRowButton() const { return m_addRowButton; }
    QPushButton* deleteRowButton() const { return m_deleteRowButton; }
    QPushButton* loadFileButton() const { return m_loadFileButton; }
    QPushButton* saveFileButton() const { return m_saveFileButton; }
    QPushButton* clearTableButton() const { return m_clearTableButton; }
    QPushButton* useDefaultListButton() const { return m_useDefaultListButton; }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 494;
    static constexpr int kMaxHeight = 32000;
    static constexpr int kMinListHeight = 60; // on a display shorter than the window

protected:
    void handleClose() override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int menuBarHeight() const;
    void layoutControls();
    // Typing a new row makes Add Row the button Return presses.
    void makeAddRowDefault();

    MessageStore& m_messages;
    QWidget* m_body;
    MessageListView* m_messageList;
    MessageItemDelegate* m_delegate;
    QLabel* m_checkedCaption;
    QLabel* m_checkedCount;
    QLabel* m_messageCaption;
    QLabel* m_messageCount;
    QLabel* m_categoryCaption;
    QLabel* m_categoryCount;
    QLabel* m_newRowCaption;
    QLineEdit* m_newRowField;
    QPushButton* m_addRowButton;
    QPushButton* m_deleteRowButton;
    QFrame* m_separator;
    QPushButton* m_loadFileButton;
    QPushButton* m_saveFileButton;
    QPushButton* m_clearTableButton;
    QPushButton* m_useDefaultListButton;
    // Controls that keep their distance from the bottom edge, with their place at the initial height.
    std::vector<std::pair<QWidget*, QRect>> m_bottomControls;
};
