#include "platform/TileFetcher.h"

#include "map/TileUrl.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

// Decoded tiles kept in memory: about 250 tiles of 256 x 256 pixels.
constexpr qsizetype memoryCacheBytes = 64 * 1024 * 1024;

}  // namespace

TileFetcher::TileFetcher(const Options& options, QObject* parent)
    : QObject(parent),
      options_(options),
      network_(new QNetworkAccessManager(this)),
      diskCache_(new QNetworkDiskCache(this)),
      images_(memoryCacheBytes)
{
    diskCache_->setCacheDirectory(options_.cacheFolder);
    diskCache_->setMaximumCacheSize(options_.cacheBytes);
    network_->setCache(diskCache_);
}

TileFetcher::~TileFetcher()
{
    const auto replies = pending_.values();
    pending_.clear();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

quint64 TileFetcher::keyOf(const webMercator::TileKey& key)
{
    return (quint64(quint8(key.zoom)) << 56) | (quint64(quint32(key.x) & 0xFFFFFFF) << 28) |
           (quint64(quint32(key.y)) & 0xFFFFFFF);
}

void TileFetcher::setOnline(bool online)
{
    if (online == online_)
        return;
    online_ = online;
    // What failed while offline, or before the network came back, may arrive now.
    failed_.clear();
    failing_ = false;
}

const QImage* TileFetcher::tile(const webMercator::TileKey& key) const
{
    return images_.object(keyOf(key));
}

void TileFetcher::show(const std::vector<webMercator::TileKey>& visible)
{
    QSet<quint64> wanted;
    for (const webMercator::TileKey& key : visible)
        wanted.insert(keyOf(key));
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        QNetworkReply* reply = it.value();
        it = pending_.erase(it);
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    for (const webMercator::TileKey& key : visible) {
        const quint64 id = keyOf(key);
        if (!images_.contains(id) && !pending_.contains(id) && !failed_.contains(id))
            request(key);
    }
}

void TileFetcher::request(const webMercator::TileKey& key)
{
    const std::string url = tileUrl(options_.urlTemplate.toStdString(), key);
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setHeader(QNetworkRequest::UserAgentHeader, options_.userAgent);
    // PreferNetwork serves fresh entries from the disk cache and revalidates stale ones;
    // offline, the cache alone answers.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         online_ ? QNetworkRequest::PreferNetwork : QNetworkRequest::AlwaysCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    QNetworkReply* reply = network_->get(request);
    pending_.insert(keyOf(key), reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
}

void TileFetcher::finished(QNetworkReply* reply, const webMercator::TileKey& key)
{
    reply->deleteLater();
    const quint64 id = keyOf(key);
    if (pending_.value(id) != reply)
        return;
    pending_.remove(id);
    if (reply->error() != QNetworkReply::NoError) {
        failed_.insert(id);
        // Offline, a tile missing from the cache is expected, not a fault.
        if (online_)
            fail(reply->errorString());
        return;
    }
    auto image = std::make_unique<QImage>();
    if (!image->loadFromData(reply->readAll()) || image->isNull()) {
        failed_.insert(id);
        fail(QStringLiteral("%1 is not an image").arg(reply->url().toString()));
        return;
    }
    const qsizetype cost = qMax<qsizetype>(1, image->sizeInBytes());
    images_.insert(id, image.release(), cost);
    failing_ = false;
    emit tileArrived(key);
}

void TileFetcher::fail(const QString& reason)
{
    if (failing_)
        return;
    failing_ = true;
    emit tilesUnavailable(reason);
}
