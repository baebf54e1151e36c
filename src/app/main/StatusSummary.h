#pragma once

#include "base/CounterRate.h"
#include "links/LinkCondition.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QStatusBar;
class QTimer;

// One radio link as the status bar names it: "AGWPE", "TNC", ...; `detail` is its tooltip.
struct LinkSummary {
    QString name;
    LinkCondition condition = LinkCondition::Off;
    QString detail;
};

// What the status bar's permanent part shows, read from the window when it refreshes.
struct StatusCounts {
    int stations = 0;
    std::uint64_t linesReceived = 0;  // a counter that only grows
    std::vector<LinkSummary> links;
};

// The permanent right-hand part of the main window's status bar: the number of stations,
// packets per second over the last 10 s, and one word per radio link (on, off, lost); while
// any link is on or lost, the words of the links that are off are hidden, so that the
// messages in the bar's left part have room. It reads the counts once a second.
class StatusSummary final : public QObject {
    Q_OBJECT
public:
    StatusSummary(QStatusBar* bar, const QLocale& locale, std::function<StatusCounts()> read,
                  int refreshMs = 1000);

    // Reads the counts and shows them now.
    void refresh();

    QLabel* const stations;
    QLabel* const packetRate;
    // One label a link, named "link" + the link's name, in the order the links were read.
    const std::vector<QLabel*>& links() const { return linkLabels_; }
    QTimer* const timer;

private:
    QStatusBar* const bar_;
    const QLocale locale_;
    const std::function<StatusCounts()> read_;
    QElapsedTimer clock_;
    CounterRate rate_;
    std::vector<QLabel*> linkLabels_;
};
