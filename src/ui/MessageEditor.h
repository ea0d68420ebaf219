#pragma once

#include "messages/MessageTableModel.h"
#include "ui/InstanceWindow.h"
#include "ui/MessageItemDelegate.h"
#include "ui/MessageListView.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <utility>
#include <vector>

class QMenuBar;

// "Message Maintenance": the window that holds the message table and edits it.
class MessageEditor : public InstanceWindow {
    Q_OBJECT
public:
    MessageEditor();
    static MessageEditor* instance();
    static MessageEditor* existing();

    static inline const QString kFileName = QStringLiteral("glimmerlinem1.txt");
    static inline const QString kSuggestedExportName = QStringLiteral("Glimmerline Messages.txt");
    static QString filePath();
    // Forgets what this run learnt about the message file (its faults reported, an unreadable file).
    static void resetRunState();

    void Event_Open() override;
    void Event_Close() override;

    void loadMessages();
    void saveMessages();
    void MakeACount();
    void UseDefaultList_Action();

    // The list and the controls below it.
    void Wordwell_Open();
    void Wordwell_CellBackgroundPaint(QPainter* g, int row, int column, const QRect& cell);
    void Wordwell_CellAction(int row, int column);
    void Wordwell_DoubleClick();
    void Wordwell_DragRow();
    void NewWord_TextChange();
    void AddWord_Action();
    void DeleteWord_Action();
    void AddFile_Action();
    void SaveFile_Action();
    void ClearTable_Action();
    void getNewFileData();
    void saveFileData();

    MessageTableModel* model() const { return m_model; }
    void moveClientTo(int left, int top);

    // The controls, by their layout names. All live in `body`, below the menu bar where there is one.
    QWidget* body;
    MessageListView* Wordwell;
    QLabel* StaticText1;
    QLabel* NumWords;
    QLabel* StaticText3;
    QLabel* TotalWords;
    QLabel* StaticText4;
    QLabel* NumCategories;
    QLabel* StaticText2;
    QLineEdit* NewWord;
    QPushButton* AddWord;
    QPushButton* DeleteWord;
    QFrame* Separator1;
    QPushButton* AddFile;
    QPushButton* SaveFile;
    QPushButton* ClearTable;
    QPushButton* UseDefaultList;
    QListWidget* Wordwell2; // the default list, never seen
    MessageItemDelegate* WordwellDelegate;
    QMenuBar* menuBar = nullptr;

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 494;
    static constexpr int kMaxHeight = 32000;
    static constexpr int kMinListHeight = 60; // on a display shorter than the window

signals:
    // The messages were saved; `checked` are the checked messages in table order.
    void saved(const QStringList& checked);
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int menuBarHeight() const;
    void layoutControls();

    MessageTableModel* m_model;
    // Controls that keep their distance from the bottom edge, with their place at the initial height.
    std::vector<std::pair<QWidget*, QRect>> m_bottomControls;
};
