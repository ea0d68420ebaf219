#pragma once

#include "ui/AppWindow.h"

#include <QList>
#include <QPushButton>
#include <QTextEdit>
#include <memory>

class QTextDocument;

// The help window "Help": the program's help text with its headings in bold blue. While it is open
// nothing flashes; closing it resumes flashing (through `closed`).
class HelpWindow : public AppWindow {
    Q_OBJECT
public:
    HelpWindow();

    void styleHeadings();
    // The headings of `text` in bold blue.
    static void styleHeadings(QTextDocument& text);
    void showCursorPosition();
    // "Print Help" chosen in this window's menu bar.
    bool printHelpText();

    // The fixed help text, as shipped with the program.
    static QString helpText();
    // The fixed help text styled as a new help window shows it: what printing reads with no window open.
    static std::unique_ptr<QTextDocument> helpDocument();
    // Where the headings stand in `text`, in text order (start from 0, length). A heading is the first
    // line of a paragraph that ends with a colon and has the section's text below it.
    struct Range {
        int start;
        int length;
    };
    static QList<Range> headingRanges(const QString& text);

    QWidget* body; // the central widget, below the menu bar
    QTextEdit* textArea;
    QPushButton* cursorPositionButton;

    static constexpr int kWidth = 350;
    static constexpr int kHeight = 348;
};
