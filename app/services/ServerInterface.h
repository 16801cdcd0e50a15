#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "core/Language.h"
#include "core/SearchPreferences.h"
#include "services/PendingRequest.h"
#include "services/QtSoapHttpTransport.h"
#include "services/ResponseTimeAverage.h"

class QNetworkAccessManager;
class QNetworkReply;
class QSslError;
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
// A failed connection is tried once more, an expired session is renewed by
// an automatic log-in and the request sent again under its own number.
class ServerInterface : public QObject
{
    Q_OBJECT

public:
    // --- Value types ---

    // One number per web-service operation; 0 stands for no operation.
    enum OpCode {
        NoOperation = 0,
        Login = 1,
        Logout = 2,
        SendPassword = 3,
        CreateAccount = 4,
        UpgradeToZeltoDesktop = 5,
        SearchInServicesCorporate = 6,
        Search = 7,
        SearchInServices = 8,
        SearchInSelectedServices = 9,
        GetInstallationId = 10,
        GetLowerAds = 11,
        GetAwaitingAds = 12,
        GetMainScreenAds = 13,
        GetContents = 14,
        UpdateContents = 15,
        ChangePassword = 16,
        ComputeStyle = 17,
        GetAccountInfo = 18,
        SaveAccountInfo = 19,
        LoginCorporate = 20,
        Ping = 24,
        SearchNoDelay = 25,
        UserExists = 26,
        ResultStyleSheet = 100,
        ImageSearch = 101,
        FormPost = 102
    };

    // Outcome of a request; any other value is a mapped server result code.
    enum ErrorCode {
        NoError = 0,
        ConnectionError = 1,
        PlatformError = 2,
        Superseded = 3,
        SessionExpired = 302
    };

    // One dictionary content of the user's library.
    struct Content {
        QString serviceId;
        QString productName;
        QString sortOrder;
        bool active = false;
        QString description;
        QString enabledCoverUrl;
        QString disabledCoverUrl;
        QString enabledCoverKey;
        QString disabledCoverKey;
    };

    class Contents : public QList<Content>
    {
    public:
        using QList<Content>::QList;
        // Out-of-range indexes leave the list unchanged.
        void replace(int index, const Content& content);
        void removeAt(int index);
    };

    // One dictionary entry of a search answer.
    struct SearchResultItem {
        QString typeDict;
        bool isTypeDict10 = false;
        QString type;
        QString entry;
        QString dictionaryId;
        QString dictionaryDescription;
        QString definition;
        QString copyright;
        QString entryType;
        QString entryLang;
        QString definitionLang;
        QString servId;
        QString defId;
        QString voteCount;
        QString voteAvg;
        QString prodId;
        QString wordIndex;
        QString primitive;
        QString shortDesc;
    };

    struct ServiceInfo {
        QString serviceId;
        QString serviceName;
    };

    // The search part of a reply. `text` is the answer as the service sent
    // it (result XML), or the finished HTML page of the offline engine.
    struct SearchResult {
        int hasType1 = 0;
        QList<SearchResultItem> results;
        bool isAlternativeSearch = false;
        QList<ServiceInfo> alternativeServices;
        QString text;
        int resultCount = 0;
        QStringList dictionaryShortDescs;
        QList<int> dictionaryResultCounts;
    };

    struct AccountInfo {
        QString name;
        QString email;
        int birthYear = 0;
        QString date;
        int checkedDisccountsAndPromotions = 0;
    };

    // The reply record of every operation, passed by value.
    struct ControlData {
        ControlData() = default;
        explicit ControlData(int operation) : opCode(operation) {}

        int seqNum = 0;
        int opCode = NoOperation;
        int errCode = NoError;
        SearchResult search;
        Contents contents;
        QString css;
        bool upgradeProfile = false;
        AccountInfo account;
        bool exists = false;
        QString adsLinkUrl;
    };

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
    int ping();
    bool isLoginInProcess() const { return m_loginInProcess; }
    void setLoginInProcess(bool inProcess) { m_loginInProcess = inProcess; }
    const QString& userName() const { return m_userName; }
    const QString& password() const { return m_password; }
    bool showAds() const { return m_showAds; }
    const QString& adsUrl() const { return m_adsUrl; }

    // --- Contents ---

    // -1 while cover images are being downloaded.
    int getContents(int language, bool downloadCovers);
    const ControlData& lastContentsData() const { return m_lastContentsData; }
    // Empties the contents and the search part of the kept answer.
    void clearLastContentsData();

    // --- Result style sheets ---

    // Asks for the result style sheet of each interface language; the
    // answers arrive one by one as xslResultsReceived.
    void requestXsls();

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

private slots:
    void slotResponseReceived(const QtSoapMessage& message);
    void slotResponseReceived(QNetworkReply* reply);
    void timeout();
    void slotDelayedReplyFinished();
    void slotFakeReplyFinished();
    void slotSslError(QNetworkReply* reply, const QList<QSslError>& errors);

private:
    // --- Life cycle (ServerInterfaceRequests.cpp) ---
    int nextSeqNum();
    PendingRequest addSoapRequest(int seqNum, int opCode, const QtSoapMessage& message, const QString& path,
                                  int tryCount, bool putFirst, bool replayAfterLogin);
    PendingRequest addHttpRequest(int seqNum, int opCode, const QNetworkRequest& request, int tryCount,
                                  bool putFirst, int kind);
    void addPublicRequest(const PendingRequest& record);
    PendingRequest frontPublicRequest();
    void popPublicRequest();
    void performNextRequest();
    int soapErrorCode(const QtSoapMessage& message, QNetworkReply* reply) const;
    bool dispatchSoapAnswer(int opCode, int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void queueAutomaticLogin();
    // A message for the operation's endpoint row, in its service namespace.
    static QtSoapMessage makeMessage(int opCode);
    // The session token sealed for a request; false when sealing fails.
    bool sealSessionToken(QString& sealed) const;
    // Opens a sealed token of an answer; false when it does not open.
    static bool openToken(const QString& sealed, QString& plain);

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
    int requestSearch(int opCode, const QString& word, const QString& context, bool definition, bool translation,
                      int action, const QString& interfaceLanguage, const QStringList& services);
    PendingRequest buildSearchRequest(int opCode, int seqNum, const QString& word, const QString& context,
                                      const QStringList* services, bool definition, bool translation, int action,
                                      const QString& interfaceLanguage, int tryCount, bool atFront);
    void responseSearchReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);

    // --- Log-in (ServerInterfaceLogin.cpp) ---
    PendingRequest buildLoginRequest(int seqNum, const SearchPreferences& preferences, const QString& campaignId,
                                     int tryCount, bool atFront, bool replayAfterLogin);
    void responseLoginReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);
    void responsePingReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message);

    // --- Result style sheets (ServerInterfaceStyle.cpp) ---
    PendingRequest buildXslRequest(int seqNum, const QString& languageCode, int tryCount, bool atFront);
    void responseXslReceived(int errCode, int seqNum, int tryCount, QNetworkReply* reply, const QByteArray& body);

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
    QtSoapHttpTransport m_transport;
    QNetworkAccessManager* m_httpManager;
    QElapsedTimer m_soapTime;
    ResponseTimeAverage m_serverResponseTime;

    QString m_sessionToken;
    QString m_installationId;
    QString m_css;
    int m_xslSeqNums[5] = {-1, -1, -1, -1, -1};

    bool m_loginInProcess = false;
    QString m_userName;
    QString m_password;
    SearchPreferences m_preferences;
    bool m_showAds = false;
    QString m_adsUrl;
    bool m_downloadCovers = false;
    bool m_downloadingCovers = false;
    int m_pendingOperation = NoOperation;
    int m_lastSearchSeqNum = -1;
    ControlData m_lastContentsData;
};

Q_DECLARE_METATYPE(ServerInterface::ControlData)
Q_DECLARE_METATYPE(ServerInterface::Contents)
Q_DECLARE_METATYPE(Language::LangEnum)
