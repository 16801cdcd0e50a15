#include "dialogs/TermsConditionsWindow.h"

#include <QFile>
#include <QSize>
#include <QUrl>

#include "core/GuiUtils.h"
#include "core/Language.h"
#include "core/TestingSettings.h"
#include "dialogs/QZeltoWebPage.h"
#include "log/AppLog.h"
#include "platform/UrlOpener.h"
#include "ui_TermsConditionsWindow.h"

TermsConditionsWindow::TermsConditionsWindow(QWidget* parent, Qt::WindowFlags flags)
    : ResizablePopUpShapedwindow(parent, flags)
    , ui(new Ui::TermsConditionsWindowClass)
{
    ui->setupUi(this);
    createCloseButton(tr("Cerrar"));
    createMaximizeButton(tr("Maximizar"));
    createGripWidget();
    closeButton->setCursor(Qt::ArrowCursor);

    page = new QZeltoWebPage(ui->webView);
    ui->webView->setPage(page);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const QString path = pagePath(Language::instance()->language());
    QString html;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        html = QString::fromUtf8(file.readAll());
    else
        AppLog::instance()->system()->error(QStringLiteral("Unable to load %1").arg(path));
    ui->webView->setHtml(html, QUrl(QStringLiteral("qrc:/root/resources/")));
    page->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // The page opens web links itself; the mail links of our own terms go
    // to the mail program.
    connect(page, &QWebPage::linkClicked, this, [](const QUrl& url) {
        if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
            UrlOpener::instance()->openUrl(url);
    });
    if (!TestingSettings::instance()->webViewContextMenuEnabled())
        ui->webView->setContextMenuPolicy(Qt::NoContextMenu);

    setMinimumSize(710, 610);
    adjustSize();
    setMoveCursor(this, true);
    // The user may shrink it with the grip below the size it opens at.
    setMinimumSize(400, 400);
}

TermsConditionsWindow::~TermsConditionsWindow()
{
    delete ui;
}

QString TermsConditionsWindow::pagePath(int language)
{
    switch (language) {
    case Language::English:
        return QStringLiteral(":/root/resources/terms_conditions_en.html");
    case Language::Russian:
        return QStringLiteral(":/root/resources/terms_conditions_ru.html");
    case Language::Italian:
        return QStringLiteral(":/root/resources/terms_conditions_it.html");
    default:
        return QStringLiteral(":/root/resources/terms_conditions_es.html");
    }
}

// Kept in this object, so that programs that use no web view need no WebKit.
#include "moc_TermsConditionsWindow.cpp"
