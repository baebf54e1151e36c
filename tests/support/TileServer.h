#pragma once
// A tile server inside the test: HTTP/1.1 on 127.0.0.1 at a free port, answering each
// GET by its path from canned responses, with keep-alive, and recording every request.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

class TileServer final : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "image/png";
        QByteArray cacheControl = "max-age=3600";
    };
    struct Request {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
    };

    TileServer();
    ~TileServer() override;
    quint16 port() const { return server_.serverPort(); }
    // http://127.0.0.1:PORT/{z}/{x}/{y}.png
    QString urlTemplate() const;

    // Answers `path` (such as /3/4/2.png) with `response`; other paths get 404.
    void answer(const QByteArray& path, const Response& response) { responses_[path] = response; }
    const QList<Request>& requests() const { return requests_; }
    int connections() const { return connections_; }

    // A PNG of one colour, as a tile server would send it.
    static QByteArray png(QRgb colour);

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QByteArray, Response> responses_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<Request> requests_;
    int connections_ = 0;
};
