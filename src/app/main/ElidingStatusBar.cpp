#include "app/main/ElidingStatusBar.h"

#include <QPainter>
#include <QSizeGrip>
#include <QStyleOption>

#include <algorithm>

namespace {

// QStatusBar's own margins around its message.
constexpr int leftMargin = 6;
constexpr int rightMargin = 12;
constexpr int gapBeforeWidgets = 12;

}  // namespace

ElidingStatusBar::ElidingStatusBar(QWidget* parent) : QStatusBar(parent)
{
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        setToolTip(message);
        update();
    });
}

QRect ElidingStatusBar::messageRect() const
{
    int right = width() - rightMargin;
    // The permanent widgets sit at the right; the leftmost visible one bounds the message.
    for (const QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(this) && !child->isWindow() &&
            !qobject_cast<const QSizeGrip*>(child))
            right = std::min(right, child->geometry().left() - gapBeforeWidgets);
    }
    return QRect(leftMargin, 0, std::max(0, right - leftMargin), height());
}

QString ElidingStatusBar::shownMessage() const
{
    return fontMetrics().elidedText(currentMessage(), Qt::ElideRight, messageRect().width());
}

void ElidingStatusBar::paintEvent(QPaintEvent* event)
{
    const QString message = currentMessage();
    if (message.isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // The base class draws the panel, the frames and the message cut anywhere; the message's
    // room is then painted over with the panel and the message drawn again, elided.
    QStatusBar::paintEvent(event);
    QPainter painter(this);
    const QRect room = messageRect();
    // Up to the first widget: the base class's text may reach there.
    const QRect cleared = room.adjusted(0, 0, gapBeforeWidgets, 0);
    painter.setClipRect(cleared);
    painter.fillRect(cleared, palette().brush(backgroundRole()));
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    painter.setPen(palette().windowText().color());
    painter.drawText(room, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownMessage());
}
