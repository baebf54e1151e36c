/*
 * Loads map tiles over the network or from a disk cache, keeps the decoded images in memory and
 * tries failed tiles again after growing waits. show() drops requests for tiles no longer visible
 * and starts the missing ones, finished() stores an image or records a failure, and one timer
 * calls show() again when the earliest visible failure is due. The pending, failed and image
 * tables share the key made by keyOf().
 */
#include "platform/TileFetcher.h"

#include "map/TileUrl.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Decoded tiles kept in memory: about 250 tiles of 256 x 256 pixels.
constexpr qsizetype memoryCacheBytes = 64 * 1024 * 1024;
// Later than any clock reading, so the comparisons in show() and scheduleRetry() pass such a tile
// over.
constexpr qint64 never = std::numeric_limits<qint64>::max();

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
    clock_.start();
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] {
        const std::vector<webMercator::TileKey> visible = visible_;
        show(visible);
    });
}

TileFetcher::~TileFetcher()
{
    abortPending();
}

void TileFetcher::abortPending()
{
    const auto replies = pending_.values();
    pending_.clear();
    for (QNetworkReply* reply : replies) {
        // abort() emits finished; still connected, it would run finished() for a request dropped
        // on purpose. As that slot no longer runs, the reply is deleted here.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// Zoom takes the top 8 bits, x the next 28, y the lowest 28: zoom 3, x 5, y 2 gives (3 << 56) | (5
// << 28) | 2. Keys are distinct while x and y stay within 0 to 2^28 - 1.
quint64 TileFetcher::keyOf(const webMercator::TileKey& key)
{
    return (quint64(quint8(key.zoom)) << 56) | (quint64(quint32(key.x) & 0xFFFFFFF) << 28) |
           (quint64(quint32(key.y)) & 0xFFFFFFF);
}

// Requests nothing itself and stops the timer, so tiles load in the new mode from the next show()
// on.
void TileFetcher::setOnline(bool online)
{
    if (online == online_)
        return;
    online_ = online;
    // Requests in flight were made for the other mode: switched off, nothing more is fetched.
    abortPending();
    // What failed while offline, or before the network came back, may arrive now.
    failed_.clear();
    failing_ = false;
    retry_.stop();
}

// Milliseconds until the tile may be tried again: -1 when no failure is recorded, 0 when due. A
// failure due at 5000 gives 800 at clock 4200.
qint64 TileFetcher::retryIn(const webMercator::TileKey& key) const
{
    const auto found = failed_.constFind(keyOf(key));
    if (found == failed_.constEnd())
        return -1;
    if (found->retryAtMs == never)
        return never;
    return std::max<qint64>(0, found->retryAtMs - clock_.elapsed());
}

// Null when the tile is not in memory. The cache owns the image and a later insert may evict it,
// so the pointer must not be kept.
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
    visible_ = visible;
    const qint64 now = clock_.elapsed();
    for (const webMercator::TileKey& key : visible) {
        const quint64 id = keyOf(key);
        const auto failure = failed_.constFind(id);
        if (failure != failed_.constEnd() && failure->retryAtMs > now)
            continue;
        if (!images_.contains(id) && !pending_.contains(id))
            request(key);
    }
    scheduleRetry();
}

void TileFetcher::scheduleRetry()
{
    qint64 earliest = never;
    for (const webMercator::TileKey& key : visible_) {
        const auto failure = failed_.constFind(keyOf(key));
        if (failure != failed_.constEnd() && !pending_.contains(keyOf(key)))
            earliest = std::min(earliest, failure->retryAtMs);
    }
    if (earliest == never) {
        retry_.stop();
        return;
    }
    // An overdue tile gives 0. Should the timer fire slightly early, show() skips the tile and
    // sets it again.
    retry_.start(int(std::clamp<qint64>(earliest - clock_.elapsed(), 0, options_.maxRetryMs)));
}

void TileFetcher::failed(quint64 id, bool retry)
{
    // Forgets failures of tiles out of view, which begin again at the first wait; visible ones
    // stay, even beyond the limit.
    if (failed_.size() >= failureLimit && !failed_.contains(id)) {
        QSet<quint64> shown;
        for (const webMercator::TileKey& key : visible_)
            shown.insert(keyOf(key));
        failed_.removeIf([&shown](const auto& entry) { return !shown.contains(entry.key()); });
    }
    Failure& failure = failed_[id];
    ++failure.attempts;
    if (!retry) {
        failure.retryAtMs = never;
    } else {
        // With retryMs 1000 and maxRetryMs 5000 the waits are 1000, 2000, 4000, then 8000 cut to
        // 5000. Doubling stops at the limit, so many attempts cannot overflow it.
        qint64 wait = options_.retryMs;
        for (int i = 1; i < failure.attempts && wait < options_.maxRetryMs; ++i)
            wait *= 2;
        failure.retryAtMs = clock_.elapsed() + std::min<qint64>(wait, options_.maxRetryMs);
    }
    scheduleRetry();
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
    // A reply no longer listed for its tile was dropped or replaced and must not touch the tables.
    if (pending_.value(id) != reply)
        return;
    pending_.remove(id);
    if (reply->error() != QNetworkReply::NoError) {
        // Offline, a tile missing from the cache is expected, not a fault, and it will not
        // come before the network is back.
        if (online_)
            fail(reply->errorString());
        failed(id, online_);
        return;
    }
    auto image = std::make_unique<QImage>();
    if (!image->loadFromData(reply->readAll()) || image->isNull()) {
        fail(QStringLiteral("%1 is not an image").arg(reply->url().toString()));
        failed(id, true);
        return;
    }
    const qsizetype cost = qMax<qsizetype>(1, image->sizeInBytes());
    images_.insert(id, image.release(), cost);
    failing_ = false;
    failed_.remove(id);
    // Tiles arrive again: the others that failed start their back-off anew, from its start.
    const qint64 soon = clock_.elapsed() + options_.retryMs;
    // With retryMs 1000 at clock 50000, a tile due at 80000 moves to 51000; its count of 1 makes
    // the wait after another failure 2000. Tiles marked never stay so.
    for (Failure& failure : failed_)
        if (failure.retryAtMs != never && failure.retryAtMs > soon) {
            failure.attempts = 1;
            failure.retryAtMs = soon;
        }
    scheduleRetry();
    emit tileArrived(key);
}

// Reports only the first failure of a spell, which ends when a tile arrives or setOnline() changes
// the mode.
void TileFetcher::fail(const QString& reason)
{
    if (failing_)
        return;
    failing_ = true;
    emit tilesUnavailable(reason);
}
