/*
 * Answers HTTP requests on a loopback port from the prepared `responses_`, looked up by exact
 * path, and records each request in `requests_`. It works by signals, so the event loop of its
 * thread must run for anything to be served. Bytes collect per socket in `buffers_` until a header
 * block is complete; connections stay open for further requests.
 */
#include "support/TileServer.h"

#include <QBuffer>
#include <QTcpSocket>

TileServer::TileServer()
{
    // Port 0 lets the system pick a free one, which urlTemplate then puts into the address.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Dropped together with the socket, so that a later socket at the same address
                // does not inherit old bytes.
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

TileServer::~TileServer()
{
    // The connections go with the server, after the members their handlers use.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>())
        socket->disconnect(this);
}

QString TileServer::urlTemplate() const
{
    return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port());
}

QByteArray TileServer::png(QRgb colour)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void TileServer::serve(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (;;) {
        // A request may arrive in pieces or several in one read: an incomplete one waits for the
        // next readyRead, and complete ones are answered in order.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        Request request;
        // "GET /3/4/2.png HTTP/1.1" gives "/3/4/2.png"; value() yields an empty path for a
        // malformed line instead of failing.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        requests_ << request;
        const auto found = responses_.constFind(request.path);
        Response response;
        if (found != responses_.constEnd()) {
            response = *found;
        } else {
            response.status = 404;
            response.body = "not found";
            response.contentType = "text/plain";
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) +
                           (response.status == 200 ? " OK" : " Not Found") + "\r\n";
        reply += "Content-Type: " + response.contentType + "\r\n";
        // On a connection kept open, the client finds the end of the body by this length.
        reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        if (!response.cacheControl.isEmpty())
            reply += "Cache-Control: " + response.cacheControl + "\r\n";
        reply += "Connection: keep-alive\r\n\r\n" + response.body;
        socket->write(reply);
    }
}
