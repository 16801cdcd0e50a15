// The SOAP message layer, the gzip decoder, the service codes and the
// tokens' cipher against the openssl command.

#include <QCryptographicHash>
#include <QDomDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCodec>

#include <QTest>

#include <gtest/gtest.h>

#include "GzipEncoding.h"
#include "core/MessageCipher.h"
#include "core/OperationCodes.h"
#include "core/TestingSettings.h"
#include "core/XmlUtils.h"
#include "services/GzipDecoder.h"
#include "services/QtSoapHttpTransport.h"
#include "services/QtSoapMessage.h"
#include "services/ServerInterface.h"
#include "services/ServiceEndpoints.h"
#include "ZeltoKeys.h"

namespace {

const QString kEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kEncoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");

TEST(SoapLayer, RequestsAreRpcEncodedEnvelopes)
{
    // The message is built from typed values and then read back as XML, so the checks below cover
    // what a service would receive and not the message's own idea of itself.
    QtSoapMessage message;
    message.setMethod(QStringLiteral("searchInServices"), QStringLiteral("http://h/ws/searchService.php"));
    message.addMethodArgument(QtSoapType::string(QStringLiteral("word"), QStringLiteral("a<b & \"c\"")));
    QtSoapType services = QtSoapType::array(QStringLiteral("services"), QStringLiteral("int"));
    services.append(QtSoapType::integer(QStringLiteral("serviceId"), 4));
    // A zero is an entry like the others and must count in the array's announced size.
    services.append(QtSoapType::integer(QStringLiteral("serviceId"), 0));
    message.addMethodArgument(services);
    message.addMethodArgument(QtSoapType::boolean(QStringLiteral("definition"), true));
    // An argument is found by its name and its text replaced, so "casa" is what must appear in the
    // XML. The array is refused because a single text cannot stand for its items.
    EXPECT_TRUE(message.setArgumentValue(QStringLiteral("word"), QStringLiteral("casa")));
    EXPECT_FALSE(message.setArgumentValue(QStringLiteral("services"), QStringLiteral("x")));

    // Read back with QtXml directly, not with our own parser.
    QDomDocument document;
    // The second argument turns on namespace processing; without it localName(), namespaceURI()
    // and attributeNS() would have nothing to report.
    ASSERT_TRUE(document.setContent(message.toXmlString(), true));
    const QDomElement envelope = document.documentElement();
    EXPECT_EQ(kEnvelope, envelope.namespaceURI());
    EXPECT_EQ(kEncoding, envelope.attributeNS(kEnvelope, QStringLiteral("encodingStyle")));
    // The path goes by position: first child of the envelope, then first child of that. A header
    // element written before the body would lead it to the wrong place.
    const QDomElement method = envelope.firstChildElement().firstChildElement();
    EXPECT_EQ(QStringLiteral("searchInServices"), method.localName());
    EXPECT_EQ(QStringLiteral("http://h/ws/searchService.php"), method.namespaceURI());
    const QDomElement word = method.firstChildElement();
    // In an RPC call the method element belongs to the service's namespace, but its arguments
    // belong to none.
    EXPECT_TRUE(word.namespaceURI().isEmpty());
    EXPECT_EQ(QStringLiteral("casa"), word.text());
    EXPECT_EQ(QStringLiteral("xsd:string"), word.attributeNS(kXsi, QStringLiteral("type")));
    const QDomElement array = word.nextSiblingElement();
    // The value of a type attribute is plain text to the XML parser, so here the prefixes SOAP-ENC
    // and xsd themselves are compared, while element and attribute names are compared by
    // namespace.
    EXPECT_EQ(QStringLiteral("SOAP-ENC:Array"), array.attributeNS(kXsi, QStringLiteral("type")));
    // The size in brackets follows from the two append() calls above.
    EXPECT_EQ(QStringLiteral("xsd:int[2]"), array.attributeNS(kEncoding, QStringLiteral("arrayType")));
    EXPECT_EQ(QStringLiteral("serviceId"), array.firstChildElement().tagName());
    EXPECT_EQ(QStringLiteral("true"), array.nextSiblingElement().text());
}

TEST(SoapLayer, AnswersAreReadMemberByMemberWithTypedReaders)
{
    // The answer uses prefixes other than those of our requests (e, enc), so it can be read only
    // by namespace. The number has spaces around it, as XML schema integers may.
    const QByteArray answer =
        "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<e:Body><ns1:xResponse xmlns:ns1=\"urn:x\"><return><code xsi:type=\"xsd:int\"> -302 </code>"
        "<flag>true</flag><bad>yes</bad><text>abc</text>"
        "<list enc:arrayType=\"xsd:string[2]\" xsi:type=\"enc:Array\"><item>a</item><item>b</item></list>"
        "<none enc:arrayType=\"xsd:string[0]\" xsi:type=\"enc:Array\"/></return></ns1:xResponse></e:Body></e:Envelope>";
    QtSoapMessage message;
    ASSERT_TRUE(message.setContent(answer));
    EXPECT_FALSE(message.isFault());
    EXPECT_EQ(QStringLiteral("xResponse"), message.method().name());
    // A reference into the message: it must not be used after the message is given new content.
    const QtSoapType& ret = message.returnValue();
    ASSERT_EQ(QtSoapType::Struct, ret.kind());
    int code = 0;
    EXPECT_TRUE(ret[QStringLiteral("code")].toInt(code));
    EXPECT_EQ(-302, code);
    bool flag = false;
    EXPECT_TRUE(ret[QStringLiteral("flag")].toBool(flag));
    EXPECT_TRUE(flag);
    // Only the return value tells a failed reading from a good one, so callers have to look at it
    // before using the variable. "yes" is no XML schema boolean.
    EXPECT_FALSE(ret[QStringLiteral("bad")].toBool(flag));
    EXPECT_FALSE(ret[QStringLiteral("text")].toInt(code));
    // An unknown member gives an invalid value instead of failing, and so does a member asked of a
    // plain text. Parsers can therefore chain lookups and test only the last result.
    EXPECT_FALSE(ret[QStringLiteral("missing")].isValid());
    EXPECT_FALSE(ret[QStringLiteral("text")][QStringLiteral("inner")].isValid());
    EXPECT_EQ(QtSoapType::Array, ret[QStringLiteral("list")].kind());
    EXPECT_EQ(2, ret[QStringLiteral("list")].count());
    EXPECT_EQ(QStringLiteral("b"), ret[QStringLiteral("list")].at(1).toString());
    // Two items have the indexes 0 and 1, so 2 is the first one past the end and gives an invalid
    // value.
    EXPECT_FALSE(ret[QStringLiteral("list")].at(2).isValid());
    // This element has no children, so its attributes alone tell that it is an array with no items
    // and not an empty text.
    EXPECT_EQ(QtSoapType::Array, ret[QStringLiteral("none")].kind());
    EXPECT_EQ(0, ret[QStringLiteral("none")].count());
}

TEST(SoapLayer, FaultsAndTextsThatAreNoEnvelope)
{
    // One message object is used for the whole test, so each setContent() must also replace the
    // result of the one before.
    QtSoapMessage message;
    ASSERT_TRUE(message.setContent(
        "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><e:Fault>"
        "<faultcode>e:Server</faultcode><faultstring>down</faultstring></e:Fault></e:Body></e:Envelope>"));
    // A fault sent by the server is a well-formed answer: setContent() returns true, and isFault()
    // has to be asked as well.
    EXPECT_TRUE(message.isFault());
    EXPECT_EQ(QtSoapMessage::Server, message.faultCode());
    EXPECT_EQ(QStringLiteral("down"), message.faultString());

    // In order: nothing at all, no XML, tags that do not match, an envelope outside the SOAP
    // namespace, and a proper envelope without a body.
    const QByteArray bad[] = {"", "not xml", "<a><b></a>", "<Envelope><Body/></Envelope>",
                              "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"/>"};
    for (const QByteArray& text : bad) {
        SCOPED_TRACE(text.constData());
        EXPECT_FALSE(message.setContent(text));
        // Text that cannot be read also turns the message into a fault, with the code Client where
        // the fault sent above had Server. Code that asks only isFault() thus notices both.
        EXPECT_TRUE(message.isFault());
        EXPECT_EQ(QtSoapMessage::Client, message.faultCode());
        EXPECT_FALSE(message.returnValue().isValid());
    }

    // Nesting beyond the limit is not read.
    QByteArray deep = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><r>";
    // Five levels more than allowed, with a closing tag for each opening one below. The text is
    // well formed, so its depth alone can be the reason for refusing it.
    for (int i = 0; i < QtSoapType::MaxDepth + 5; ++i)
        deep += "<n>";
    deep += "x";
    for (int i = 0; i < QtSoapType::MaxDepth + 5; ++i)
        deep += "</n>";
    deep += "</r></e:Body></e:Envelope>";
    EXPECT_FALSE(message.setContent(deep));
}

// The encodings an answer may come in, and what the reader sees of it.
TEST(SoapLayer, AnAnswerIsReadInTheCharactersThatWereCounted)
{
    // The placeholder is filled before the text is encoded, so the whole envelope goes through the
    // codec and not just the word.
    const QString envelope = QString::fromUtf8(
        "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><ns1:xResponse xmlns:ns1=\"urn:x\">"
        "<return>%1</return></ns1:xResponse></e:Body></e:Envelope>");
    // The ñ has different bytes in UTF-8, ISO-8859-1 and UTF-16, so reading with the wrong
    // encoding shows in the comparison.
    const QString word = QString::fromUtf8("niño");
    // For UTF-16 the codec puts a byte order mark in front. That row has no XML declaration, so
    // the mark is what tells the reader the encoding.
    const auto in = [](const char* codec, const QString& text) { return QTextCodec::codecForName(codec)->fromUnicode(text); };
    // Elements a scan of the bytes would not see: UTF-7 writes '<' as "+ADw-".
    const QByteArray hidden =
        "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + envelope.arg(QString("+ADw-a/+AD4-").repeated(50000)).toLatin1();
    // A limit of 100 nodes is ample for the readable rows, which hold a handful of elements, and
    // far below the 50,000 in the hidden one.
    XmlBounds bounds;
    bounds.maxNodes = 100;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* fault;   // null: read
    } rows[] = {
        { "UTF-8", envelope.arg(word).toUtf8(), nullptr },
        { "declared ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + in("ISO-8859-1", envelope.arg(word)),
          nullptr },
        { "UTF-16 with a mark", in("UTF-16", envelope.arg(word)), nullptr },
        { "UTF-7 hiding elements", hidden, "an answer in UTF-7" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QtSoapMessage message;
        EXPECT_EQ(message.setContent(row.bytes, bounds), row.fault == nullptr);
        if (row.fault) {
            EXPECT_EQ(QtSoapMessage::Client, message.faultCode());
            // The fault must name the encoding. This shows that the answer was refused for being
            // in UTF-7, and not because of the node limit or a syntax error.
            EXPECT_TRUE(message.faultString().contains(row.fault)) << message.faultString().toStdString();
        } else {
            EXPECT_FALSE(message.isFault()) << message.faultString().toStdString();
            EXPECT_EQ(word, message.returnValue().toString());
        }
    }
}

// A reply that has ended without an error, as Qt may report one whose
// connection closed before the length it announced had come.
class EndedReply : public QNetworkReply
{
public:
    // The reply is complete from the start: status 200, the body ready to read and the finished
    // flag set. setFinished() emits no signal, so the test has to start the reading itself. An
    // empty announcedLength leaves the header out altogether.
    EndedReply(const QByteArray& body, const QByteArray& announcedLength) : body(body)
    {
        setRawHeader("Content-Type", "text/xml");
        if (!announcedLength.isEmpty())
            setRawHeader("Content-Length", announcedLength);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        // QIODevice refuses to read from a device that is not open.
        open(QIODevice::ReadOnly);
        setFinished(true);
    }
    void abort() override {}
    bool isSequential() const override { return true; }
    // The base class counts the bytes QIODevice has already taken into its own buffer. Without
    // them the reader would be told too little once part of the body had been buffered.
    qint64 bytesAvailable() const override { return body.size() - offset + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Never more than is left: with a body of 10 bytes, an offset of 8 and room for 16, 2
        // bytes are copied. At the end the count is 0.
        const qint64 count = qMin(maxSize, static_cast<qint64>(body.size()) - offset);
        memcpy(data, body.constData() + offset, static_cast<size_t>(count));
        offset += count;
        return count;
    }

private:
    QByteArray body;
    qint64 offset = 0;
};

// An answer shorter than its announced length is a lost connection, not a
// bad answer, however Qt reports its end.
TEST(SoapLayer, AnAnswerCutShortIsALostConnection)
{
    // The size of this text is the length announced in two of the rows; cutting off its last byte
    // takes away only the final '>'.
    const QByteArray whole = "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                             "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                             "<ns1:pingResponse xmlns:ns1=\"urn:z\"><return>1</return></ns1:pingResponse>"
                             "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    // Five bytes against an announced 100000 is an obvious cut, and one byte less is the smallest
    // there can be. With no length announced there is nothing to compare, so the answer counts as
    // whole.
    const struct {
        const char* name;
        QByteArray body;
        QByteArray announced;
        bool cut;
    } rows[] = {
        { "cut after its head", "<?xml", "100000", true },
        { "one byte short", whole.left(whole.size() - 1), QByteArray::number(whole.size()), true },
        { "whole", whole, QByteArray::number(whole.size()), false },
        { "no length announced", whole, QByteArray(), false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QtSoapHttpTransport transport;
        auto* reply = new EndedReply(row.body, row.announced);
        // The transport lets its reply go once answered.
        QPointer<EndedReply> alive(reply);
        int answers = 0;
        bool fault = false;
        bool markedCut = false;
        // The signal is overloaded, hence qOverload. The mark is read inside the handler because
        // the reply may be gone by the time the wait below ends.
        QObject::connect(&transport, qOverload<const QtSoapMessage&>(&QtSoapHttpTransport::responseReady),
                         [&](const QtSoapMessage& message) {
                             ++answers;
                             fault = message.isFault();
                             markedCut = reply->property(QtSoapHttpTransport::CutShortProperty).toBool();
                         });
        // Asked directly with the number of bytes received, before the transport has read anything
        // from the reply.
        EXPECT_EQ(QtSoapHttpTransport::isCutShort(reply, row.body.size()), row.cut);
        // Called by name through the meta-object. The transport lives in this thread, so the call
        // runs at once and has returned before the wait begins.
        ASSERT_TRUE(QMetaObject::invokeMethod(&transport, "readResponse", Q_ARG(QNetworkReply*, reply)));
        // A readable answer is parsed off the window's thread and comes later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, 30000));
        // A cut answer must be reported once, not first as cut and then again as unreadable.
        ASSERT_EQ(answers, 1);
        // A lost connection and a bad answer both arrive as faults; the property on the reply is
        // what tells them apart.
        EXPECT_EQ(markedCut, row.cut);
        EXPECT_EQ(fault, row.cut);
        // If the transport has already deleted the reply, the QPointer is null and this does
        // nothing. Otherwise the reply is freed here, and Qt drops a deletion still pending for
        // it.
        delete alive.data();
    }
}

TEST(GzipDecoder, ChecksTheStreamAndNeverTrustsItsSizeField)
{
    QByteArray plain;
    for (int i = 0; i < 20000; ++i)
        plain += "línea " + QByteArray::number(i) + '\n';
    const QByteArray gzip = GzipEncoding::compress(plain);
    // Output from before must be replaced on success and, as the rows below show, kept on failure.
    QByteArray out("unchanged");
    ASSERT_TRUE(GzipDecoder::decompress(gzip, out));
    EXPECT_EQ(plain, out);

    // A gzip stream ends with the size of its content modulo 2^32. That field is only a claim: it
    // may neither decide how much memory is taken nor pass when it is wrong. In "over the cap" the
    // stream itself is good and the limit is one byte below its content. "header only" keeps the
    // 10 bytes of the fixed gzip header.
    const struct {
        const char* name;
        QByteArray data;
        qint64 cap;
    } bad[] = {
        {"corrupt", GzipEncoding::corrupt(gzip), GzipDecoder::DefaultMaxBytes},
        {"truncated", GzipEncoding::truncate(gzip), GzipDecoder::DefaultMaxBytes},
        {"claims 4 GiB", GzipEncoding::withClaimedSize(gzip, 0xFFFFFFFFu), GzipDecoder::DefaultMaxBytes},
        {"claims too little", GzipEncoding::withClaimedSize(gzip, 10), GzipDecoder::DefaultMaxBytes},
        {"over the cap", gzip, plain.size() - 1},
        {"not gzip", plain, GzipDecoder::DefaultMaxBytes},
        {"empty", QByteArray(), GzipDecoder::DefaultMaxBytes},
        {"header only", gzip.left(10), GzipDecoder::DefaultMaxBytes},
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.name);
        QString why;
        // Set again for each row, so that a row which did write to the output cannot affect the
        // next.
        out = "unchanged";
        EXPECT_FALSE(GzipDecoder::decompress(row.data, out, &why, row.cap));
        // Data that fails late, as a truncated stream does, may already have been partly inflated;
        // none of it may reach the caller.
        EXPECT_EQ(QByteArray("unchanged"), out);
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(ServiceCodes, OutputCodesErrorRowsAndNames)
{
    // Positive 5 is a success with a warning, 0 a plain success. Some negative codes just lose
    // their sign (-302 gives 302), others have a number of their own (-110 gives 306). Both -999
    // and -1 give 300, so a client code cannot always be turned back into the service's.
    const struct {
        int outputCode;
        int errCode;
        bool warning;
    } rows[] = {{5, 0, true},      {0, 0, false},     {-110, 306, false}, {-121, 121, false}, {-201, 307, false},
                {-202, 308, false}, {-302, 302, false}, {-306, 309, false}, {-308, 311, false}, {-317, 317, false},
                {-320, 320, false}, {-401, 304, false}, {-999, 300, false}, {-1, 300, false}};
    for (const auto& row : rows) {
        // Starts as false, so the first row proves that the call sets it and the others that they
        // leave it unset.
        bool warning = false;
        EXPECT_EQ(row.errCode, mapOutputCode(row.outputCode, warning)) << row.outputCode;
        EXPECT_EQ(row.warning, warning) << row.outputCode;
    }
    // Error 0 has no message and gives -1, which must not be used as an index. Different errors
    // may share a message: 2, 302 and 300 all give 37.
    const QList<QPair<int, int>> messageRows{{0, -1}, {1, 34}, {2, 37}, {3, 36}, {301, 38}, {302, 37},
                                             {303, 39}, {304, 42}, {305, 41}, {309, 47}, {300, 37}};
    for (const auto& row : messageRows)
        EXPECT_EQ(row.second, errorMessageIndex(row.first)) << row.first;
    EXPECT_EQ(1, operationCode(QStringLiteral("LOGIN")));
    EXPECT_EQ(25, operationCode(QStringLiteral("searchnodelay")));
    EXPECT_EQ(0, operationCode(QString()));
}

TEST(ServiceCodes, EndpointsAndServiceAddresses)
{
    // The endpoints are static and so shared with the other tests of the program; they are reset
    // before their values are compared.
    ServiceEndpoints::reset();
    EXPECT_EQ(QStringLiteral("/ws/searchService.php"), ServiceEndpoints::path(25));
    // The method called on the service need not match the operation's name: 25 is the code of
    // "SearchNoDelay".
    EXPECT_EQ(QStringLiteral("doNotDelaySearch"), ServiceEndpoints::method(25));
    EXPECT_EQ(QStringLiteral("getContents"), ServiceEndpoints::method(14));
    // A code without an endpoint gives an empty text and no failure. Code 0 matters most, being
    // what operationCode() returns for an unknown name.
    EXPECT_TRUE(ServiceEndpoints::path(0).isEmpty());
    EXPECT_TRUE(ServiceEndpoints::method(21).isEmpty());
    EXPECT_TRUE(ServiceEndpoints::path(100).isEmpty());

    TestingSettings* testing = TestingSettings::instance();
    // Holds only while the shared settings still have their default scheme and server, which is
    // why tests that change them must put them back.
    EXPECT_EQ(QStringLiteral("http://%1/ws/contentOrderService.php").arg(TestingSettings::defaultServerUrl()),
              ServerInterface::buildServiceUrl(QStringLiteral("/ws/contentOrderService.php")));
    testing->setServerUrl(QStringLiteral("127.0.0.1:8081"));
    testing->setServerScheme(QStringLiteral("https"));
    EXPECT_EQ(QStringLiteral("https://127.0.0.1:8081/ws/ping.php"),
              ServerInterface::buildServiceUrl(QStringLiteral("/ws/ping.php")));
    // The settings object outlives this test. The checks above are EXPECT and not ASSERT, so a
    // failed one does not skip this.
    testing->setServerScheme(QStringLiteral("http"));
    testing->setServerUrl(TestingSettings::defaultServerUrl());
}

// The openssl command seals and opens tokens the way the client does.
class TokenCipher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        // A skip in SetUp() also keeps the test body from running, so run() is never called with
        // an empty program path.
        if (openssl.isEmpty())
            GTEST_SKIP() << "openssl command not installed";
    }

    QByteArray run(const QStringList& arguments, const QByteArray& input)
    {
        QProcess process;
        process.start(openssl, arguments);
        process.write(input);
        // Closing the input tells openssl that the data is complete; otherwise it would go on
        // waiting for more until the time-out below.
        process.closeWriteChannel();
        process.waitForFinished(10000);
        // A failure is only recorded here. The output is returned all the same, and the caller's
        // comparison then fails too.
        EXPECT_EQ(0, process.exitCode()) << process.readAllStandardError().constData();
        return process.readAllStandardOutput();
    }

    QString openssl;
};

TEST_F(TokenCipher, OpensslSealedTokensOpenInTheClientAndTheReverse)
{
    const QByteArray prefix = "Q7kz2LmPx0AbC";
    // The key is the message's 13-character prefix followed by the fixed part, in hex as -K wants
    // it. AES-256 uses 32 bytes, which leaves room for 19 after the prefix.
    const QByteArray key = (prefix + QByteArray(ZeltoKeys::kTextCipherKeyPart)).toHex();
    const QByteArray token = "session-42-\xc3\xa9";
    // The digest is taken over the UTF-8 bytes of the token and appended as 32 hex digits before
    // sealing.
    const QByteArray digest = QCryptographicHash::hash(token, QCryptographicHash::Md5).toHex();
    const QByteArray body =
        run({"enc", "-aes-256-ecb", "-K", QString::fromLatin1(key), "-nosalt", "-base64", "-A"}, token + digest).trimmed();
    QByteArray plain;
    // A sealed message is the prefix in clear followed by the base64 text. Opening it must give
    // the token alone, without the digest.
    ASSERT_TRUE(openMessage(prefix + body, plain));
    EXPECT_EQ(token, plain);

    QByteArray sealed;
    ASSERT_TRUE(sealMessage(token, sealed));
    // sealMessage() chooses its own prefix, so the key for openssl has to be made from the first
    // 13 characters of its result.
    const QByteArray theirKey = (sealed.left(13) + QByteArray(ZeltoKeys::kTextCipherKeyPart)).toHex();
    const QByteArray opened =
        run({"enc", "-d", "-aes-256-ecb", "-K", QString::fromLatin1(theirKey), "-nosalt", "-base64", "-A"},
            sealed.mid(13));
    // openssl knows nothing of the digest, so here it is still at the end of the text.
    EXPECT_EQ(token + QCryptographicHash::hash(token, QCryptographicHash::Md5).toHex(), opened);
}

}  // namespace
