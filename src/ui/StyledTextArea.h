#pragma once

#include <QTextEdit>

// A styled text area whose selection is hidden while it does not have the focus. Qt would paint an
// unfocused selection in the inactive highlight colours, and the highlighted-text colour replaces
// the text's own (a blue heading turns black); here the text simply shows as it is.
// With tabChangesFocus() Tab is never typed, even where no other control can take the focus.
class StyledTextArea : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
