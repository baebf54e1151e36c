#include "platform/RowNumberHeader.h"

#include <QEvent>

namespace {

int digitsOf(int number)
{
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

}  // namespace

RowNumberHeader::RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    // As the table view's own row header: a click selects the row.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize RowNumberHeader::sizeHint() const
{
    const int rows = count();
    if (rows == 0)
        return QHeaderView::sizeHint();
    const int digits = digitsOf(rows);
    if (digits != cachedDigits_ || !cached_.isValid()) {
        // The numbers with the most digits are the widest; the first row sets the height
        // as well as any.
        cached_ = sectionSizeFromContents(rows - 1).expandedTo(sectionSizeFromContents(0));
        cachedDigits_ = digits;
    }
    return cached_;
}

bool RowNumberHeader::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        cachedDigits_ = -1;
    return QHeaderView::event(event);
}
