#include "programtitle.h"

#include <QTest>

class TestProgramTitle : public QObject
{
    Q_OBJECT
private slots:
    void title_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/course/test/test"
                               << "Test";
        QTest::newRow("windows suffix") << "C:/course/test/test.exe"
                                        << "Test";
        QTest::newRow("upper case") << "/course/zad/1/DRILL.EXE"
                                    << "Drill";
        QTest::newRow("two dots") << "/x/coursebook.v2.exe"
                                  << "Coursebook";
        QTest::newRow("mixed case") << "/x/CourseBook"
                                    << "Coursebook";
        QTest::newRow("cyrillic") << "/x/ТЕСТ"
                                  << "Тест";
    }
    void title()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(programTitleFor(path), title);
    }
};

QTEST_GUILESS_MAIN(TestProgramTitle)
#include "tst_programtitle.moc"
