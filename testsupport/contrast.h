#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Whether a person with low vision can read a window's texts: the contrast ratio of each text
// colour against the colour behind it, as the web's accessibility guidelines define it.
namespace Contrast {

inline double luminance(const QColor &color)
{
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

inline double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour behind a widget's own text: its own background where it fills one, else the
// nearest ancestor's that does, else the window's.
inline QColor behind(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(QPalette::Window);
    }
    return widget->palette().color(QPalette::Window);
}

// Every visible, enabled text of the window below 4.5:1, as "object: what, ratio".
inline QStringList below(QWidget *window, double least = 4.5)
{
    QStringList found;
    auto check = [&](const QWidget *w, const char *what, const QColor &text, const QColor &back) {
        const double r = ratio(text, back);
        if (r < least)
            found << QStringLiteral("%1: %2 %3 on %4, %5")
                         .arg(w->objectName(), QLatin1String(what), text.name(), back.name())
                         .arg(r, 0, 'f', 2);
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (const QWidget *w : std::as_const(widgets)) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        const QPalette &p = w->palette();
        if (qobject_cast<const QLabel *>(w))
            check(w, "text", p.color(QPalette::WindowText), behind(w));
        if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w))
            check(w, "caption", p.color(QPalette::ButtonText), p.color(QPalette::Button));
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
            qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w))
            check(w, "text", p.color(QPalette::Text), p.color(QPalette::Base));
        if (qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QLineEdit *>(w) ||
            qobject_cast<const QPlainTextEdit *>(w))
            check(w, "selected text", p.color(QPalette::HighlightedText),
                  p.color(QPalette::Highlight));
    }
    return found;
}

} // namespace Contrast
