#pragma once

#include "browserpane.h"

#include <QObject>

// The browser pane as a Qt WebEngine view.
class WebBrowserPlugin : public QObject, public BrowserPane
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BrowserPane_iid)
    Q_INTERFACES(BrowserPane)
public:
    QWidget *createView(QWidget *parent) override;
    void load(QWidget *view, const QUrl &url) override;
};
