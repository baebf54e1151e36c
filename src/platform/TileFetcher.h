#pragma once

#include "map/WebMercator.h"

#include <QByteArray>
#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

// Raster map tiles over HTTP(S), kept the way tile servers ask: a User-Agent that names the
// program, a disk cache that serves fresh tiles without asking again (never a no-cache
// request), only the tiles in view requested and the requests for tiles scrolled away
// aborted, nothing fetched ahead. Switched off it reads the disk cache only and sends nothing.
// A tile that failed is asked for again after a back-off that starts at a minute and doubles
// with each failure of that tile, back to the start once tiles arrive again. Failures are kept
// for at most failureLimit tiles: past it, those of tiles out of view are forgotten (shown
// again, such a tile is asked for once more).
class TileFetcher final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype failureLimit = 1024;

    struct Options {
        QString urlTemplate;
        QString cacheFolder;
        qint64 cacheBytes = 200LL * 1024 * 1024;
        QByteArray userAgent;
        int retryMs = 60 * 1000;          // the first back-off after a failure
        int maxRetryMs = 30 * 60 * 1000;  // the back-off grows no further
    };

    explicit TileFetcher(const Options& options, QObject* parent = nullptr);
    ~TileFetcher() override;

    void setOnline(bool online);
    bool isOnline() const { return online_; }

    // The tiles now in view: asks for those not held, not asked for and not waiting out a
    // back-off, and aborts what was asked for and is no longer in view. When a back-off
    // ends, the tiles last shown are asked for again by themselves.
    void show(const std::vector<webMercator::TileKey>& visible);
    // Null until the tile arrived.
    const QImage* tile(const webMercator::TileKey& key) const;
    int pendingCount() const { return int(pending_.size()); }
    // Milliseconds until the failed tile is asked for again; -1 when it did not fail.
    qint64 retryIn(const webMercator::TileKey& key) const;
    qsizetype failureCount() const { return failed_.size(); }

signals:
    void tileArrived(const webMercator::TileKey& key);
    // Once after tiles start failing, until one arrives again.
    void tilesUnavailable(const QString& reason);

private:
    static quint64 keyOf(const webMercator::TileKey& key);
    void request(const webMercator::TileKey& key);
    void finished(QNetworkReply* reply, const webMercator::TileKey& key);
    void fail(const QString& reason);
    void failed(quint64 id, bool retry);
    void abortPending();
    void scheduleRetry();

    Options options_;
    QNetworkAccessManager* network_;
    QNetworkDiskCache* diskCache_;
    bool online_ = true;
    bool failing_ = false;
    QCache<quint64, QImage> images_;
    QHash<quint64, QNetworkReply*> pending_;
    struct Failure {
        int attempts = 0;
        qint64 retryAtMs = 0;  // on clock_; never for a tile missing while offline
    };
    QHash<quint64, Failure> failed_;
    QElapsedTimer clock_;
    QTimer retry_;
    std::vector<webMercator::TileKey> visible_;
};
