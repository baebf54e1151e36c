#include "app/stations/StationKeeper.h"

#include "base/Clock.h"
#include "pipeline/PacketPipeline.h"
#include "stations/AtomicWrite.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

StationKeeper::StationKeeper(PacketPipeline& pipeline, const Clock& clock, QString filePath,
                             QObject* parent)
    : QObject(parent),
      pipeline_(pipeline),
      clock_(clock),
      filePath_(std::move(filePath))
{
    saver_.setInterval(saveIntervalMs);
    expiry_.setInterval(expiryIntervalMs);
    connect(&saver_, &QTimer::timeout, this, [this] { saveInBackground(); });
    connect(&expiry_, &QTimer::timeout, this, &StationKeeper::expireNow);
    connect(&writingWatcher_, &QFutureWatcherBase::finished, this, [this] {
        const WriteResult result = writing_.result();
        emit savedInBackground(reportWrite(result.written, result.error));
    });
}

StationKeeper::~StationKeeper()
{
    // The worker reads nothing of ours, but the file must be complete before the program ends.
    writing_.waitForFinished();
}

void StationKeeper::applySettings(const StationsSettings& settings)
{
    settings_ = settings;
    if (settings_.keep && !filePath_.isEmpty())
        saver_.start();
    else
        saver_.stop();
    if (settings_.expireHours > 0)
        expiry_.start();
    else
        expiry_.stop();
}

void StationKeeper::startRestore()
{
    pending_.clear();
    next_ = 0;
    restored_ = 0;
    restoring_ = true;
    // Read on the event loop too, so the window shows before the file is read.
    QTimer::singleShot(0, this, &StationKeeper::readFile);
}

void StationKeeper::readFile()
{
    if (!settings_.keep || filePath_.isEmpty()) {
        finishRestore();
        return;
    }
    const std::string path = QDir::toNativeSeparators(filePath_).toStdString();
    std::string error;
    const std::optional<std::string> text = readWholeFile(path, error);
    if (!text) {
        if (!error.empty())
            emit statusMessage(QStringLiteral("Stations: %1 %2 (%3)")
                                   .arg(QString::fromStdString(error), filePath_,
                                        QStringLiteral("the table starts empty")));
        finishRestore();
        return;
    }
    StationsFileContent content = parseStationsFile(*text);
    if (!content.ok) {
        const std::string aside = setFileAside(path, ".damaged");
        emit statusMessage(
            QStringLiteral("Stations: %1 is damaged (%2) and was set aside as %3; the table "
                           "starts empty")
                .arg(filePath_, QString::fromStdString(content.problem),
                     aside.empty() ? QStringLiteral("nothing (it could not be renamed)")
                                   : QString::fromStdString(aside)));
        finishRestore();
        return;
    }
    pending_ =
        stationsToRestore(std::move(content.stations), clock_.nowUtc(), settings_.expireHours);
    QTimer::singleShot(0, this, &StationKeeper::restoreSome);
}

void StationKeeper::restoreSome()
{
    if (holdRestore && holdRestore()) {
        QTimer::singleShot(10, this, &StationKeeper::restoreSome);
        return;
    }
    const std::size_t end = std::min(pending_.size(), next_ + restoreBatch);
    for (; next_ < end; ++next_)
        if (pipeline_.restoreStation(pending_[next_]))
            ++restored_;
    if (next_ < pending_.size()) {
        QTimer::singleShot(0, this, &StationKeeper::restoreSome);
        return;
    }
    pending_.clear();
    pending_.shrink_to_fit();
    next_ = 0;
    finishRestore();
}

std::vector<KeptStation> StationKeeper::stationsToKeep() const
{
    // Stations still waiting for their restore are kept as they were in the file.
    std::vector<KeptStation> stations = keptStations(pipeline_.table());
    for (std::size_t i = next_; i < pending_.size(); ++i)
        stations.push_back(pending_[i]);
    return stations;
}

bool StationKeeper::save()
{
    if (!settings_.keep || filePath_.isEmpty())
        return true;
    // One writer at a time: the background write finishes, then this one goes over it.
    writing_.waitForFinished();
    std::string error;
    const bool written = writeFileAtomically(QDir::toNativeSeparators(filePath_).toStdString(),
                                             stationsFileText(stationsToKeep()), error);
    return reportWrite(written, error);
}

bool StationKeeper::saveInBackground()
{
    if (!settings_.keep || filePath_.isEmpty() || writing_.isRunning())
        return false;
    writing_ = QtConcurrent::run(
        [path = QDir::toNativeSeparators(filePath_).toStdString(), stations = stationsToKeep()]() {
            WriteResult result;
            result.written = writeFileAtomically(path, stationsFileText(stations), result.error);
            return result;
        });
    writingWatcher_.setFuture(writing_);
    return true;
}

bool StationKeeper::reportWrite(bool written, const std::string& error)
{
    if (written) {
        saveFailing_ = false;
        return true;
    }
    if (!saveFailing_)
        emit statusMessage(QStringLiteral("Stations: %1 could not be written: %2")
                               .arg(filePath_, QString::fromStdString(error)));
    saveFailing_ = true;
    return false;
}

void StationKeeper::expireNow()
{
    if (restoring())
        return;
    pipeline_.removeStations(
        expiredStations(pipeline_.table(), clock_.nowUtc(), settings_.expireHours));
}

void StationKeeper::finishRestore()
{
    restoring_ = false;
    emit restoreFinished();
}
