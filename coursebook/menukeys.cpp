#include "menukeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

// A style with the menu bar's keyboard navigation turned on: QMenuBar then follows a lone Alt by
// itself, and walks its menus with the arrows, Enter and Esc. The item the keyboard has reached
// is drawn as under a pressed mouse; some styles (Fusion among them) would draw it like the
// others, and the student would not see where the arrows are.
class KeyboardMenuStyle : public QProxyStyle
{
public:
    explicit KeyboardMenuStyle(const QString &baseStyle) : QProxyStyle(baseStyle) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // The bar holds its window's focus while in keyboard mode, also when the window is not
        // the active one.
        if (element == CE_MenuBarItem && item && (item->state & State_Selected) && widget &&
            widget->window()->focusWidget() == widget) {
            QStyleOptionMenuItem lit(*item);
            lit.state |= State_Sunken;
            QProxyStyle::drawControl(element, &lit, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

MenuKeys::MenuKeys(QMenuBar *bar) : QObject(bar), m_bar(bar)
{
    // A copy of the bar's style serves it (the desktop's default style where the style has no
    // name to be made by).
    auto *style = new KeyboardMenuStyle(bar->style()->name());
    style->setParent(this);
    bar->setStyle(style);
    // F10 is watched for the whole application: a control of the window may take it before
    // the window sees it.
    qApp->installEventFilter(this);
    // An item of the bar itself chosen with Enter leaves the bar as a menu item does; the bar
    // would otherwise stay in keyboard mode, and the next F10 would only end it.
    connect(bar, &QMenuBar::triggered, this, [this](QAction *action) {
        if (action->menu() || !m_bar->actions().contains(action) || !m_bar->hasFocus())
            return;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(m_bar, &escape);
    });
}

bool MenuKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F10 || key->isAutoRepeat() ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Only a key pressed in the bar's own window; the platform window that passes the key on to
    // its widgets does not count, so that one press toggles once.
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_bar->window() || !m_bar->isVisible())
        return false;
    toggleKeyboardMode();
    return true;
}

void MenuKeys::toggleKeyboardMode()
{
    // QMenuBar offers keyboard mode only through the Alt key, so F10 plays a lone Alt to it:
    // the shortcut check of the Alt press reaches the bar through its window, the release
    // switches the mode.
    QKeyEvent altPress(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(m_bar->window(), &altPress);
    QKeyEvent altRelease(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(m_bar, &altRelease);
}
