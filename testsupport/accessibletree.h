#pragma once

#include <QAccessible>
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

// What assistive technology gets of a window: its accessibility tree, walked as a screen reader
// walks it, from the window's interface through child(i), and the change events posted meanwhile.
namespace AccessibleTree {

struct Node
{
    QObject *object = nullptr; // none for an item a view draws itself, such as a cell
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;
    QString name;
    QString value;
    QString description;
    // All of it through the text interface, where there is one.
    QString text;
    bool hasTextInterface = false;
};

inline void walkInto(QAccessibleInterface *iface, QList<Node> &nodes, int depth)
{
    if (!iface || !iface->isValid() || depth > 12 || nodes.size() > 5000)
        return;
    Node node;
    node.object = iface->object();
    node.role = iface->role();
    node.state = iface->state();
    node.name = iface->text(QAccessible::Name);
    node.value = iface->text(QAccessible::Value);
    node.description = iface->text(QAccessible::Description);
    if (QAccessibleTextInterface *text = iface->textInterface()) {
        node.hasTextInterface = true;
        node.text = text->text(0, text->characterCount());
    }
    nodes << node;
    for (int i = 0; i < iface->childCount(); ++i)
        walkInto(iface->child(i), nodes, depth + 1);
}

// Every node under the window, depth first, the window's own first.
inline QList<Node> walk(QWidget *window)
{
    QList<Node> nodes;
    walkInto(QAccessible::queryAccessibleInterface(window), nodes, 0);
    return nodes;
}

inline const Node *find(const QList<Node> &nodes, const QString &objectName)
{
    for (const Node &node : nodes) {
        if (node.object && node.object->objectName() == objectName)
            return &node;
    }
    return nullptr;
}

inline bool hasCyrillic(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.script() == QChar::Script_Cyrillic)
            return true;
    }
    return false;
}

// A control a person works: shown, enabled, and a button, an edit, a box or a table of them.
inline bool isUsedControl(const Node &node)
{
    if (!node.object || !node.object->isWidgetType() || node.state.invisible || node.state.disabled)
        return false;
    switch (node.role) {
    case QAccessible::PushButton:
    case QAccessible::RadioButton:
    case QAccessible::CheckBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Table:
    case QAccessible::Graphic:
        return true;
    default:
        return static_cast<QWidget *>(node.object)->focusPolicy() != Qt::NoFocus &&
               node.role != QAccessible::ScrollBar && node.role != QAccessible::Client;
    }
}

// Whether a bridge to the accessibility bus is on, so that change events are posted at all. The
// offscreen platform has none; on X the bridge comes up a moment after the program starts.
inline bool bridgeActive()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    return QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
}

// The events posted to the accessibility bus while a recorder lives.
struct Event
{
    QAccessible::Event type;
    QObject *object;
    // The name or the value the event tells, or the text it inserts.
    QString text;
};

class Recorder
{
public:
    Recorder()
    {
        events().clear();
        m_previous = QAccessible::installUpdateHandler(&Recorder::record);
    }
    ~Recorder() { QAccessible::installUpdateHandler(m_previous); }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    static QList<Event> &events()
    {
        static QList<Event> list;
        return list;
    }
    static void clear() { events().clear(); }
    static bool has(QAccessible::Event type, const QObject *object,
                    const std::function<bool(const QString &)> &text = {})
    {
        for (const Event &event : events()) {
            if (event.type == type && event.object == object && (!text || text(event.text)))
                return true;
        }
        return false;
    }

private:
    static void record(QAccessibleEvent *event)
    {
        QString text;
        switch (event->type()) {
        case QAccessible::ValueChanged:
            text = static_cast<QAccessibleValueChangeEvent *>(event)->value().toString();
            break;
        case QAccessible::TextUpdated:
            text = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
            break;
        case QAccessible::TextInserted:
            text = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
            break;
        case QAccessible::NameChanged:
        case QAccessible::DescriptionChanged:
            if (QAccessibleInterface *iface = event->accessibleInterface())
                text = iface->text(event->type() == QAccessible::NameChanged
                                       ? QAccessible::Name
                                       : QAccessible::Description);
            break;
        default:
            break;
        }
        events() << Event{event->type(), event->object(), text};
    }

    QAccessible::UpdateHandler m_previous = nullptr;
};

} // namespace AccessibleTree
