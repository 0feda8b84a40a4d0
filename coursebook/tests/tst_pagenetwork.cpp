// What a course page can send past the course: its peer connections (WebRTC) reach no server,
// which the request interceptor that keeps pages to the course would never see.
#include "coursewindow.h"
#include "windowtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QWebEngineView>

namespace {

constexpr int kLoadTimeout = 20000;

// An address of this computer's own network, where a server a page asks for would listen; the
// loopback only when there is no other.
QHostAddress ownAddress()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address;
    }
    return QHostAddress(QHostAddress::LocalHost);
}

// Makes peer connections with a STUN server (UDP) and a TURN server (TCP) from the page and
// from a frame it makes, and reports in its title how far each got.
QByteArray peerPage(const QString &host, quint16 udpPort, quint16 tcpPort)
{
    return QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>peer</title>
</head><body><script>
const servers = {iceServers: [{urls: "stun:%1:%2"},
    {urls: "turn:%1:%3?transport=tcp", username: "u", credential: "c"},
    {urls: "turn:%1:%2?transport=udp", username: "u", credential: "c"}]};
const made = [];
function tryFrom(where) {
    try {
        const connection = new where.RTCPeerConnection(servers);
        connection.createDataChannel("x");
        connection.createOffer().then(offer => connection.setLocalDescription(offer));
        made.push(connection);
        return "made";
    } catch (e) {
        return "refused";
    }
}
const page = tryFrom(window);
const frame = document.createElement("iframe");
document.body.appendChild(frame);
const inFrame = tryFrom(frame.contentWindow);
document.title = "done " + page + " " + inFrame;
</script></body></html>)")
        .arg(host)
        .arg(udpPort)
        .arg(tcpPort)
        .toUtf8();
}

} // namespace

class TestPageNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::addLibraryPath(QStringLiteral(COURSE_ROOT)); }

    void peerConnectionsReachNoServer()
    {
        const QHostAddress address = ownAddress();
        QUdpSocket stun;
        QVERIFY(stun.bind(address, 0));
        QTcpServer turn;
        QVERIFY(turn.listen(address, 0));

        QTemporaryDir root;
        const QString pageFile = root.filePath("teoria/6/6.5.html");
        QVERIFY(QDir().mkpath(QFileInfo(pageFile).path()));
        QFile file(pageFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(peerPage(address.toString(), stun.localPort(), turn.serverPort()));
        file.close();

        CourseWindow courseWindow(root.path());
        QVERIFY(WindowTest::showWindow(&courseWindow));
        WindowTest::control<QAction>(&courseWindow, "N57")->trigger();
        auto *pane = WindowTest::control<QWebEngineView>(&courseWindow, "WebBrowser1");
        QVERIFY(pane);
        QTRY_VERIFY_WITH_TIMEOUT(pane->title().startsWith(QStringLiteral("done")), kLoadTimeout);
        // Both were made, so that there was something to keep home.
        QCOMPARE(pane->title(), QStringLiteral("done made made"));
        // Candidates are gathered within a second or two; a server asked would hear of it.
        QTest::qWait(5000);
        const bool udp = stun.hasPendingDatagrams();
        const bool tcp = turn.hasPendingConnections();
        QVERIFY2(!udp && !tcp, udp && tcp ? "STUN and TURN requests reached their servers"
                               : udp      ? "a STUN request reached its server"
                                          : "a TURN connection reached its server");
    }
};

QTEST_MAIN(TestPageNetwork)
#include "tst_pagenetwork.moc"
