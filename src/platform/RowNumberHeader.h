#pragma once

#include <QHeaderView>

// The grid's row numbers. Its width follows the number of digits of the last row: QHeaderView
// measures the first and last hundred sections whenever rows are added, which in a grid that
// grows by a few rows many times a second was the largest part of every repaint.
class RowNumberHeader final : public QHeaderView {
    Q_OBJECT
public:
    explicit RowNumberHeader(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    mutable QSize cached_;
    mutable int cachedDigits_ = -1;
};
