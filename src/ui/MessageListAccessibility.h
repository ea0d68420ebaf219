#pragma once

class QAccessibleInterface;
class QWidget;

// What a screen reader meets in the message list: a table of rows and their two cells, and nothing
// else (no header cells: the list shows none). The box cell is checkable and says only whether it is
// ticked; the text cell carries the row's name, so a row is read once. `list` is a MessageListView.
QAccessibleInterface* makeMessageListAccessible(QWidget* list);
