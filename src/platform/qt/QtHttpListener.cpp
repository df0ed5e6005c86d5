/*
 * Connects Qt's HTTP server to the door's request and WebSocket events. Each listen builds a new
 * Server bound to one QTcpServer. Server::handleRequest turns a plain request into an HttpRequest,
 * gets the HttpResponse from QtHttpListener::answer and writes it back. Upgrade requests are left
 * for Qt to finish; each upgraded socket then comes through newWebSocketConnection to opened,
 * which copies the handshake into an HttpRequest and wraps the socket in a QtWebSocketPeer for the
 * webSocket event. With no handlers set, requests get a 503 and sockets are closed with GoingAway,
 * and close stops listening and defers the server's deletion.
 */
#include "platform/qt/QtHttpListener.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QNetworkRequest>
#include <QWebSocket>
#include <algorithm>

namespace kolt {

namespace {

// Any method not listed here, for instance one Qt adds later, reaches the door as "UNKNOWN".
std::string methodText(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get: return "GET";
        case QHttpServerRequest::Method::Put: return "PUT";
        case QHttpServerRequest::Method::Delete: return "DELETE";
        case QHttpServerRequest::Method::Post: return "POST";
        case QHttpServerRequest::Method::Head: return "HEAD";
        case QHttpServerRequest::Method::Options: return "OPTIONS";
        case QHttpServerRequest::Method::Patch: return "PATCH";
        case QHttpServerRequest::Method::Connect: return "CONNECT";
        case QHttpServerRequest::Method::Trace: return "TRACE";
        default: return "UNKNOWN";
    }
}

// A dual-stack socket's IPv4 peer as the other doors write it.
std::string hostText(const QHostAddress& address) {
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    if (v4) return QHostAddress(ip).toString().toStdString();
    return address.toString().toStdString();
}

// A WebSocket the server upgraded; Qt keeps its own send queue, whose size
// the door reads.
class QtWebSocketPeer : public WebSocketPeer {
  public:
    explicit QtWebSocketPeer(std::unique_ptr<QWebSocket> socket) : socket_(std::move(socket)) {
        // events_ is read when disconnected fires, not when connecting, so a closed handler given
        // later through setEvents still runs.
        QObject::connect(socket_.get(), &QWebSocket::disconnected, socket_.get(), [this] {
            if (events_.closed) events_.closed();
        });
    }
    ~QtWebSocketPeer() override {
        // Every connection is dropped first so the abort below cannot raise disconnected into a
        // peer that is being destroyed.
        socket_->disconnect();
        socket_->abort();
        // The socket may be inside its own signal now.
        socket_.release()->deleteLater();
    }
    QtWebSocketPeer(const QtWebSocketPeer&) = delete;
    QtWebSocketPeer& operator=(const QtWebSocketPeer&) = delete;

    void setEvents(Events events) override { events_ = std::move(events); }
    void sendText(std::string_view text) override {
        socket_->sendTextMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    std::size_t pendingBytes() const override {
        // Clamped at zero so a negative count from Qt never wraps into a huge size_t.
        return static_cast<std::size_t>(std::max<qint64>(0, socket_->bytesToWrite()));
    }
    void close(int code, const std::string& reason) override {
        // The number is cast straight to Qt's close code, so callers pass a WebSocket close code
        // such as 1000.
        socket_->close(static_cast<QWebSocketProtocol::CloseCode>(code),
                       QString::fromStdString(reason));
    }

  private:
    std::unique_ptr<QWebSocket> socket_;
    Events events_;
};

}  // namespace

void QtHttpListener::opened(std::unique_ptr<QWebSocket> socket) {
    HttpRequest r;
    r.method = "GET";
    // The handshake is described as a GET, the method an upgrade uses; only the URL's path is
    // kept, not its query.
    r.path = socket->requestUrl().path().toStdString();
    const QNetworkRequest request = socket->request();
    for (const QByteArray& key : request.rawHeaderList())
        r.headers.emplace_back(key.toStdString(), request.rawHeader(key).toStdString());
    // Qt keeps the Origin apart from the other headers.
    if (r.header("Origin").empty() && !socket->origin().isEmpty())
        r.headers.emplace_back("Origin", socket->origin().toStdString());
    r.remoteHost = hostText(socket->peerAddress());
    // Without a webSocket handler the upgraded socket is closed with GoingAway (1001), and no peer
    // is made for it.
    if (!events_.webSocket) {
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("the door is closing"));
        return;
    }
    // The peer takes ownership of the socket; the handler gets the handshake and the peer
    // together.
    events_.webSocket(r, std::make_unique<QtWebSocketPeer>(std::move(socket)));
}

class QtHttpListener::Server : public QAbstractHttpServer {
  public:
    explicit Server(QtHttpListener& owner) : owner_(owner) {
        QObject::connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
            // One signal may stand for several queued upgrades, so all of them are drained; a null
            // socket is skipped.
            while (hasPendingWebSocketConnections()) {
                std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
                if (socket) owner_.opened(std::move(socket));
            }
        });
    }

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        // Taken but not answered here: Qt upgrades it and hands the socket
        // over, and the door judges it with its headers then.
        if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return true;
        // Every other request is copied in full, body included, and answered within this call.
        HttpRequest r;
        r.method = methodText(request.method());
        r.path = request.url().path().toStdString();
        for (const auto& [key, value] : request.headers())
            r.headers.emplace_back(key.toStdString(), value.toStdString());
        r.body = request.body().toStdString();
        r.remoteHost = hostText(request.remoteAddress());
        // With no request handler set, answer gives a 503 with a JSON error body.
        const HttpResponse answer = owner_.answer(r);
        QHttpServerResponder responder = makeResponder(request, socket);
        // The status is cast directly to Qt's enum, so answer.status must be an HTTP status
        // number.
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
        responder.writeHeader("Content-Type", QByteArray::fromStdString(answer.contentType));
        responder.writeHeader("Content-Length", QByteArray::number(qsizetype(answer.body.size())));
        responder.writeHeader("Cache-Control", "no-store");
        // The door's own headers are written after the three fixed ones.
        for (const auto& [key, value] : answer.headers)
            responder.writeHeader(QByteArray::fromStdString(key), QByteArray::fromStdString(value));
        responder.writeBody(QByteArray::fromStdString(answer.body));
        // Returning true tells Qt the request was handled, so missingHandler is not reached for
        // it.
        return true;
    }
    // Empty, because handleRequest returns true for every request.
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

  private:
    QtHttpListener& owner_;
};

QtHttpListener::QtHttpListener() = default;

QtHttpListener::~QtHttpListener() {
    // Closing here defers the Server's deletion rather than deleting it under a running request.
    close();
}

HttpResponse QtHttpListener::answer(const HttpRequest& request) const {
    if (events_.request) return events_.request(request);
    HttpResponse r;
    r.status = 503;
    r.body = "{\"error\": \"the door is closing\"}";
    return r;
}

std::optional<SocketError> QtHttpListener::listen(std::uint16_t port, const std::string& address) {
    // Any earlier server is closed first, so a failed listen leaves the listener closed rather
    // than on its old port.
    close();
    // An empty address means any address; text that does not parse gives code -1 and starts
    // nothing.
    const QHostAddress at = address.empty() ? QHostAddress(QHostAddress::Any)
                                            : QHostAddress(QString::fromStdString(address));
    if (!address.empty() && at.isNull()) return SocketError{-1, "\"" + address + "\" is no address"};
    auto* server = new Server(*this);
    // Parented to the Server, so deleting the Server also deletes it.
    auto* tcp = new QTcpServer(server);
    if (!tcp->listen(at, port)) {
        // The code is Qt's serverError value; the Server is deleted and server_ stays null.
        SocketError error{static_cast<int>(tcp->serverError()), tcp->errorString().toStdString()};
        delete server;
        return error;
    }
    server->bind(tcp);
    server_ = server;
    // serverPort gives the bound port, which differs from the argument when port 0 let the system
    // choose.
    port_ = tcp->serverPort();
    return std::nullopt;
}

void QtHttpListener::close() {
    if (!server_) return;
    // Each listening socket is closed now so no new connection arrives before the deferred
    // deletion.
    for (QTcpServer* tcp : server_->servers()) tcp->close();
    // A request being answered may be on its stack.
    server_->deleteLater();
    // listening() turns false and localPort() 0 at once, before the Server is gone.
    server_ = nullptr;
    port_ = 0;
}

}  // namespace kolt
