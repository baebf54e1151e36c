/*
 * Shows station count, packet rate and link states as labels at the right of the status bar. A
 * timer calls refresh(), which takes one snapshot through the read_ callback and fills the labels
 * from it. Labels for links are made when a link first appears and reused by position afterwards.
 */
#include "app/main/StatusSummary.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace {

QLabel* addLabel(QStatusBar* bar, const QString& name)
{
    auto* label = new QLabel(bar);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    bar->addPermanentWidget(label);
    return label;
}

}  // namespace

// The two fixed labels are added first and so stand left of the link labels. They use the `bar`
// parameter, because bar_ is initialized after them.
StatusSummary::StatusSummary(QStatusBar* bar, const QLocale& locale,
                             std::function<StatusCounts()> read, int refreshMs)
    : QObject(bar),
      stations(addLabel(bar, QStringLiteral("stationCount"))),
      packetRate(addLabel(bar, QStringLiteral("packetRate"))),
      timer(new QTimer(this)),
      bar_(bar),
      locale_(locale),
      read_(std::move(read))
{
    setObjectName(QStringLiteral("statusSummary"));
    timer->setObjectName(QStringLiteral("statusTimer"));
    timer->setInterval(refreshMs);
    connect(timer, &QTimer::timeout, this, &StatusSummary::refresh);
    clock_.start();
    timer->start();
    // The callback is called here already, so everything it reads must exist before this object is
    // made.
    refresh();
}

void StatusSummary::refresh()
{
    const StatusCounts counts = read_();
    // Milliseconds become seconds: 1500 is sampled as 1.5.
    rate_.sample(double(clock_.elapsed()) / 1000.0, counts.linesReceived);

    stations->setText(counts.stations == 1
                          ? tr("1 station")
                          : tr("%1 stations").arg(locale_.toString(counts.stations)));
    packetRate->setText(tr("%1 packets/s").arg(locale_.toString(rate_.perSecond(), 'f', 1)));
    packetRate->setToolTip(tr("Lines received in the last 10 seconds, per second"));

    // While a link is on, the words of the links that are off give their room to that link's
    // messages (its connection, login and reconnect texts); the menu's check marks still
    // show every link.
    const bool anyOn =
        std::any_of(counts.links.begin(), counts.links.end(),
                    [](const LinkSummary& l) { return l.condition != LinkCondition::Off; });
    for (std::size_t i = 0; i < counts.links.size(); ++i) {
        const LinkSummary& link = counts.links[i];
        // A position seen for the first time gets its label now; later refreshes only change its
        // text.
        if (i == linkLabels_.size())
            linkLabels_.push_back(addLabel(bar_, QStringLiteral("link") + link.name));
        const std::string_view word = linkConditionWord(link.condition);
        linkLabels_[i]->setText(link.name + QLatin1Char(' ') +
                                QString::fromLatin1(word.data(), qsizetype(word.size())));
        linkLabels_[i]->setToolTip(link.detail);
        linkLabels_[i]->setVisible(!anyOn || link.condition != LinkCondition::Off);
    }
    // If fewer links are read than before, the surplus labels are hidden but kept for reuse.
    for (std::size_t i = counts.links.size(); i < linkLabels_.size(); ++i)
        linkLabels_[i]->hide();
}
