// A Wayland-native window for the compositors tests: maximised, solid blue, and green from the first
// mouse press that reaches it, so the screen tells whether a click got through. It prints "active 1"
// or "active 0" on each change of its keyboard focus.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <cstdio>

class Target : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), m_clicked ? QColor(0, 255, 0) : QColor(0, 0, 255));
    }
    void mousePressEvent(QMouseEvent*) override
    {
        m_clicked = true;
        update();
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
    target.showMaximized();
    return app.exec();
}
