/*
 * Opens the message editor over a case's own message file and reads back what it shows: its
 * counts, a cell's place and the texts handed to the flashes. setUp() seeds the scheduler's order
 * and interval random sources with fixed values so runs repeat; open() must come before the
 * readers, which use the window it stores.
 */
#include "support/MessageEditorFixture.h"

#include "app/App.h"
#include "base/Random.h"
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "ui/MessageEditor.h"
#include "ui/MessageListView.h"
#include "ui/WindowKeeper.h"

#include <QLabel>
#include <QTest>

void MessageEditorFixture::setUp()
{
    m_desktop = &m_program.setup();
    m_program.application().scheduler().orderRandom() = Random(1);
    m_program.scheduler().intervalRandom() = Random(2);
    m = nullptr;
}

void MessageEditorFixture::tearDown()
{
    m_program.teardown();
}

MessageEditor* MessageEditorFixture::open(const QByteArray& file)
{
    if (!file.isEmpty())
        writeFile(MessageStore::filePath(), file);
    m_program.openPanel();
    // Opening the panel starts it; stopping the scheduler keeps flashes from firing during the
    // case.
    m_program.scheduler().stop();
    m = windows().openMessageEditor();
    if (!QTest::qWaitForWindowExposed(m))
        qWarning("maintenance window not exposed");
    return m;
}

QStringList MessageEditorFixture::counts() const
{
    return {m->checkedCount()->text(), m->messageCount()->text(), m->categoryCount()->text()};
}

QPoint MessageEditorFixture::cellCentre(int row, int column) const
{
    m->messageList()->scrollTo(m->model()->index(row, column));
    return m->messageList()->visualRect(m->model()->index(row, column)).center();
}

QStringList MessageEditorFixture::flashTexts()
{
    return m_program.scheduler().messages();
}
