#pragma once

#include "map/WebMercator.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <vector>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

// Raster map tiles over HTTP(S), kept the way tile servers ask: a User-Agent that names the
// program, a disk cache that serves fresh tiles without asking again (never a no-cache
// request), only the tiles in view requested and the requests for tiles scrolled away
// aborted, nothing fetched ahead. Switched off it reads the disk cache only and sends nothing.
class TileFetcher final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString urlTemplate;
        QString cacheFolder;
        qint64 cacheBytes = 200LL * 1024 * 1024;
        QByteArray userAgent;
    };

    explicit TileFetcher(const Options& options, QObject* parent = nullptr);
    ~TileFetcher() override;

    void setOnline(bool online);
    bool isOnline() const { return online_; }

    // The tiles now in view: asks for those not held, not asked for and not failed, and
    // aborts what was asked for and is no longer in view.
    void show(const std::vector<webMercator::TileKey>& visible);
    // Null until the tile arrived.
    const QImage* tile(const webMercator::TileKey& key) const;
    int pendingCount() const { return int(pending_.size()); }

signals:
    void tileArrived(const webMercator::TileKey& key);
    // Once after tiles start failing, until one arrives again.
    void tilesUnavailable(const QString& reason);

private:
    static quint64 keyOf(const webMercator::TileKey& key);
    void request(const webMercator::TileKey& key);
    void finished(QNetworkReply* reply, const webMercator::TileKey& key);
    void fail(const QString& reason);

    Options options_;
    QNetworkAccessManager* network_;
    QNetworkDiskCache* diskCache_;
    bool online_ = true;
    bool failing_ = false;
    QCache<quint64, QImage> images_;
    QHash<quint64, QNetworkReply*> pending_;
    QSet<quint64> failed_;
};
