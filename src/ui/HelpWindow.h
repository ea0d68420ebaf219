#pragma once

#include "ui/AppWindow.h"

#include <QPushButton>
#include <QTextEdit>
#include <array>

class QMenuBar;

// The help window "Help": the program's help text with its headings in bold blue. While it is open
// nothing flashes; closing it resumes flashing (through `closed`).
class HelpWindow : public AppWindow {
    Q_OBJECT
public:
    HelpWindow();

    void TextArea1_Open();
    void PushButton1_Action();
    // "Print Help" chosen in this window's menu bar.
    bool _FilePrintHelp_Action();

    // The fixed help text, as shipped with the program.
    static QString helpText();
    // Where the fourteen headings stand in the help text, in text order (start from 0, length).
    struct Range {
        int start;
        int length;
    };
    static const std::array<Range, 14> kHeadingRanges;

    QWidget* body;
    QTextEdit* TextArea1;
    QPushButton* PushButton1;
    QMenuBar* menuBar;

    static constexpr int kWidth = 350;
    static constexpr int kHeight = 348;
};
