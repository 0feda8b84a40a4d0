/*
 * Runs the picture-drawing tool as a separate process and checks its output against the
 * coordinates in toolbarbuttons.h. A first drawing is decoded into m_picture before the tests run,
 * and the size, pixel and hot-spot checks read it from there. Further drawings go into the same
 * temporary folder and are compared byte by byte.
 */
#include "toolbarbuttons.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ToolbarButtons;

namespace {

// A tool that cannot start or runs longer than 30 seconds fails in waitForFinished, and a crash
// fails on the exit status, so the exit code counts only after a normal end.
bool runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(TOOLBARPICTURE), arguments);
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// An unreadable file and an empty one both give an empty array.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray draw(const QString &path)
{
    return runTool({path}) ? contents(path) : QByteArray();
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
        // Draws over the file from initTestCase. Should this run fail, first is empty and cannot
        // equal the non-empty second.
        const QByteArray first = draw(m_folder.filePath(QStringLiteral("first.png")));
        const QByteArray second = draw(m_folder.filePath(QStringLiteral("second.png")));
        QVERIFY(!second.isEmpty());
        QVERIFY(first == second);
    }

    // The unpacked pixels that the task program carries come with the PNG, and agree with it to
    // the last bit.
    void rawPixelsMatchPng()
    {
        const QString png = m_folder.filePath(QStringLiteral("pair.png"));
        const QString raw = m_folder.filePath(QStringLiteral("pair.argb"));
        QVERIFY(runTool({png, raw}));
        QCOMPARE(contents(png), draw(m_folder.filePath(QStringLiteral("alone.png"))));

        const QByteArray pixels = contents(raw);
        QCOMPARE(pixels.size(), qsizetype(kPictureWidth) * kPictureHeight * 4);
        // The image wraps the buffer without copying it, so pixels must outlive unpacked, and the
        // size check above must come first: 903 * 68 * 4 = 245616 bytes.
        const QImage unpacked(reinterpret_cast<const uchar *>(pixels.constData()), kPictureWidth,
                              kPictureHeight, QImage::Format_ARGB32_Premultiplied);
        // Images of different formats never compare equal, hence the conversion.
        const QImage expected = m_picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(unpacked, expected);
        // Both transparent and opaque pixels are there, so the alpha has not been lost.
        QVERIFY(qAlpha(unpacked.pixel(kAutoSum, kTop)) == 0);
        QVERIFY(qAlpha(unpacked.pixel(0, 20)) == 255);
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
        // QRect's right and bottom are inclusive: bold covers x 520 to 541 and y 28 to 49.
        const QRect square(left, kTop, kSize, kSize);
        QRect drawn;
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                const bool edge = x == square.left() || x == square.right() || y == square.top() ||
                                  y == square.bottom();
                const bool bare = qAlpha(m_picture.pixel(x, y)) == 0;
                if (edge && !bare)
                    QFAIL(qPrintable(QStringLiteral("drawn on the frame at %1, %2").arg(x).arg(y)));
                // Grows the bounding box of the drawn pixels; uniting with the initial null
                // rectangle gives just the first pixel.
                if (!bare)
                    drawn |= QRect(x, y, 1, 1);
            }
        }
        // A blank square leaves drawn null, with width 0, and fails here.
        QVERIFY(drawn.width() >= 8 && drawn.height() >= 8);
        // For bold the square's centre is x = 530 after integer division, so 528 to 532 passes.
        QVERIFY(qAbs(drawn.center().x() - square.center().x()) <= 2);
        QVERIFY(qAbs(drawn.center().y() - square.center().y()) <= 2);
    }
};

QTEST_GUILESS_MAIN(TestToolbarPicture)
#include "tst_toolbarpicture.moc"
