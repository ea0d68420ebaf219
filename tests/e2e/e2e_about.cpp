// e2e: wm
#include "desktop/QtDialogs.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/AboutBox.h"
#include "ui/SelfTestDialog.h"
#include "ui/UpdateCheckDialog.h"
#include "update/Addresses.h"
#include "update/Version.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// The three small windows on a real X server under a window manager: each is mapped at its size,
// and every label and button shows its whole text. Set GLIMMERLINE_SCREENSHOT_DIR to keep pictures.
class E2eAbout : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test slot, so every window starts from reset program state and scripted
    // services.
    void init();
    void aboutBox();
    void selfTest();
    void updateWindowWhileChecking();
    void offerWithTheRealDialog();

private:
    void checkShown(QWidget* window, const QSize& size, const QString& name);
    TestHome m_home;
};

void E2eAbout::init()
{
    resetProgramState();
    ScriptedServices::install();
}

void E2eAbout::checkShown(QWidget* window, const QSize& size, const QString& name)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // E2E_PAUSE adds its milliseconds to the 300 ms wait (0 when unset), so a run can be watched
    // by eye.
    QTest::qWait(qEnvironmentVariableIntValue("E2E_PAUSE") + 300); // the window manager's frame
    // Compared after the frame has appeared, so a window manager that resized the window fails the
    // test.
    QCOMPARE(window->size(), size);
    const QByteArray dir = qgetenv("GLIMMERLINE_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        const QRect frame = window->frameGeometry();
        QPixmap shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        QVERIFY(shot.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    for (QLabel* l : window->findChildren<QLabel*>()) {
        // A wrapping label must fit the height its text needs at its current width; any other
        // label must fit its text's one-line advance within its width.
        if (l->wordWrap())
            QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(l->text()));
        else
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
    }
    // Each button needs its text width plus 8 pixels.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(b->text()));
}

void E2eAbout::aboutBox()
{
    // With WA_DeleteOnClose, close() deletes the box and the QPointer becomes null.
    QPointer<AboutBox> box = new AboutBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->move(100, 100);
    checkShown(box, QSize(250, 334), QStringLiteral("about"));
    box->close();
}

void E2eAbout::selfTest()
{
    QPointer<SelfTestDialog> window = new SelfTestDialog();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->move(100, 100);
    checkShown(window, QSize(231, 99), QStringLiteral("selftest"));
    window->close();
}

void E2eAbout::updateWindowWhileChecking()
{
    // A server that accepts and never answers keeps the window in its checking state.
    QTcpServer silent;
    // Port 0 is implied, so any free port is used and passed on through serverPort().
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    Addresses::setUpdateServer(QStringLiteral("127.0.0.1"), silent.serverPort());
    QPointer<UpdateCheckDialog> window = UpdateCheckDialog::start();
    window->move(100, 100);
    checkShown(window, QSize(300, 120), QStringLiteral("update"));
    QVERIFY(window->progressBar->isVisible());
    // A maximum of 0 is the busy range that the checking state uses.
    QCOMPARE(window->progressBar->maximum(), 0);
    window->cancelButton->click();
    // Cancel makes the window delete itself; QTRY waits until the QPointer sees that.
    QTRY_VERIFY(window.isNull());
    Addresses::resetUpdateServer();
}

// The whole check with Qt's own dialogs: a local server offers a new version, the real upgrade offer
// shows the description as it is written, and its Cancel closes the update window.
void E2eAbout::offerWithTheRealDialog()
{
    QtDialogs real;
    // The previous dialogs are reinstalled on every exit, including a QVERIFY that returns early.
    const auto restore = qScopeGuard([previous = Dialogs::install(&real)] { Dialogs::install(previous); });
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QByteArray body = "<CurrentVersion>9.1.0</CurrentVersion><Description>Faster <b>flashes</b>.\n"
                            "Fewer bugs.</Description><Free>yes</Free>";
    // Each connection answers its first readyRead with the fixed body and closes; the request
    // itself is ignored.
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    Addresses::setUpdateServer(QStringLiteral("127.0.0.1"), server.serverPort());

    QString title, text, informative;
    QStringList buttons;
    QTimer poll;
    // The offer runs modally, so a timer checks for it from inside the message box's own event
    // loop.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped first, so the timer cannot run this lambda again during the wait below.
        poll.stop();
        // Lets the box finish laying out and painting before it is read and grabbed.
        QTest::qWait(500);
        title = box->windowTitle();
        text = box->text();
        informative = box->informativeText();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text().remove(QLatin1Char('&'));
        const QByteArray dir = qgetenv("GLIMMERLINE_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            const QRect frame = box->frameGeometry();
            box->screen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .save(QString::fromLocal8Bit(dir) + QStringLiteral("/offer.png"));
        }
        // Cancel on the offer is expected to close the update window, which the QTRY below waits
        // for.
        box->button(QMessageBox::Cancel)->click();
    });
    poll.start(50);
    QPointer<UpdateCheckDialog> window = UpdateCheckDialog::start();
    window->show();
    // 15 s covers the local round trip, the polling and the 500 ms wait.
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 15000);
    QCOMPARE(title, QStringLiteral("New version available!"));
    // The message must match what upgradeMessage builds from the offered version and the running
    // version.
    QCOMPARE(text, UpdateCheckDialog::upgradeMessage(QStringLiteral("9.1.0"), Version::shortText(), true));
    // The description arrives untouched, with its tags and newline kept.
    QCOMPARE(informative, QStringLiteral("Faster <b>flashes</b>.\nFewer bugs."));
    QVERIFY2(buttons.contains(QStringLiteral("Go to Website")), qPrintable(buttons.join(',')));
    QCOMPARE(buttons.size(), 3);
    Addresses::resetUpdateServer();
}

// Builds the application and runs the slots in declaration order, calling init before each one.
QTEST_MAIN(E2eAbout)
#include "e2e_about.moc"
