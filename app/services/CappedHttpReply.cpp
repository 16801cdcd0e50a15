/*
 * Carries HTTP requests with libcurl on worker threads and hands the answers to Qt replies. The
 * constructor copies the request into a shared HttpTransfer and starts or queues it; runTransfer
 * blocks in libcurl, whose callbacks check the limits and fill the transfer under its mutex. wake
 * posts a pull, which moves headers and body into the reply, emits the signals and, once done is
 * set, maps the outcome to a Qt error. The reader's pace flows back to the thread through held and
 * changed. finish must be called without the mutex, because ended locks it.
 */
#include "services/CappedHttpReply.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "log/AppLog.h"
#include "platform/DeveloperCa.h"
#include "services/NetworkAccess.h"
#include "services/ReplyBodyReader.h"

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// What a transfer's thread and its reply share; the mutex guards all but
// the fixed request and the abort flag.
struct TransferGroup;

// Owned jointly by the reply, the waiting queue and the thread running it, so a thread may finish
// its work after the reply has been deleted.
struct HttpTransfer {
    enum Refusal { None, HeadersTooLarge, BodyTooLarge, UnaskedEncoding };

    // Fixed before the thread starts.
    QByteArray url;
    QByteArray verb;
    QByteArray body;
    bool hasBody = false;
    QList<QByteArray> headerLines;
    QByteArray proxy;  // empty: none (the environment's variables are not used)
    QByteArray proxyUser;
    QByteArray proxyPassword;
    QByteArray extraAuthorities;  // PEM
    // The content codings the request accepts, lower case ("identity"
    // always).
    QList<QByteArray> acceptedEncodings;
    HttpLimits limits;
    // Counted on the body as sent, before any inflating by the caller. Exactly this many bytes
    // pass; one more is refused.
    qint64 maxBodyBytes = 0;
    std::shared_ptr<TransferGroup> group;  // none: only the threads' bound

    // Atomic because onProgress and the queue read it without the mutex. Setting it does not wake
    // a thread waiting in onBody: whoever sets it must also notify changed, after having taken the
    // mutex.
    std::atomic<bool> aborted{false};

    std::mutex mutex;
    std::condition_variable changed;
    QObject* receiver = nullptr;  // the reply, until it goes
    // True while a queued pull has not yet run, so that many small chunks cost one call in the
    // reply's thread and not one each.
    bool wakePosted = false;
    qint64 readBufferSize = 0;
    qint64 held = 0;  // body bytes the reply holds, not yet read

    // Filled by the thread.
    int headerLineCount = 0;
    qint64 headerByteCount = 0;
    int status = 0;
    QByteArray reason;
    HeaderList headers;
    bool headersReady = false;
    // Body bytes on their way from the thread to the reply; pull swaps them out whole.
    QByteArray pending;
    qint64 bodyBytes = 0;
    Refusal refusal = None;
    QByteArray refusedEncoding;
    bool timedOut = false;
    // Set last, under the same lock as the result fields, so a pull that sees it also sees the
    // final values.
    bool done = false;
    CURLcode code = CURLE_OK;
    // The system's error number behind a failed socket call; 0 when the
    // failure was libcurl's own reading of the answer (its framing).
    long osError = 0;
    bool chunked = false;  // the final answer's body is chunked
    QString errorText;

    // Under the mutex.
    void wake();
};

// The transfers of one caller that may run at once (a web page's); the
// rest wait their turn. Counted under TransferThreads' mutex.
struct TransferGroup {
    // atOnce must be at least 1: with 0, hasRoom would be false for good and the group's transfers
    // would stay in the queue.
    explicit TransferGroup(int atOnce) : atOnce(atOnce) {}
    const int atOnce;
    int running = 0;
};

namespace {

AppLogger* log()
{
    return AppLog::instance()->network();
}

using Clock = std::chrono::steady_clock;

// The threads that carry transfers: at most kMaxThreads at once, each
// taking the next waiting transfer when its own ends, so that a page that
// asks for a thousand pictures costs a bounded number of threads (and
// stacks). At exit they are stopped and waited for (briefly) before
// libcurl and OpenSSL go.
class TransferThreads
{
public:
    static constexpr int kMaxThreads = 64;

    // Takes m_mutex first and a transfer's mutex second; code that holds a transfer's mutex must
    // not call in here. The notify frees threads held back in onBody, and the wait releases
    // m_mutex, which work needs to count itself out.
    ~TransferThreads()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waiting.clear();
        for (const auto& weak : m_live) {
            if (auto transfer = weak.lock()) {
                transfer->aborted = true;
                std::lock_guard<std::mutex> inner(transfer->mutex);
                transfer->changed.notify_all();
            }
        }
        m_idle.wait_for(lock, std::chrono::seconds(3), [this] { return m_running == 0; });
    }

    // Runs the transfer now, or queues it while the threads or its group
    // are all busy. False, with why, when no thread could be had (the
    // process's limits reached): that transfer fails, nothing else.
    bool start(const std::shared_ptr<HttpTransfer>& transfer, void (*run)(std::shared_ptr<HttpTransfer>),
               QString* why)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Entries of transfers that are gone are swept on each start, so the list does not grow
        // with the number of requests made.
        m_live.erase(std::remove_if(m_live.begin(), m_live.end(),
                                    [](const std::weak_ptr<HttpTransfer>& weak) { return weak.expired(); }),
                     m_live.end());
        // The queue keeps the transfer but not its run function: a thread runs what it takes over
        // with the function it was started with itself, so callers must all pass the same one.
        if (m_running >= kMaxThreads || !hasRoom(*transfer)) {
            m_waiting.push_back(transfer);
            m_live.push_back(transfer);
            return true;
        }
        try {
            // The new thread may end its transfer at once, but it needs m_mutex to count itself
            // out, so the counts below are raised before they can be lowered. They follow the
            // creation of the thread so that a failure leaves them untouched.
            std::thread([this, transfer, run] { work(transfer, run); }).detach();
        } catch (const std::system_error& e) {
            *why = QString::fromLocal8Bit(e.what());
            return false;
        } catch (const std::bad_alloc&) {
            *why = QStringLiteral("out of memory");
            return false;
        }
        m_live.push_back(transfer);
        ++m_running;
        if (transfer->group)
            ++transfer->group->running;
        return true;
    }

private:
    static bool hasRoom(const HttpTransfer& transfer)
    {
        return !transfer.group || transfer.group->running < transfer.group->atOnce;
    }

    // One thread: its transfer, then each waiting one it may take.
    void work(std::shared_ptr<HttpTransfer> transfer, void (*run)(std::shared_ptr<HttpTransfer>))
    {
        // A thread leaves only when no waiting transfer may run. What stays queued then belongs to
        // a full group, and so to one with a running transfer whose thread will look at the queue
        // again.
        while (transfer) {
            if (!transfer->aborted)
                run(transfer);
            // Giving back the group's place, picking the next transfer and counting it happen
            // under one lock, so that start cannot hand the same place out a second time. The
            // place goes back first, or a group with atOnce 1 could never continue with its own
            // next transfer.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (transfer->group)
                --transfer->group->running;
            transfer = takeWaiting();
            if (transfer) {
                if (transfer->group)
                    ++transfer->group->running;
            } else {
                --m_running;
                m_idle.notify_all();
            }
        }
    }

    // Under the mutex: the first waiting transfer whose group has room;
    // those given up meanwhile are dropped.
    std::shared_ptr<HttpTransfer> takeWaiting()
    {
        // Oldest first, but a full group does not block those behind it. With group A at its limit
        // of 2 and the queue A3, A4, B1, a thread that ended a transfer of another group takes B1;
        // A3 and A4 keep their places.
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            if ((*it)->aborted) {
                it = m_waiting.erase(it);
                continue;
            }
            if (hasRoom(**it)) {
                std::shared_ptr<HttpTransfer> next = *it;
                m_waiting.erase(it);
                return next;
            }
            ++it;
        }
        return nullptr;
    }

    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_running = 0;
    std::deque<std::shared_ptr<HttpTransfer>> m_waiting;
    std::vector<std::weak_ptr<HttpTransfer>> m_live;
};

TransferThreads& transferThreads()
{
    // libcurl is set up first, so that these threads are stopped before
    // its (and OpenSSL's) own clean-up at exit.
    static const CURLcode setUp = [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        // Each transfer then fails with its own reason.
        if (code != CURLE_OK)
            log()->error("CappedHttpReply libcurl could not be set up: %1", QString::fromUtf8(curl_easy_strerror(code)));
        return code;
    }();
    Q_UNUSED(setUp);
    static TransferThreads threads;
    return threads;
}

// The codings a request's Accept-Encoding names (q=0 excluded), lower case.
QList<QByteArray> acceptedCodings(const QByteArray& acceptEncoding)
{
    // For "gzip, br;q=0, deflate;q=0.5" the result is identity, gzip, deflate. A q that is no
    // number converts to 0 and so counts as refused. "identity;q=0" changes nothing, since
    // identity is in the list from the start.
    QList<QByteArray> codings{ "identity" };
    for (const QByteArray& item : acceptEncoding.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QByteArray coding = parts.first().trimmed().toLower();
        bool refused = false;
        for (int i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts.at(i).trimmed().toLower();
            if (parameter.startsWith("q=") && parameter.mid(2).toDouble() <= 0.0)
                refused = true;
        }
        if (!coding.isEmpty() && !refused && !codings.contains(coding))
            codings.append(coding);
    }
    return codings;
}

// An answer's Content-Encoding: at most one coding besides identity (the
// caller inflates once), and one the request asked for.
bool isAcceptedEncoding(const QByteArray& contentEncoding, const QList<QByteArray>& accepted)
{
    // "identity, gzip" counts one coding and passes if gzip was asked for; "gzip, gzip" fails at
    // the second. An empty value passes.
    int applied = 0;
    for (const QByteArray& item : contentEncoding.split(',')) {
        const QByteArray coding = item.trimmed().toLower();
        if (coding.isEmpty() || coding == "identity")
            continue;
        if (++applied > 1 || !accepted.contains(coding))
            return false;
    }
    return true;
}

// HTTP names are case-blind; the reply gives each its usual spelling
// ("content-encoding" -> "Content-Encoding"), so that every reader finds it.
QByteArray canonicalHeaderName(const QByteArray& name)
{
    // Lowering everything first makes the result depend on the letters alone: "ETag" becomes
    // "Etag" and "WWW-Authenticate" becomes "Www-Authenticate". A digit after a hyphen ends the
    // word start, so "x-1a" becomes "X-1a".
    QByteArray spelled = name.toLower();
    bool wordStart = true;
    for (char& c : spelled) {
        if (wordStart && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        wordStart = c == '-';
    }
    return spelled;
}

// libcurl calls this in the transfer's thread for each header line, the status line and the
// closing blank line included. Returning anything but the length makes it give up with a write
// error; the reason is left in refusal, where pull looks first.
size_t onHeader(char* buffer, size_t size, size_t count, void* data)
{
    auto* transfer = static_cast<HttpTransfer*>(data);
    const size_t length = size * count;
    if (transfer->aborted)
        return 0;
    std::lock_guard<std::mutex> lock(transfer->mutex);
    // Both counts run on over interim answers and are not reset by a new status line, so a row of
    // 100 Continue answers uses up the same allowance.
    ++transfer->headerLineCount;
    transfer->headerByteCount += qint64(length);
    if (transfer->headerLineCount > transfer->limits.headerLines
        || transfer->headerByteCount > transfer->limits.headerBytes) {
        transfer->refusal = HttpTransfer::HeadersTooLarge;
        return 0;
    }
    QByteArray line(buffer, int(length));
    if (line.startsWith("HTTP/")) {
        // A new answer (after a 100 Continue or a proxy's 407).
        const QList<QByteArray> parts = line.trimmed().split(' ');
        transfer->status = parts.size() > 1 ? parts.at(1).toInt() : 0;
        // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the reason starts at 13 and
        // keeps its own spaces. Without a second space, as in "HTTP/1.1 200", indexOf gives -1 and
        // the reason is empty.
        const int space = line.indexOf(' ', line.indexOf(' ') + 1);
        transfer->reason = space > 0 ? line.mid(space + 1).trimmed() : QByteArray();
        // Only the last answer's fields may reach the reply, so those of an interim one go here.
        transfer->headers.clear();
        return length;
    }
    // The blank line closes a header block, so folded values are complete by now and an answer can
    // be refused before its body is read. After a 1xx status the real answer is still to come.
    if (line.trimmed().isEmpty()) {
        if (transfer->status < 200)
            return length;
        for (const auto& header : transfer->headers) {
            const QByteArray name = header.first.toLower();
            if (name == "transfer-encoding" && header.second.toLower().contains("chunked"))
                transfer->chunked = true;
            if (name == "content-length") {
                bool known = false;
                // Only an early way out: a length that is missing or no number is passed over
                // here, and onBody counts what really arrives.
                const qint64 announced = header.second.toLongLong(&known);
                if (known && announced > transfer->maxBodyBytes) {
                    transfer->refusal = HttpTransfer::BodyTooLarge;
                    return 0;
                }
            } else if (name == "content-encoding" && !isAcceptedEncoding(header.second, transfer->acceptedEncodings)) {
                transfer->refusal = HttpTransfer::UnaskedEncoding;
                // The server chooses this text and it ends up in the log and the error string, so
                // its length is bounded.
                transfer->refusedEncoding = header.second.trimmed().left(64);
                return 0;
            }
        }
        return length;
    }
    // A line that starts with a blank continues the field before it: "a" followed by "  b" gives
    // "a b". With no field before it, it is treated like any other line.
    if ((line.startsWith(' ') || line.startsWith('\t')) && !transfer->headers.isEmpty()) {
        transfer->headers.last().second += ' ' + line.trimmed();
        return length;
    }
    // A line without a colon, or with nothing before it, is left out of the fields but has been
    // counted above.
    const int colon = line.indexOf(':');
    if (colon > 0)
        transfer->headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    return length;
}

// Takes one piece of the body, in the transfer's thread. It may block here while the reader is
// slow; libcurl then reads nothing more from the socket, and the server is slowed down in turn.
size_t onBody(char* buffer, size_t size, size_t count, void* data)
{
    auto* transfer = static_cast<HttpTransfer*>(data);
    const size_t length = size * count;
    std::unique_lock<std::mutex> lock(transfer->mutex);
    if (transfer->aborted)
        return 0;
    // The first body byte proves the final header block complete, so the reply can announce it
    // before the body has ended.
    if (!transfer->headersReady) {
        transfer->headersReady = true;
        transfer->wake();
    }
    // Counted before the wait and before anything is stored, so the piece that passes the cap
    // never reaches the reply.
    transfer->bodyBytes += qint64(length);
    if (transfer->bodyBytes > transfer->maxBodyBytes) {
        transfer->refusal = HttpTransfer::BodyTooLarge;
        return 0;
    }
    // Held back until the reply has taken what it holds.
    const auto deadline = Clock::now() + std::chrono::milliseconds(transfer->limits.timeoutMsecs);
    // A size of 0 means no bound. The test looks at what is already there, not at the new piece:
    // with a size of 1000, 600 held and 300 pending, 900 is below the bound and the whole piece is
    // added. The bound can thus be passed by one piece, and a piece larger than the bound still
    // gets through.
    while (!transfer->aborted && transfer->readBufferSize > 0
           && transfer->held + transfer->pending.size() >= transfer->readBufferSize) {
        // libcurl cannot check its own time-out while this callback blocks, so the wait has its
        // own deadline, counted from the arrival of this piece. timedOut tells pull why the
        // transfer stopped.
        if (transfer->changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            transfer->timedOut = true;
            return 0;
        }
    }
    if (transfer->aborted)
        return 0;
    transfer->pending.append(buffer, int(length));
    transfer->wake();
    return length;
}

// libcurl calls this also while no data flows, so that an abort is noticed during a connect or a
// silent server; a non-zero result ends the transfer.
int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<HttpTransfer*>(data)->aborted ? 1 : 0;
}

// Runs for the TLS context of a connection and adds the PEM certificates to the store libcurl has
// set up, so the usual authorities stay valid beside them.
CURLcode addAuthorities(CURL*, void* context, void* data)
{
    const QByteArray& pem = static_cast<HttpTransfer*>(data)->extraAuthorities;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate);
        // The store holds its own reference, so ours is given back.
        X509_free(certificate);
    }
    // The loop ends when no further certificate can be read, which leaves an error in the thread's
    // OpenSSL queue. Left there, it could be taken for a failure of the handshake that follows.
    ERR_clear_error();
    BIO_free(bio);
    return CURLE_OK;
}

// Runs one transfer from start to end and blocks its thread meanwhile. The shared pointer is taken
// by value, so the transfer outlives the raw pointer given to the callbacks. The request's fields
// are read without the mutex because nothing changes them once the thread has started.
void runTransfer(std::shared_ptr<HttpTransfer> transfer)
{
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    for (const QByteArray& line : transfer->headerLines)
        headers = curl_slist_append(headers, line.constData());
    HttpTransfer* raw = transfer.get();
    curl_easy_setopt(curl, CURLOPT_URL, transfer->url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0");
    // A redirect is handed to the caller as an ordinary answer: statusError gives no error below
    // 400, and the Location field is among the headers.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Never inflated here: what comes is what is counted.
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // The chunk framing is taken off by libcurl, so bodyBytes counts content and not chunk sizes.
    curl_easy_setopt(curl, CURLOPT_HTTP_TRANSFER_DECODING, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(transfer->limits.timeoutMsecs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(transfer->limits.connectMsecs));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, raw);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, raw);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, raw);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!transfer->extraAuthorities.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addAuthorities);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, raw);
    }
    // Set even when empty: an empty string turns proxies off, whereas an option left unset would
    // let libcurl look at the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, transfer->proxy.constData());
    if (!transfer->proxy.isEmpty() && !transfer->proxyUser.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, transfer->proxyUser.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, transfer->proxyPassword.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
    }
    if (transfer->verb == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (transfer->verb == "HEAD") {
        // Tells libcurl that no body follows, whatever Content-Length the answer to a HEAD names.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        // Giving a body makes the request a POST; the custom verb then replaces only the word
        // sent. A PUT thus travels like a POST named PUT, and a DELETE without a body sets the
        // verb alone.
        if (transfer->verb != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, transfer->verb.constData());
        if (transfer->hasBody || transfer->verb == "POST") {
            // The explicit size lets a body contain zero bytes and lets an empty one go out with
            // length 0. libcurl does not copy the body, so transfer->body must stay unchanged
            // until the call below returns.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(transfer->body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, transfer->body.constData());
        }
    }

    const CURLcode code = curl_easy_perform(curl);
    long osError = 0;
    // Must be asked before the clean-up, which frees the handle that holds it.
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    std::lock_guard<std::mutex> lock(transfer->mutex);
    transfer->code = code;
    transfer->osError = osError;
    transfer->errorText = QString::fromLatin1(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)).trimmed();
    // An answer without a body, such as a 204, never reaches onBody, so its headers are released
    // here. After a failure before the first body byte they stay back.
    if (code == CURLE_OK)
        transfer->headersReady = true;
    transfer->done = true;
    transfer->wake();
}

QNetworkReply::NetworkError statusError(int status)
{
    // Redirects count as success here. Codes without a case of their own fall into their class:
    // 429 gives UnknownContentError, 502 gives UnknownServerError.
    if (status < 400)
        return QNetworkReply::NoError;
    switch (status) {
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: return status < 500 ? QNetworkReply::UnknownContentError : QNetworkReply::UnknownServerError;
    }
}

// Used only when the thread gave neither a refusal nor a time-out of its own. The proxied flag
// decides whom a failed connection is blamed on, since libcurl reports both with one code.
QNetworkReply::NetworkError transportError(CURLcode code, bool proxied, bool chunked, long osError)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY: return QNetworkReply::ProxyNotFoundError;
    case CURLE_COULDNT_CONNECT:
        return proxied ? QNetworkReply::ProxyConnectionRefusedError : QNetworkReply::ConnectionRefusedError;
    case CURLE_OPERATION_TIMEDOUT: return QNetworkReply::TimeoutError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QNetworkReply::SslHandshakeFailedError;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QNetworkReply::ProtocolUnknownError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
        return QNetworkReply::ProtocolFailure;
    case CURLE_RECV_ERROR:
        // In a chunked body and without a failed socket call behind it,
        // libcurl refused the framing (a chunk size that is no number): the
        // answer's fault, not the connection's.
        return chunked && osError == 0 ? QNetworkReply::ProtocolFailure : QNetworkReply::RemoteHostClosedError;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
        return QNetworkReply::RemoteHostClosedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

QByteArray proxyAddress(const QNetworkProxy& proxy)
{
    const QByteArray hostPort = proxy.hostName().toUtf8() + ':' + QByteArray::number(proxy.port());
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
        return "http://" + hostPort;
    case QNetworkProxy::Socks5Proxy:
        // The "h" leaves resolving the host name to the proxy, so no local DNS lookup is made for
        // it.
        return "socks5h://" + hostPort;
    default:
        // Other proxy types give an empty address, which runTransfer turns into a direct
        // connection.
        return QByteArray();
    }
}

}  // namespace

// Must be called with the mutex held. pull clears wakePosted in the same locked step in which it
// takes pending, so bytes added later post a new call and none are left lying. The slot is named
// by a string, so renaming pull means changing it here too.
void HttpTransfer::wake()
{
    changed.notify_all();
    if (!receiver || wakePosted)
        return;
    wakePosted = true;
    auto* reply = static_cast<CappedHttpReply*>(receiver);
    // The reply cannot go while the mutex is held; once it has gone, Qt
    // drops the call.
    QMetaObject::invokeMethod(reply, "pull", Qt::QueuedConnection);
}

CappedHttpReply::CappedHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                                 const QByteArray& verb, const QByteArray& body, const QNetworkProxy& proxy,
                                 const HttpLimits& limits, QObject* parent,
                                 std::shared_ptr<TransferGroup> group)
    : BufferedReply(parent), m_transfer(std::make_shared<HttpTransfer>())
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    // Unbuffered, or QIODevice would draw bytes into a buffer of its own, and m_buffer.size(),
    // from which held is set, would no longer tell what is unread.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    HttpTransfer& transfer = *m_transfer;
    transfer.url = request.url().toEncoded();
    transfer.verb = verb;
    transfer.body = body;
    // A POST or PUT counts as having a body even when that is empty, so that a length of 0 is
    // sent.
    transfer.hasBody = !body.isEmpty() || operation == QNetworkAccessManager::PostOperation
                       || operation == QNetworkAccessManager::PutOperation;
    transfer.limits = limits;
    transfer.group = std::move(group);
    // Widened before multiplying: 2048 megabytes are 2147483648 bytes, one more than a 32-bit int
    // holds.
    transfer.maxBodyBytes = qint64(limits.bodyMegabytes) * 1024 * 1024;
    // The caller's own cap (an update file's size may pass the default),
    // fixed before the transfer starts.
    bool capped = false;
    const qint64 callerCap = request.attribute(NetworkAccess::MaxBodyBytesAttribute).toLongLong(&capped);
    // A missing attribute leaves capped false, and a negative one is ignored. 0 is a real cap: it
    // lets only an empty body through.
    if (capped && callerCap >= 0)
        transfer.maxBodyBytes = callerCap;
    transfer.receiver = this;
    bool encodingSet = false;
    for (const QByteArray& name : request.rawHeaderList()) {
        const QByteArray value = request.rawHeader(name);
        if (name.compare("Accept-Encoding", Qt::CaseInsensitive) == 0) {
            encodingSet = true;
            transfer.acceptedEncodings = acceptedCodings(value);
        }
        transfer.headerLines.append(name + ": " + value);
    }
    if (!encodingSet) {
        // libcurl does not inflate, so a caller who named no coding must get plain bytes; anything
        // else is then refused in onHeader.
        transfer.headerLines.append("Accept-Encoding: identity");
        transfer.acceptedEncodings = acceptedCodings("identity");
    }
    // No "Expect: 100-continue" wait before a body.
    transfer.headerLines.append("Expect:");
    transfer.proxy = proxyAddress(proxy);
    transfer.proxyUser = proxy.user().toUtf8();
    transfer.proxyPassword = proxy.password().toUtf8();
    for (const QSslCertificate& certificate : DeveloperCa::certificates())
        transfer.extraAuthorities += certificate.toPem();

    // The caller's side gives up a little after the transfer's own
    // time-out, whatever its thread is doing.
    auto* guard = new QTimer(this);
    guard->setSingleShot(true);
    connect(guard, &QTimer::timeout, this, [this] {
        if (m_ended)
            return;
        log()->warn("CappedHttpReply no end within the time-out: %1", url().toString());
        m_transfer->aborted = true;
        finish(TimeoutError, QStringLiteral("Operation timed out"));
    });
    // With a time-out of 30000 ms this fires after 31 seconds, leaving libcurl the chance to
    // report first. It counts from here, so time spent waiting in the queue is included.
    guard->start(limits.timeoutMsecs + 1000);

    QString why;
    // From here on the thread may be running, so the request's fields must all be set above this
    // line.
    if (!transferThreads().start(m_transfer, runTransfer, &why)) {
        log()->warn("CappedHttpReply no thread for %1: %2", url().toString(), why);
        // The caller connects to the reply once it is made.
        QTimer::singleShot(0, this, [this, why] {
            finish(UnknownNetworkError, QStringLiteral("No thread for the transfer: %1").arg(why));
        });
    }
}

std::shared_ptr<TransferGroup> CappedHttpReply::group(int atOnce)
{
    return std::make_shared<TransferGroup>(std::max(1, atOnce));
}

CappedHttpReply::~CappedHttpReply()
{
    // The flag comes first, so a thread woken below sees it. Taking the mutex waits for a wake in
    // progress, and after it no call can be posted to this object any more.
    m_transfer->aborted = true;
    std::lock_guard<std::mutex> lock(m_transfer->mutex);
    m_transfer->receiver = nullptr;
    m_transfer->changed.notify_all();
}

void CappedHttpReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    std::lock_guard<std::mutex> lock(m_transfer->mutex);
    m_transfer->readBufferSize = size;
    // A larger size, or 0, may make room for a thread waiting in onBody.
    m_transfer->changed.notify_all();
}

void CappedHttpReply::bufferRead()
{
    std::lock_guard<std::mutex> lock(m_transfer->mutex);
    // Only reading makes room: pull moves bytes from pending to held, which leaves their sum, the
    // one onBody tests, as it was.
    m_transfer->held = m_buffer.size();
    m_transfer->changed.notify_all();
}

void CappedHttpReply::abort()
{
    if (m_ended)
        return;
    m_transfer->aborted = true;
    // As Qt's own replies: what was held goes, the device closes.
    m_buffer.clear();
    // The base class is named because close here calls abort, and m_ended is not yet set: the two
    // would call each other without end.
    QNetworkReply::close();
    finish(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void CappedHttpReply::close()
{
    abort();
}

void CappedHttpReply::deliverHeaders()
{
    // Called with the headers complete; the thread no longer changes them.
    int status = 0;
    QByteArray reason;
    HeaderList headers;
    {
        std::lock_guard<std::mutex> lock(m_transfer->mutex);
        status = m_transfer->status;
        reason = m_transfer->reason;
        headers = m_transfer->headers;
    }
    // Set before the signal, so that a pull run from a slot's own event loop does not deliver the
    // headers twice.
    m_headersDelivered = true;
    if (status == 0)
        return;
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(reason));
    // Repeated fields are joined, as Qt does: each name set once, in its
    // usual spelling whatever the server wrote.
    QList<QByteArray> names;
    // The hash joins repeated fields while names keeps the order of arrival, which a QHash does
    // not.
    QHash<QByteArray, QByteArray> values;
    for (const auto& header : headers) {
        const QByteArray key = canonicalHeaderName(header.first);
        auto found = values.find(key);
        if (found == values.end()) {
            names.append(key);
            values.insert(key, header.second);
        } else {
            // Two Vary fields "Accept" and "Origin" become "Accept, Origin". Cookies are parted by
            // a line break because a cookie's expiry date contains a comma itself.
            found.value() += (key == "Set-Cookie" ? QByteArray("\n") : QByteArray(", ")) + header.second;
        }
    }
    for (const QByteArray& name : names)
        setRawHeader(name, values.value(name));
    emit metaDataChanged();
}

// Runs in the reply's thread, queued by wake. It takes a snapshot under the mutex and works on
// that with the mutex free, since slots may read, abort or delete the reply and some of those
// calls lock it. After each signal, alive and m_ended must be looked at before a member is
// touched.
void CappedHttpReply::pull()
{
    if (m_ended)
        return;
    bool headersReady = false;
    bool done = false;
    QByteArray arrived;
    {
        std::lock_guard<std::mutex> lock(m_transfer->mutex);
        m_transfer->wakePosted = false;
        headersReady = m_transfer->headersReady;
        done = m_transfer->done;
        arrived.swap(m_transfer->pending);
        m_transfer->held = m_buffer.size() + arrived.size();
    }
    QPointer<CappedHttpReply> alive(this);
    // Headers go before the body, so that a slot of readyRead can already ask for the status and
    // the fields.
    if (headersReady && !m_headersDelivered) {
        deliverHeaders();
        if (!alive || m_ended)
            return;
    }
    if (!arrived.isEmpty()) {
        m_buffer += arrived;
        m_received += arrived.size();
        emit readyRead();
        if (!alive || m_ended)
            return;
        bool known = false;
        const qint64 total = header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // Both numbers count the body as sent, still encoded. Without a Content-Length, as with a
        // chunked answer, the total is -1.
        emit downloadProgress(m_received, known ? total : -1);
        if (!alive || m_ended)
            return;
    }
    // More will come, and with it another wake. Once done is set, the body bytes taken above were
    // the last.
    if (!done)
        return;

    HttpTransfer::Refusal refusal;
    CURLcode code;
    QString text;
    bool timedOut;
    int status;
    qint64 lines;
    qint64 headerBytes;
    long osError;
    bool chunked;
    {
        std::lock_guard<std::mutex> lock(m_transfer->mutex);
        refusal = m_transfer->refusal;
        code = m_transfer->code;
        osError = m_transfer->osError;
        chunked = m_transfer->chunked;
        text = m_transfer->errorText;
        timedOut = m_transfer->timedOut;
        status = m_transfer->status;
        lines = m_transfer->headerLineCount;
        headerBytes = m_transfer->headerByteCount;
    }
    const QString address = url().toString();
    // Looked at before the code, because a refusing callback makes libcurl report a mere write
    // error, which would hide the real reason.
    switch (refusal) {
    case HttpTransfer::HeadersTooLarge:
        setProperty(HeadersTooLargeProperty, true);
        log()->warn(QStringLiteral("CappedHttpReply answer refused: over %1 header lines or %2 header bytes "
                                   "(%3 lines, %4 bytes so far): %5")
                        .arg(m_transfer->limits.headerLines)
                        .arg(m_transfer->limits.headerBytes)
                        .arg(lines)
                        .arg(headerBytes)
                        .arg(address));
        finish(ProtocolFailure, QStringLiteral("Answer headers too large"));
        return;
    case HttpTransfer::BodyTooLarge:
        // Set before finish, so that slots of its signals can tell this from a cancelled request,
        // which ends with the same error code.
        setProperty(ReplyBodyReader::TooLargeProperty, true);
        // Part of the body may be held already; a cut-off body is not left for the reader.
        m_buffer.clear();
        log()->warn("CappedHttpReply answer refused: larger than its cap: %1", address);
        finish(OperationCanceledError, QStringLiteral("Answer too large"));
        return;
    case HttpTransfer::UnaskedEncoding: {
        const QString encoding = QString::fromLatin1(m_transfer->refusedEncoding);
        log()->warn("CappedHttpReply answer refused: in an encoding not asked for (%1): %2", encoding, address);
        finish(ProtocolFailure, QStringLiteral("Answer in an encoding not asked for: %1").arg(encoding));
        return;
    }
    case HttpTransfer::None:
        break;
    }
    // The flag stands for a reader that was too slow in onBody, the code for libcurl's own limits;
    // callers see one error for both.
    if (timedOut || code == CURLE_OPERATION_TIMEDOUT) {
        finish(TimeoutError, QStringLiteral("Operation timed out"));
        return;
    }
    if (code != CURLE_OK) {
        log()->warn("CappedHttpReply %1: %2", text, address);
        finish(transportError(code, !m_transfer->proxy.isEmpty(), chunked, osError), text);
        return;
    }
    if (!m_headersDelivered) {
        deliverHeaders();
        if (!alive || m_ended)
            return;
    }
    // An HTTP error comes after its headers and body: for a 404 the error page can be read, and
    // the reply ends with ContentNotFoundError and "HTTP 404".
    const NetworkError error = statusError(status);
    finish(error, error == NoError ? QString() : QStringLiteral("HTTP %1").arg(status));
}

// Called by finish ahead of its signals. With no receiver, wake posts nothing more, and a pull
// already queued returns at m_ended. The notify lets a thread held in onBody see the abort flag
// that abort or the guard has set.
void CappedHttpReply::ended()
{
    std::lock_guard<std::mutex> lock(m_transfer->mutex);
    m_transfer->receiver = nullptr;
    m_transfer->changed.notify_all();
}
