// A Wayland-native window for the compositors tests: maximised, solid blue, and green from the first
// mouse press that reaches it, so the screen tells whether a click got through. It prints "active 1"
// or "active 0" on each change of its keyboard focus, "press X Y" (window coordinates) for each mouse
// press, "key" for each key pressed (not the repeats) and "fullscreen 1" or "fullscreen 0" as the
// compositor puts it in or out of full screen; it takes "fullscreen" and "maximized", one a line, on
// its standard input.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

class Target : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), m_clicked ? QColor(0, 255, 0) : QColor(0, 0, 255));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        std::printf("press %d %d\n", at.x(), at.y());
        std::fflush(stdout);
        m_clicked = true;
        update();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->isAutoRepeat())
            return;
        std::printf("key\n");
        std::fflush(stdout);
    }

private:
    bool m_clicked = false;
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "wayland");
    QGuiApplication app(argc, argv);
    Target target;
    target.setTitle(QStringLiteral("Wayland target"));
    QObject::connect(&target, &QWindow::activeChanged, [&target] {
        std::printf("active %d\n", target.isActive() ? 1 : 0);
        std::fflush(stdout);
    });
    QObject::connect(&target, &QWindow::windowStateChanged, [](Qt::WindowState state) {
        std::printf("fullscreen %d\n", state == Qt::WindowFullScreen ? 1 : 0);
        std::fflush(stdout);
    });
    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            commands.setEnabled(false); // the test's end of the pipe closed
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "fullscreen")
                target.showFullScreen();
            else if (command == "maximized") {
                target.showNormal();
                QTimer::singleShot(300, &target, [&target] { target.showMaximized(); });
            }
        }
    });
    target.showMaximized();
    return app.exec();
}
