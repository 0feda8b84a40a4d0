// The yardstick for the first page: a program of its own with a bare Qt WebEngine view already
// on screen, in a window of the shell's client area's size, that loads the page file at the
// Return key. Usage: bareview <page file>.
#include <QApplication>
#include <QKeyEvent>
#include <QUrl>
#include <QWebEngineView>

class ReturnLoads : public QObject
{
public:
    ReturnLoads(QWebEngineView *view, QUrl url) : m_view(view), m_url(std::move(url)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return && !m_loaded) {
            m_loaded = true;
            m_view->load(m_url);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWebEngineView *m_view;
    QUrl m_url;
    bool m_loaded = false;
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QWebEngineView view;
    view.resize(1015, 682);
    view.show();
    ReturnLoads returnLoads(&view, QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    app.installEventFilter(&returnLoads);
    return app.exec();
}
