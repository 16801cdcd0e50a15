// Serves the stand-in services on fixed loopback ports, so that a person
// can use the program's online road on this machine:
//
//   zelto_services_standin [--port N] [--fixtures DIR] [--account USER:PASSWORD|any]
//                          [--sounds DIR] [--release DIR --release-version V] [--ca-out FILE]
//
// Port N: the web service, its style sheets, pages, look-ups, sounds and
// the analytics collector. Port N+1: the cover images. Port N+2: the update
// server over HTTPS, with a certificate authority made for this run (its
// certificate is copied to --ca-out for the program's developer override).
//
// Only the demo account (demo@example.org, password "demo1234") logs in,
// unless --account names another one or "any", which lets every user in.
// --release offers the files of a program folder as version V (four numbers,
// written into the libraries' version marks, plus a file of its own,
// release.txt) so that the program can update itself to that version.
//
// Point the program at it with the developer overrides (scripts/run.sh
// --online does so).

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <csignal>
#include <memory>

#include "AnalyticsCollectorStandIn.h"
#include "ContentCoverArt.h"
#include "CoverImageStandIn.h"
#include "LoopbackHttpServer.h"
#include "LookupStandIn.h"
#include "PageStandIn.h"
#include "SoundStandIn.h"
#include "StandInCertificates.h"
#include "StyleSheetStandIn.h"
#include "UpdateServerStandIn.h"
#include "WebServiceStandIn.h"

namespace {

// The collector's application id and key; scripts/run.sh gives the program
// the same pair through its developer overrides.
const QByteArray kAnalyticsId = "99001";
const QByteArray kAnalyticsKey = "standin-analytics-key-0123456789";

void quitOnSignal(int)
{
    QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv)
{
    // Covers are painted with fonts: a GUI application without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in web services on 127.0.0.1"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Port of the web service (default 18080); covers on the next one, "
                                     "updates (HTTPS) on the one after."),
                      QStringLiteral("port"), QStringLiteral("18080")});
    parser.addOption({QStringLiteral("fixtures"), QStringLiteral("Folder whose fixtures replace the built-in ones."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("account"),
                      QStringLiteral("The only account that logs in (user:password), or \"any\"; "
                                     "default demo@example.org:demo1234."),
                      QStringLiteral("account"), QStringLiteral("demo@example.org:demo1234")});
    parser.addOption({QStringLiteral("sounds"),
                      QStringLiteral("Folder of the pronunciation sounds (default: standin-sounds beside this program)."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("release"), QStringLiteral("Program folder offered as an update."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("release-version"), QStringLiteral("Version of the offered update."),
                      QStringLiteral("version")});
    parser.addOption({QStringLiteral("ca-out"),
                      QStringLiteral("Where to copy the certificate of the update server's authority."),
                      QStringLiteral("file")});
    parser.process(app);

    bool ok = false;
    const int port = parser.value(QStringLiteral("port")).toInt(&ok);
    if (!ok || port <= 0 || port > 65533) {
        QTextStream(stderr) << "zelto_services_standin: invalid port\n";
        return 2;
    }
    const QString fixtures = parser.value(QStringLiteral("fixtures"));
    auto webService = std::make_shared<WebServiceStandIn>();
    auto styleSheets = std::make_shared<StyleSheetStandIn>();
    webService->setFixtureFolder(fixtures);
    styleSheets->setFixtureFolder(fixtures);
    const QString account = parser.value(QStringLiteral("account"));
    if (!account.isEmpty() && account != QLatin1String("any"))
        webService->setAccount(account.section(QLatin1Char(':'), 0, 0), account.section(QLatin1Char(':'), 1));

    // Covers: a server of their own, one pair of images per content.
    LoopbackHttpServer coverServer;
    auto covers = std::make_shared<CoverImageStandIn>();
    coverServer.addService(covers);

    LoopbackHttpServer server;
    server.addService(webService);
    server.addService(styleSheets);
    auto pages = std::make_shared<PageStandIn>();
    pages->setFixtureFolder(fixtures);
    server.addService(pages);
    auto lookups = std::make_shared<LookupStandIn>();
    lookups->setFixtureFolder(fixtures);
    lookups->setTranslationAnswer(LookupStandIn::TranslationWordByWord);
    server.addService(lookups);
    auto sounds = std::make_shared<SoundStandIn>();
    sounds->setFolder(parser.isSet(QStringLiteral("sounds"))
                          ? parser.value(QStringLiteral("sounds"))
                          : QCoreApplication::applicationDirPath() + QStringLiteral("/standin-sounds"));
    server.addService(sounds);
    auto collector = std::make_shared<AnalyticsCollectorStandIn>(kAnalyticsId, kAnalyticsKey);
    collector->setFixtureFolder(fixtures);
    server.addService(collector);

    // Updates: HTTPS with a certificate authority of this run.
    StandInCertificates certificates;
    if (!certificates.isValid()) {
        QTextStream(stderr) << "zelto_services_standin: no certificates: " << certificates.error() << "\n";
        return 1;
    }
    LoopbackHttpServer updateServer;
    updateServer.useTls(certificates.serverCertificate(), certificates.serverKey());
    auto updates = std::make_shared<UpdateServerStandIn>();
    updateServer.addService(updates);
    const QString releaseVersion = parser.value(QStringLiteral("release-version"));
    if (parser.isSet(QStringLiteral("release"))
        && (releaseVersion.isEmpty()
            || !updates->publishRelease(parser.value(QStringLiteral("release")), releaseVersion))) {
        QTextStream(stderr) << "zelto_services_standin: cannot offer the release\n";
        return 2;
    }
    if (!coverServer.start(static_cast<quint16>(port + 1)) || !updateServer.start(static_cast<quint16>(port + 2))
        || !server.start(static_cast<quint16>(port))) {
        QTextStream(stderr) << "zelto_services_standin: cannot listen on 127.0.0.1:" << port << " to " << port + 2
                            << "\n";
        return 1;
    }
    // Only a stand-in that listens hands out its authority: the file may be
    // another one's that does.
    const QString caOut = parser.value(QStringLiteral("ca-out"));
    if (!caOut.isEmpty()) {
        QFile::remove(caOut);
        if (!QFile::copy(certificates.caPath(), caOut)) {
            QTextStream(stderr) << "zelto_services_standin: cannot write " << caOut << "\n";
            return 1;
        }
    }
    ContentCoverArt::serve(*covers, *webService, coverServer.hostAndPort());
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);
    QTextStream(stdout) << "Stand-in services listening on " << server.hostAndPort() << ", covers on "
                        << coverServer.hostAndPort() << ", updates on " << UpdateServerStandIn::baseUrl(updateServer)
                        << " (log in as "
                        << (account == QLatin1String("any") ? QStringLiteral("anyone") : account) << ")\n"
                        << Qt::flush;
    const int code = app.exec();
    server.stop();
    updateServer.stop();
    coverServer.stop();
    return code;
}
