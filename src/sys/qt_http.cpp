#include "sys/qt_http.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <coroutine>
#include <functional>

#include "async/executor.h"

namespace velbrin::sys {

const char* toString(HttpFailure f) {
    switch (f) {
        case HttpFailure::NoAnswer:
            return "no answer";
        case HttpFailure::TimedOut:
            return "timed out";
        case HttpFailure::Cancelled:
            return "cancelled";
        case HttpFailure::NotHttp:
            return "not HTTP";
        case HttpFailure::TooLarge:
            return "too large";
        case HttpFailure::BadUrl:
            return "bad URL";
        case HttpFailure::FileError:
            return "file error";
    }
    return "?";
}

namespace {

constexpr int kMaxRedirects = 5;

int effectivePort(const QUrl& url) {
    return url.port(url.scheme() == "https" ? 443 : 80);
}

bool carriesCredential(const HttpRequest& request) {
    for (const auto& [name, value] : request.headers)
        if (QByteArray::fromStdString(name).compare("Authorization", Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

bool redirectAllowed(const std::string& from, const std::string& to, bool authorised) {
    const QUrl source(QString::fromStdString(from));
    const QUrl target = source.resolved(QUrl(QString::fromStdString(to)));
    const auto scheme = target.scheme().toLower();
    if (!target.isValid() || target.host().isEmpty() || (scheme != "http" && scheme != "https")) return false;
    if (source.scheme().toLower() == "https" && scheme != "https") return false;
    if (!authorised) return true;
    return scheme == source.scheme().toLower() && target.host().compare(source.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(target) == effectivePort(source);
}

namespace {

bool isRedirect(const QVariant& status) {
    return status.isValid() && status.toInt() / 100 == 3;
}

// Whether the reply is an HTTP answer, whatever its status. Qt turns many
// statuses into errors of its own (407 into a proxy error, 400 and 418 into
// protocol errors, a redirect without a target into a protocol failure), so
// only the errors of the transport mean there was no answer: the connection
// failing (1-99) or a proxy on the way failing (101-199 but 105, which is the
// 407 status). A success whose body broke off in a protocol failure is not
// an answer either, as its body is not whole.
bool isAnswer(const QVariant& status, QNetworkReply::NetworkError e) {
    if (!status.isValid()) return false;
    if (e >= 1 && e <= 99) return false;
    if (e >= 101 && e <= 199 && e != QNetworkReply::ProxyAuthenticationRequiredError) return false;
    const bool success = status.toInt() / 100 == 2;
    if (success && (e == QNetworkReply::ProtocolFailure || e == QNetworkReply::ProtocolUnknownError)) return false;
    return true;
}

// One request in flight. Owned by the awaiter in the requesting task's frame,
// so destroying that frame (cancellation) aborts the request.
class ReplyOperation {
public:
    ReplyOperation(QNetworkAccessManager* manager, HttpRequest request,
                   std::optional<std::filesystem::path> destination, std::int64_t cap)
        : manager_(manager), request_(std::move(request)), destination_(std::move(destination)), cap_(cap) {}

    ~ReplyOperation() {
        if (timerArmed_) async::current().cancelTimer(timer_);
        if (reply_) {
            QObject::disconnect(reply_, nullptr, nullptr, nullptr);
            reply_->abort();
            reply_->deleteLater();
            reply_ = nullptr;
            discardFile();
        }
        if (external_) async::current().endExternal();
    }

    // Returns false when the request cannot even start (the result is set).
    bool start(std::function<void()> onDone) {
        QUrl url(QString::fromStdString(request_.url), QUrl::StrictMode);
        const auto scheme = url.scheme();
        if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
            result_.failure = HttpFailure::BadUrl;
            return false;
        }
        onDone_ = std::move(onDone);
        QNetworkRequest qreq(url);
        // Every redirect is checked by onRedirected before it is followed.
        qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        qreq.setMaximumRedirectsAllowed(kMaxRedirects);
        for (const auto& [k, v] : request_.headers)
            qreq.setRawHeader(QByteArray::fromStdString(k), QByteArray::fromStdString(v));
        if (request_.ignoreCache) {
            qreq.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            qreq.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        }
        const QByteArray method = QByteArray::fromStdString(request_.method);
        if (request_.body) {
            reply_ = manager_->sendCustomRequest(qreq, method, QByteArray::fromStdString(*request_.body));
        } else {
            reply_ = manager_->sendCustomRequest(qreq, method);
        }
        async::current().beginExternal();
        external_ = true;
        QObject::connect(reply_, &QNetworkReply::redirected, reply_, [this](const QUrl& to) { onRedirected(to); });
        QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] { onReadyRead(); });
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { onFinished(); });
        armTimer(request_.stallSeconds.value_or(request_.timeoutSeconds));
        return true;
    }

    HttpResult take() { return std::move(result_); }

private:
    void armTimer(double seconds) {
        if (timerArmed_) async::current().cancelTimer(timer_);
        timer_ = async::current().schedule(async::seconds(seconds), [this] {
            timerArmed_ = false;
            timedOut_ = true;
            if (reply_) reply_->abort();
        });
        timerArmed_ = true;
    }

    bool writesToFile() {
        if (!destination_) return false;
        const auto status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() && status.toInt() / 100 == 2;
    }

    // A redirect we do not follow ends the call with the redirect itself as the
    // answer: the caller sees a 3xx it did not ask for, from the server it asked.
    void onRedirected(const QUrl& to) {
        // Checked against the URL asked for and against the hop before, so a
        // chain can neither leave the origin nor step down to http on the way.
        const auto target = to.toString().toStdString();
        const bool authorised = carriesCredential(request_);
        if (redirectAllowed(request_.url, target, authorised) &&
            redirectAllowed(reply_->url().toString().toStdString(), target, authorised)) {
            emit reply_->redirectAllowed();
            return;
        }
        refusedRedirect_ = true;
        result_.response.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto& [k, v] : reply_->rawHeaderPairs())
            result_.response.headers.emplace_back(k.toStdString(), v.toStdString());
        reply_->abort();
    }

    void onReadyRead() {
        if (refusedRedirect_) return;
        const QByteArray chunk = reply_->readAll();
        if (request_.stallSeconds && !chunk.isEmpty()) armTimer(*request_.stallSeconds);
        received_ += chunk.size();
        if (received_ > cap_ || (!writesToFile() && received_ > kMaxBodyBytes)) {
            tooLarge_ = true;
            reply_->abort();
            return;
        }
        if (writesToFile()) {
            if (!file_) {
                file_ = std::make_unique<QFile>(QString::fromStdString(destination_->string()));
                if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    fileError_ = true;
                    reply_->abort();
                    return;
                }
            }
            if (file_->write(chunk) != chunk.size()) {
                fileError_ = true;
                reply_->abort();
            }
        } else {
            body_.append(chunk);
        }
    }

    void onFinished() {
        if (timerArmed_) {
            async::current().cancelTimer(timer_);
            timerArmed_ = false;
        }
        if (!tooLarge_ && !timedOut_ && !fileError_ && reply_->bytesAvailable() > 0) onReadyRead();
        const auto error = reply_->error();
        const auto status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (refusedRedirect_) {
            // The answer was recorded when the redirect was refused.
        } else if (isRedirect(status) &&
                   (error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::InsecureRedirectError ||
                    error == QNetworkReply::TooManyRedirectsError)) {
            // A redirect Qt refuses itself (to file: and other schemes, or one
            // hop too many) ends the same way as one we refuse.
            result_.response.status = status.toInt();
            for (const auto& [k, v] : reply_->rawHeaderPairs())
                result_.response.headers.emplace_back(k.toStdString(), v.toStdString());
        } else if (tooLarge_) {
            result_.failure = HttpFailure::TooLarge;
        } else if (timedOut_) {
            result_.failure = HttpFailure::TimedOut;
        } else if (fileError_) {
            result_.failure = HttpFailure::FileError;
        } else if (isAnswer(status, error)) {
            result_.response.status = status.toInt();
            result_.response.body = body_.toStdString();
            for (const auto& [k, v] : reply_->rawHeaderPairs())
                result_.response.headers.emplace_back(k.toStdString(), v.toStdString());
        } else if (error == QNetworkReply::OperationCanceledError) {
            result_.failure = HttpFailure::Cancelled;
        } else if (error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError ||
                   error == QNetworkReply::UnknownContentError) {
            result_.failure = HttpFailure::NotHttp;
        } else {
            result_.failure = HttpFailure::NoAnswer;
        }
        if (file_) {
            if (!file_->flush()) result_.failure = HttpFailure::FileError;
            file_->close();
        }
        if (result_.failure) discardFile();
        reply_->deleteLater();
        reply_ = nullptr;
        if (external_) {
            external_ = false;
            async::current().endExternal();
        }
        auto done = std::move(onDone_);
        done();
    }

    void discardFile() {
        if (file_) {
            file_->close();
            file_->remove();
            file_.reset();
        }
    }

    QNetworkAccessManager* manager_;
    HttpRequest request_;
    std::optional<std::filesystem::path> destination_;
    std::int64_t cap_;
    QNetworkReply* reply_ = nullptr;
    QByteArray body_;
    std::unique_ptr<QFile> file_;
    std::int64_t received_ = 0;
    bool tooLarge_ = false, timedOut_ = false, fileError_ = false, refusedRedirect_ = false;
    bool external_ = false;
    async::TimerId timer_ = 0;
    bool timerArmed_ = false;
    std::function<void()> onDone_;
    HttpResult result_;
};

class ReplyAwaiter {
public:
    explicit ReplyAwaiter(std::unique_ptr<ReplyOperation> op) : op_(std::move(op)) {}
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        async::Resumer resumer(h);
        if (resumer.cancelled()) return true;
        return op_->start([resumer] {
            // Resume from a fresh turn of the loop, never from inside Qt's signal.
            async::current().post([resumer] { resumer.resume(); });
        });
    }
    HttpResult await_resume() { return op_->take(); }

private:
    std::unique_ptr<ReplyOperation> op_;
};

}  // namespace

QtHttp::QtHttp() : manager_(std::make_unique<QNetworkAccessManager>()) {
    manager_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

QtHttp::~QtHttp() = default;

// The awaiter is a named local: it must live in the frame, so that destroying
// the frame (cancellation) destroys the operation and aborts the request.
async::Task<HttpResult> QtHttp::send(HttpRequest request) {
    ReplyAwaiter reply(std::make_unique<ReplyOperation>(manager_.get(), std::move(request), std::nullopt, bodyCap_));
    HttpResult result = co_await reply;
    co_return result;
}

async::Task<HttpResult> QtHttp::download(HttpRequest request, std::filesystem::path destination) {
    ReplyAwaiter reply(
        std::make_unique<ReplyOperation>(manager_.get(), std::move(request), std::move(destination), downloadCap_));
    HttpResult result = co_await reply;
    co_return result;
}

}  // namespace velbrin::sys
