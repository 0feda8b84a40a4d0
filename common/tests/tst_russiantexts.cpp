#include "russiantexts.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <memory>

namespace {

// The captions of a menu's items as the user reads them: no accelerator mark, no shortcut after
// the tab.
QStringList plainCaptions(const QMenu &menu)
{
    QStringList captions;
    for (const QAction *action : menu.actions())
        captions << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    return captions;
}

} // namespace

class TestRussianTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString catalogue =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
        QVERIFY2(QFileInfo::exists(catalogue),
                 qPrintable(catalogue + QStringLiteral(" is missing; scripts/setup installs it")));
        useRussianQtTexts(*QCoreApplication::instance());
    }

    void messageBoxButtons_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("cancel") << QMessageBox::Cancel << QStringLiteral("Отмена");
        QTest::newRow("yes") << QMessageBox::Yes << QStringLiteral("Да");
        QTest::newRow("no") << QMessageBox::No << QStringLiteral("Нет");
    }
    void messageBoxButtons()
    {
        QFETCH(QMessageBox::StandardButton, button);
        QFETCH(QString, caption);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Title"), QStringLiteral("Text"),
                        QMessageBox::Ok | button);
        QVERIFY(box.button(button));
        QCOMPARE(box.button(button)->text().remove(QLatin1Char('&')), caption);
    }

    void lineEditContextMenu_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("undo") << QStringLiteral("Отменить действие");
        QTest::newRow("copy") << QStringLiteral("Копировать");
        QTest::newRow("paste") << QStringLiteral("Вставить");
        QTest::newRow("select all") << QStringLiteral("Выделить всё");
    }
    void lineEditContextMenu()
    {
        QFETCH(QString, caption);
        QLineEdit edit(QStringLiteral("text"));
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        const QStringList captions = plainCaptions(*menu);
        QVERIFY2(captions.contains(caption), qPrintable(captions.join(QStringLiteral(" | "))));
    }

    // Numbers shown by Qt's widgets follow the Russian way of writing them.
    void numbersInRussian() { QCOMPARE(QLocale().toString(2.5), QStringLiteral("2,5")); }
};

QTEST_MAIN(TestRussianTexts)
#include "tst_russiantexts.moc"
