/*
 * A single-instance maintenance window, reached through instance() or existing(), that owns the
 * message table model and the widgets showing it and its counts. Event_Open loads the table and
 * Event_Close repairs and saves it. filePath() places kFileName in the preferences folder, and the
 * window is sized from kWidth and kHeight.
 */
#pragma once

#include "messages/MessageTableModel.h"
#include "platform/InstanceWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QTableView>

// "Message Maintenance": the window that holds the message table and edits it.
class Maintenance : public InstanceWindow {
    Q_OBJECT
public:
    Maintenance();
    static Maintenance* instance();
    static Maintenance* existing();

    static inline const QString kFileName = QStringLiteral("glimmerlinem1.txt");
    static QString filePath();

    void Event_Open() override;
    void Event_Close() override;

    void getPlistDictionary();
    void savePlistDictionary();
    void MakeACount();
    void UseDefaultList_Action();

    MessageTableModel* model() const { return m_model; }
    void moveClientTo(int left, int top);

    QTableView* Wordwell;
    QLabel* NumWords;
    QLabel* TotalWords;
    QLabel* NumCategories;
    QListWidget* Wordwell2; // the default list, never seen

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 494;

private:
    MessageTableModel* m_model;
};
