// The yardstick for the course's pages: a program of its own with a bare Qt WebEngine view in a
// window of the shell's client area's size. It loads one page file at start, so that its page
// process is up and serves local files, and then the next page file at each Return key.
// Usage: bareview <page file at start> <page file>...
#include <QApplication>
#include <QKeyEvent>
#include <QUrl>
#include <QWebEngineView>

class ReturnLoads : public QObject
{
public:
    ReturnLoads(QWebEngineView *view, QList<QUrl> urls) : m_view(view), m_urls(std::move(urls)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return && !m_urls.isEmpty()) {
            m_view->load(m_urls.takeFirst());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWebEngineView *m_view;
    QList<QUrl> m_urls;
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls.append(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
    QWebEngineView view;
    view.resize(1015, 682);
    view.load(urls.takeFirst());
    view.show();
    ReturnLoads returnLoads(&view, urls);
    app.installEventFilter(&returnLoads);
    return app.exec();
}
