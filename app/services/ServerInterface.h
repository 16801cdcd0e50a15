#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include "core/Language.h"
#include "core/SearchPreferences.h"
#include "core/ServerInterfaceTypes.h"
#include "services/PendingRequest.h"
#include "services/QtSoapHttpTransport.h"
#include "services/ResponseTimeAverage.h"

class CoverDecoder;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The web-service client: one process-wide object on the GUI thread. Every
// request returns its sequence number at once; the answer arrives later as a
// ControlData with the same number through the operation's signal. The
// offline search manager answers log-ins and contents lists through the
// same signals.
//
// Requests go out one at a time (ServerInterfaceRequests.cpp): a queue
// feeds the one SOAP transport and the HTTP manager; each answer goes to the
// parser of its operation, which emits the record through emitResponse().
// A failed connection is tried once more; an expired session is renewed by
// an automatic log-in and the request sent again, once, under its own
// number, for every operation that sends the session token.
// Its value types (ServerInterface::ControlData and the rest) come from
// ServerInterfaceTypes, which the settings store and the developer
// overrides hold too.
class ServerInterface : public QObject, public ServerInterfaceTypes
{
    Q_OBJECT

public:
    // --- Access and set-up ---

    static ServerInterface* instance();
    // The program uses instance(); tests make clients of their own.
    explicit ServerInterface(QObject* parent = nullptr);
    ~ServerInterface() override;
    // Registers the reply types, copies the installation ID from the
    // settings and applies the developer overrides' service rows. Called at
    // start-up; calling it again does no harm.
    void initialize();
    // Shutdown hook; the client lives until the process ends.
    void cleanup();

    // --- Searches (answered by searchReceived, operation code 7) ---

    int search(const QString& word, const QString& context, bool definition, bool translation, bool images,
               int action, const QString& interfaceLanguage);
    int searchNoDelay(const QString& word, const QString& context, bool definition, bool translation, bool images,
                      int action, const QString& interfaceLanguage);
    int searchInServices(const QString& word, const QString& context, const QStringList& services, bool definition,
                         bool translation, bool images, int action, const QString& interfaceLanguage);
    int searchInSelectedServices(const QString& word, const QString& context, const QStringList& services,
                                 bool definition, bool translation, bool images, int action,
                                 const QString& interfaceLanguage);
    int searchInServicesCorporate(const QString& word, const QString& context, const QStringList& services,
                                  bool definition, bool translation, bool images, int action,
                                  const QString& interfaceLanguage);

    // --- Service addresses ---

    // The web-service host (and port, when the developer overrides give
    // one), and the scheme of the service addresses.
    static QString host();
    static QString scheme();
    // "<scheme>://<host><path>": the address and namespace of a service.
    static QString buildServiceUrl(const QString& path);

    // The service's outputCode and message of a failed or warned answer, on
    // the "Network" logger.
    static void logWarning(const QString& function, int outputCode, const QString& errorMsg);
    static void logError(const QString& function, int outputCode, const QString& errorMsg);

    // --- Account ---

    // -1 (nothing sent) while another log-in is in process.
    int login(const QString& user, const QString& password, const SearchPreferences& preferences,
              const QString& campaignId);
    // The log-in of a corporate installation: a ping, the style sheets,
    // then the log-in itself. -1 while another log-in is in process.
    int loginCorporate(const QString& user, const QString& password, const SearchPreferences& preferences,
                       const QString& campaignId);
    bool hasCorporateSession() const { return m_corporateSession; }
    const QString& installationId() const { return m_installationId; }
    int ping();
    // Forgets the user and reports success through logoutReceived 200 ms
    // later, whatever the service answers.
    int logout();
    int createAccount(const QString& email, const QString& password, const QString& name, bool wantInfo,
                      int language, const QString& campaignId);
    int sendPassword(const QString& email, int language);
    int userExists(const QString& email);
    // Sends the first `count` identifiers of `ids` (at most six).
    int upgradeToZeltoDesktopProfile(const QString ids[], int count);
    int changePassword(const QString& user, const QString& oldPassword, const QString& newPassword);
    int getAccountInfo();
    int saveAccountInfo(const AccountInfo& info);
    // A hook for tracing the account road; does nothing.
    void trace(const QString& text);
    bool isLoginInProcess() const { return m_loginInProcess; }
    void setLoginInProcess(bool inProcess) { m_loginInProcess = inProcess; }
    const QString& userName() const { return m_userName; }
    const QString& password() const { return m_password; }
    bool showAds() const { return m_showAds; }
    const QString& adsUrl() const { return m_adsUrl; }
    // The advert page on the web-service host, for log-ins that name none.
    static QString defaultAdsUrl();

    // --- Contents ---

    // -1 while cover images are being downloaded. In a corporate
    // installation without a session the request waits for the log-in.
    int getContents(int language, bool downloadCovers);
    // Sends back the order (the list's) and the active flags.
    int updateContents(const Contents& contents);
    const ControlData& lastContentsData() const { return m_lastContentsData; }
    // Empties the contents and the search part of the kept answer.
    void clearLastContentsData();

    // --- Result style sheets ---

    // Asks for the result style sheet of each interface language; the
    // answers arrive one by one as xslResultsReceived.
    void requestXsls();
    // Asks the service for the style text of these preferences; the answer
    // arrives as computeStyleReceived, and cssChanged on success.
    int computeStyle(const SearchPreferences& preferences);

    // --- Cover images (ServerInterfaceCovers.cpp) ---

    // Downloads the covers of the list that are neither cached nor on their
    // way; contentImagesReceived tells the end (0 at once when none).
    void requestContentImages(const Contents& contents);
    // The size, in device pixels, covers are shown at (the library
    // shelf's): they are decoded to at most that and kept so. An invalid
    // size keeps them as they come.
    void setCoverSize(const QSize& shown);
    QSize coverSize() const { return m_coverSize; }
    bool isDownloadingCovers() const { return m_downloadingCovers; }
    // Downloads under way (at most three).
    int coversInFlight() const { return m_coversInFlight; }

    // --- Answers made for the offline search manager ---

    // -1 (and nothing kept) while another log-in is in process.
    int beginOfflineLogin(const QString& user, const QString& password, const SearchPreferences& preferences,
                          const QString& campaignId);
    // Emits a successful Login answer at once.
    void emitOfflineLoginReply(int seqNum);
    // -1 while cover images are being downloaded.
    int beginOfflineGetContents(int language, bool downloadCovers);
    // Emits, and keeps as the last contents answer, a successful GetContents
    // answer holding one empty content.
    void emitOfflineContentsReply(int seqNum);

    // --- Request life cycle ---

    // Every request made so far becomes superseded (its answer, if one
    // comes, carries error 3) and the queue is emptied unsent.
    void discardPendingRequests();
    // Whether the request of that number still awaits its answer (on the
    // wire, queued, to be sent again or renewed by an automatic log-in).
    bool holdsRequest(int seqNum) const;
    // Whether a request is on the wire or queued to be sent.
    bool isSending() const { return m_busy || !m_requestQueue.isEmpty(); }
    // Whether a request made by a public operation still awaits its answer,
    // also one the client answers itself a little later.
    bool awaitsAnswers() const { return !m_publicRequests.isEmpty(); }
    // The transport, for tests that lower its limits.
    QtSoapHttpTransport& transport() { return m_transport; }

public slots:
    // Forgets the session token.
    void clearSession();

signals:
    void pingReceived(const ServerInterface::ControlData& data);
    void loginReceived(const ServerInterface::ControlData& data);
    void loginCorporateReceived(const ServerInterface::ControlData& data);
    void logoutReceived(const ServerInterface::ControlData& data);
    void sendPasswordReceived(const ServerInterface::ControlData& data);
    void createAccountReceived(const ServerInterface::ControlData& data);
    void searchReceived(const ServerInterface::ControlData& data);
    void getContentsReceived(const ServerInterface::ControlData& data);
    void userExistsReceived(const ServerInterface::ControlData& data);
    void upgradeToZeltoDesktopProfileReceived(const ServerInterface::ControlData& data);
    void cssChanged(const QString& css);
    void xslResultsReceived(Language::LangEnum language, const QString& xsl);
    void signalEndGetContentsAfterLogin();
    void updateContentsReceived(const ServerInterface::ControlData& data);
    void changePasswordReceived(const ServerInterface::ControlData& data);
    void getAccountInfoReceived(const ServerInterface::ControlData& data);
    void saveAccountInfoReceived(const ServerInterface::ControlData& data);
    void computeStyleReceived(const ServerInterface::ControlData& data);
    // A request made under the stored account was refused for its password
    // (changed elsewhere, or no longer known to the service); sent after
    // the request's own answer.
    void storedPasswordRefused();
    // End of a batch of covers asked for by a window: 0 all arrived, 1 a
    // download failed twice, 2 an answer was not an image.
    void contentImagesReceived(int result);
    void signalSingleCoverFrontReceived(const QString& url, const QImage& image);

private slots:
    void slotResponseReceived(const QtSoapMessage& message);
    void slotResponseReceived(QNetworkReply* reply);
    void timeout();
    void slotDelayedReplyFinished();
    void slotFakeReplyFinished();
    void slotImageReceived(QNetworkReply* reply);
    void slotCoverDecoded(const QString& url, int batch, const QImage& image);
    void coverTimeout();

private:
    // The arguments of a search (or the language of a GetContents) that
    // waits for a log-in or a content list.
    struct SearchArguments {
        QString word;
        QString context;
        bool definition = false;
        bool translation = false;
        bool extra = false;
        int action = 0;
        QString interfaceLanguage;
        QStringList services;
        int language = 0;
    };

    // --- Life cycle (ServerInterfaceRequests.cpp) ---
    int nextSeqNum();
    PendingRequest addSoapRequest(int seqNum, int opCode, const QtSoapMessage& message, const QString& path,
                                  int tryCount, bool putFirst, bool replayAfterLogin);
    PendingRequest addHttpRequest(int seqNum, int opCode, const QNetworkRequest& request, int tryCount,
                                  bool putFirst, int kind);
    void addPublicRequest(const PendingRequest& record);
    PendingRequest frontPublicRequest();
    void popPublicRequest();
    // The record of the request answered under this number (and operation,
    // unless NoOperation): a request dropped unanswered may have left an
    // older record in front of it.
    PendingRequest publicRequestOf(int seqNum, int opCode);
    bool takePublicRequest(int seqNum, int opCode);
    void performNextRequest();
    int soapErrorCode(const QtSoapMessage& message, QNetworkReply* reply) const;
    bool dispatchSoapAnswer(int opCode, int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    // For a parser whose answer says the session has expired: true when the
    // client logs in again and sends the request on the wire once more (the
    // parser then answers nothing); false when it cannot, and the parser
    // answers the expired session: no user to log in with, or the request
    // had already been sent again after such a log-in.
    bool renewExpiredSession();
    void queueAutomaticLogin();
    // A message for the operation's endpoint row, in its service namespace.
    static QtSoapMessage makeMessage(int opCode);
    static QByteArray jsonString(const QString& text);
    // The credentials text of the tokens: {"un":...,"pwd":...}.
    static QByteArray credentialsJson(const QString& user, const QString& password);
    static QtSoapType preferencesArgument(const SearchPreferences& preferences);
    // The session token sealed for a request; false when sealing fails.
    bool sealSessionToken(QString& sealed) const;
    // Opens a sealed token of an answer; false when it does not open.
    static bool openToken(const QString& sealed, QString& plain);
    // The session token of an answer, unless the request was made before
    // the last log-out (whose session is closed).
    void keepSessionToken(int seqNum, const QString& token);

    // --- The parts every answer carries (ServerInterfaceAnswers.cpp) ---
    // The outputCode and message in `holder` (an answer's standardResponse,
    // or for a few operations the answer itself); false when one is missing.
    static bool readOutcome(const QtSoapType& holder, int& code, QString& errorMsg);
    // The same and the sealed session token, of a holder that must be a
    // structure whose token and message are single values.
    static bool readSealedOutcome(const QtSoapType& holder, QString& sealedToken, int& code, QString& errorMsg);
    // The errCode of an outputCode; an error is logged under `parser`.
    static int outcomeErrCode(const QString& parser, int code, const QString& errorMsg);
    // Opens and keeps the session token of the answer to `seqNum`; false,
    // logged under `parser`, when it does not open.
    bool keepSealedToken(const QString& parser, int seqNum, const QString& sealed);

    // --- Replies made by the client itself ---
    // The one exit of every answer: the signal of the record's operation.
    void emitResponse(const ControlData& data);
    // Answers a request that cannot go on the wire after `delayMs`, through
    // emitResponse, with only the three numbers set.
    void scheduleLocalReply(int seqNum, int opCode, int errCode, int delayMs);
    PendingRequest makeLocalErrorReply(int seqNum, int opCode, int errCode);
    // An immediate platform error for an answer that lacks an element; it
    // carries the number of the answered request.
    void emitLocalError(int opCode, int seqNum);
    void scheduleFakeReply(int seqNum, int opCode, int errCode, int delayMs);
    // An online request of an operation this build does not send yet.
    int unavailableRequest(int opCode, const char* operationName);

    // --- Search (ServerInterfaceSearch.cpp) ---
    // `seqNum` -1 takes the next number.
    int requestSearch(int opCode, const QString& word, const QString& context, bool definition, bool translation,
                      int action, const QString& interfaceLanguage, const QStringList& services, int seqNum = -1);
    int publicSearch(int opCode, const QString& word, const QString& context, const QStringList& services,
                     bool definition, bool translation, bool extra, int action, const QString& interfaceLanguage);
    PendingRequest buildSearchRequest(int opCode, int seqNum, const QString& word, const QString& context,
                                      const QStringList* services, bool definition, bool translation, int action,
                                      const QString& interfaceLanguage, int tryCount, bool atFront);
    void responseSearchReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);

    // --- Log-in (ServerInterfaceLogin.cpp) ---
    PendingRequest buildLoginRequest(int seqNum, const SearchPreferences& preferences, const QString& campaignId,
                                     int tryCount, bool atFront, bool replayAfterLogin);
    PendingRequest buildLoginCorporateRequest(int seqNum, const SearchPreferences& preferences,
                                              const QString& campaignId, int tryCount, bool atFront,
                                              bool replayAfterLogin);
    PendingRequest buildAnyLoginRequest(int opCode, int seqNum, const SearchPreferences& preferences,
                                        const QString& campaignId, int tryCount, bool atFront,
                                        bool replayAfterLogin);
    PendingRequest buildGetInstallationIdRequest(int seqNum, int tryCount, bool atFront);
    void responseLoginReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void responseLoginCorporateReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void responseInstallationIdReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    // Replays the expired request after an automatic log-in, or fails it.
    void replayAfterLogin(const PendingRequest& head, int opCode, int errCode, int tryCount);
    // Starts the corporate log-in and parks the request until it answers;
    // returns the number the request will most likely get.
    int holdForCorporateLogin(int opCode, const SearchArguments& arguments);
    // Answers the parked request, if any, with the error code.
    void failParkedRequest(int errCode);
    bool mustHoldForCorporateLogin() const;
    void sendParkedRequest();
    void reportCorporateUser();

    // --- Account (ServerInterfaceAccount.cpp) ---
    PendingRequest buildLogoutRequest(int seqNum, int tryCount, bool atFront);
    PendingRequest buildSendPasswordRequest(int seqNum, const QString& user, int language, int tryCount,
                                            bool atFront);
    PendingRequest buildCreateAccountRequest(int seqNum, const QString& user, const QString& password,
                                             const QString& name, bool wantInfo, int language,
                                             const QString& campaignId, int tryCount, bool atFront);
    PendingRequest buildUpgradeToZeltoDesktopProfileRequest(int seqNum, const QString languages[], int count,
                                                            int tryCount, bool atFront);
    PendingRequest buildChangePasswordRequest(int seqNum, const QString& user, const QString& oldPassword,
                                              const QString& newPassword, int tryCount, bool atFront);
    PendingRequest buildGetAccountInfoRequest(int seqNum, int tryCount, bool atFront);
    PendingRequest buildSaveAccountInfoRequest(int seqNum, const AccountInfo& info, int tryCount, bool atFront);
    PendingRequest buildPingRequest(int seqNum, int tryCount, bool atFront);
    void responseLogoutReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void responseSendPasswordReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void responseCreateAccountReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void responseUpgradeToZeltoDesktopProfileReceived(int errCode, int seqNum, int tryCount,
                                                      const QtSoapMessage& message);
    void responseChangePasswordReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void responseGetAccountInfoReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void responseSaveAccountInfoReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void responsePingReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    // The common answer of the account operations that carry only a code.
    void responseCodeReceived(int opCode, const char* parser, bool inStandardResponse, int errCode, int seqNum,
                              const QtSoapMessage& message);

    // --- Contents (ServerInterfaceContents.cpp) ---
    int requestGetContents(int language, int seqNum = -1);
    PendingRequest buildGetContentsRequest(int seqNum, int language, int tryCount, bool atFront);
    PendingRequest buildUpdateContentsRequest(int seqNum, const Contents& contents, int tryCount, bool atFront);
    void responseGetContentsReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void responseUpdateContentsReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    // Stores the received list and sends the search that waited for it.
    void continueCorporateSearch(const Contents& contents);

    // --- Styles (ServerInterfaceStyle.cpp) ---
    PendingRequest buildComputeStyleRequest(int seqNum, const SearchPreferences& preferences, int tryCount,
                                            bool atFront);
    void responseComputeStyleReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    PendingRequest buildXslRequest(int seqNum, const QString& languageCode, int tryCount, bool atFront);
    void responseXslReceived(int errCode, int seqNum, int tryCount, QNetworkReply* reply, const QByteArray& body);

    // --- Covers (ServerInterfaceCovers.cpp) ---
    // Hands the addresses to the throttle while the batch lasts.
    void startCoverDownloads(const QStringList& urls);
    void downloadImage(const QString& url);
    void startDownloadImage(const QString& url, int tryCount);
    void endCoverBatch(int result);
    void finishCoverBatch();

    // Numbering: the next request takes m_counter; answers of requests
    // below the watermark are superseded.
    int m_counter = 1;
    int m_watermark = 1;
    QList<PendingRequest> m_requestQueue;
    QList<PendingRequest> m_publicRequests;
    bool m_busy = false;
    PendingRequest m_currentRequest;
    QPointer<QObject> m_currentReply;  // the reply on the wire
    bool m_newLoginRequired = false;
    int m_renewedSeqNum = -1;  // the request last sent again after a renewal
    QtSoapHttpTransport m_transport;
    QNetworkAccessManager* m_httpManager;
    QElapsedTimer m_soapTime;
    ResponseTimeAverage m_serverResponseTime;

    QString m_sessionToken;
    int m_loggedOutAt = 0;  // answers of older requests bring no session
    QString m_installationId;
    QString m_css;
    int m_xslSeqNums[5] = {-1, -1, -1, -1, -1};

    bool m_loginInProcess = false;
    QString m_userName;
    QString m_password;
    SearchPreferences m_preferences;
    bool m_showAds = false;
    QString m_adsUrl;
    int m_pendingOperation = NoOperation;
    int m_getContentsSeqNum = -1;
    int m_lastSearchSeqNum = -1;
    ControlData m_lastContentsData;
    // The lists of UpdateContents requests not yet answered, by number: a
    // confirmed one becomes the last list, so the library opens on it.
    QHash<int, Contents> m_sentContents;
    QString m_pendingNewPassword;

    // A log-in that waits for the installation ID (1 or 20), and the
    // campaign it was asked with.
    int m_pendingLoginOperation = NoOperation;
    QString m_loginCampaignId;

    // Corporate installations: the session, and the request parked while
    // the log-in runs (also the search that waits for the content list).
    bool m_corporateSession = false;
    int m_parkedOperation = NoOperation;
    int m_parkedSeqNum = -1;
    SearchArguments m_parkedArguments;
    SearchArguments m_corporateSearch;

    // Cover downloads.
    QNetworkAccessManager* m_coverManager;
    bool m_downloadCovers = true;
    bool m_downloadingCovers = false;
    bool m_windowBatch = false;
    int m_coversInFlight = 0;
    int m_coverBatch = 0;  // answers of ended batches are ignored
    // Covers are decoded out of this process; made on first use.
    CoverDecoder* m_coverDecoder = nullptr;
    QSize m_coverSize;
    QSet<QString> m_pendingCovers;
    QStringList m_waitingCovers;
};

Q_DECLARE_METATYPE(ServerInterface::ControlData)
Q_DECLARE_METATYPE(ServerInterface::Contents)
Q_DECLARE_METATYPE(Language::LangEnum)
