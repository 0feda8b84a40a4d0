#include "toolbarbuttons.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ToolbarButtons;

namespace {

QByteArray draw(const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral(TOOLBARPICTURE), {path});
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestToolbarPicture : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QImage m_picture;

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        const QByteArray first = draw(m_folder.filePath(QStringLiteral("first.png")));
        QVERIFY(!first.isEmpty());
        QVERIFY(m_picture.loadFromData(first, "PNG"));
    }

    void sameBytesEveryTime()
    {
        const QByteArray first = draw(m_folder.filePath(QStringLiteral("first.png")));
        const QByteArray second = draw(m_folder.filePath(QStringLiteral("second.png")));
        QVERIFY(!second.isEmpty());
        QVERIFY(first == second);
    }

    void size() { QCOMPARE(m_picture.size(), QSize(kPictureWidth, kPictureHeight)); }

    void buttonsUnderHotSpots_data()
    {
        QTest::addColumn<int>("left");
        QTest::newRow("AutoSum") << kAutoSum;
        QTest::newRow("bold") << kBold;
        QTest::newRow("italic") << kItalic;
        QTest::newRow("underline") << kUnderline;
        QTest::newRow("currency") << kCurrency;
        QTest::newRow("percent") << kPercent;
    }

    // The hot spot's frame must fall on bare toolbar, round a pictured button in its middle.
    void buttonsUnderHotSpots()
    {
        QFETCH(int, left);
        const QRect square(left, kTop, kSize, kSize);
        QRect drawn;
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                const bool edge = x == square.left() || x == square.right() || y == square.top() ||
                                  y == square.bottom();
                const bool bare = qAlpha(m_picture.pixel(x, y)) == 0;
                if (edge && !bare)
                    QFAIL(qPrintable(QStringLiteral("drawn on the frame at %1, %2").arg(x).arg(y)));
                if (!bare)
                    drawn |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(drawn.width() >= 8 && drawn.height() >= 8);
        QVERIFY(qAbs(drawn.center().x() - square.center().x()) <= 2);
        QVERIFY(qAbs(drawn.center().y() - square.center().y()) <= 2);
    }
};

QTEST_GUILESS_MAIN(TestToolbarPicture)
#include "tst_toolbarpicture.moc"
