// Result pages: result text to page, post-processing, loading, load steps
// and their timing line.
#include "mainwindow/MainWindow.h"

#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "mainwindow/QZeltoWebView.h"
#include "mainwindow/ScriptEscape.h"
#include "mainwindow/XslPageMaker.h"
#include "mainwindow/XslTransform.h"
#include "offline/PageText.h"
#include "platform/AtomicSaveDevice.h"
#include "services/ServerInterface.h"
#include "services/Stopwatch.h"
#include "ui_MainWindow.h"

#include <QCompleter>
#include <QStringListModel>
#include <QWebFrame>
#include <QWebSettings>

namespace {

const QUrl resourceBase(QStringLiteral("qrc:/root/resources/"));

// Set when a page was handed to the view and its timing line is not written yet.
bool pageLoadPending = false;
int resultTextKiB = 0;
int resultPageKiB = 0;

// The shipped limits, or the developer's (testing_settings.xml).
XslLimits resultPageLimits()
{
    const TestingSettings* testing = TestingSettings::instance();
    XslLimits limits;
    const struct { int overridden; int& limit; } rows[] = {
        { testing->xslTimeMsecs(), limits.timeMsecs },
        { testing->xslStringBytes(), limits.stringBytes },
        { testing->xslTreeNodes(), limits.treeNodes },
        { testing->xslTreeBytes(), limits.treeBytes },
        { testing->xslSheetElements(), limits.sheetElements },
        { testing->xslSheetAttributeChars(), limits.sheetAttributeChars },
        { testing->xslSheetTotalAttributeChars(), limits.sheetTotalAttributeChars },
    };
    for (const auto& row : rows) {
        if (row.overridden > 0)
            row.limit = row.overridden;
    }
    return limits;
}

// The text zoom of a page the offline engine made for the result text
// size, 1 (very small) to 5 (very large); another number reads as 3. The
// engine's pages carry sizes of their own in every unit, so the view scales
// their text; the service's pages get the size through its style text.
qreal engineTextZoom(int textSize)
{
    static const qreal zooms[] = { 0.75, 0.875, 1.0, 1.25, 1.5 };
    return textSize >= 1 && textSize <= 5 ? zooms[textSize - 1] : 1.0;
}

} // namespace

QString MainWindow::currentXsl() const
{
    return xslByLanguage.value(Settings::instance()->language());
}

void MainWindow::beginPageTiming()
{
    if (replyAwaitingPage) {
        replyAwaitingPage = false;
        return;
    }
    // A page shown again (back, forward, another tab or language) or a local
    // page sent no request: its line reports no preparation or server time,
    // and its processing starts now, not at the last search's reply.
    prepareStopwatch.start();
    prepareStopwatch.stop();
    serverStopwatch.start();
    serverStopwatch.stop();
    processStopwatch.start();
}

void MainWindow::showResults(const QString& resultText, const QString& xsl)
{
    beginPageTiming();
    if (resultText.startsWith(QLatin1String("<!DOCTYPE"))) {
        showResultPage(resultText, resultText, xsl, engineTextZoom(Settings::instance()->searchPreferences().textSize));
        return;
    }
    // The page is made away from the window, which goes on answering; a page
    // loaded meanwhile (a later search's, a local one) abandons it.
    xslPages->make(resultText, xsl, resultPageLimits(),
                   [this, resultText, xsl](bool made, const QString& page, const QString& why) {
                       if (made)
                           showResultPage(resultText, page, xsl);
                       else
                           showRenderError(why);
                   });
}

void MainWindow::showResultPage(const QString& resultText, QString page, const QString& xsl, qreal textZoom)
{
    escapeSelectedServiceWords(page);

    const TestingSettings* testing = TestingSettings::instance();
    dumpToFile(testing->outputXsl(), xsl);
    dumpToFile(testing->outputHtml(), page);
    insertDovodirJavascript(page, captureScripts);
    replaceDynamicCss(page, dynamicCss);
    dumpToFile(testing->outputHtmlReplaced(), page);
    const QString finalPage = fixEntitiesAndInjectScript(page);

    processStopwatch.stop();
    renderStopwatch.start();
    resultTextKiB = resultText.size() >> 10;
    resultPageKiB = finalPage.size() >> 10;
    loadPage(finalPage, true, true, textZoom);
}

void MainWindow::showRenderError(const QString& why)
{
    AppLog::instance()->system()->warn("Error xsl-translating results: %1", why);
    processStopwatch.stop();
    loadPage(fixEntitiesAndInjectScript(localPage(unableToShowPages)), true, false);
}

void MainWindow::showLocalPage(const QString& page)
{
    beginPageTiming();
    const QString finalPage = fixEntitiesAndInjectScript(page);
    processStopwatch.stop();
    renderStopwatch.start();
    resultTextKiB = page.size() >> 10;
    resultPageKiB = finalPage.size() >> 10;
    loadPage(finalPage, true, true);
}

void MainWindow::loadPage(const QString& page, bool withLoadSteps, bool countsAsResult, qreal textZoom)
{
    if (xslPages)
        xslPages->abandon();
    QWebView* view = ui->webView;
    disconnect(view, &QWebView::loadFinished, this, &MainWindow::slotWebViewLoadFinishedStep1);
    disconnect(view, &QWebView::loadFinished, this, &MainWindow::slotWebViewLoadFinishedStep2);
    pageLoadPending = countsAsResult;
    if (withLoadSteps)
        connect(view, &QWebView::loadFinished, this, &MainWindow::slotWebViewLoadFinishedStep1);
    view->settings()->setAttribute(QWebSettings::ZoomTextOnly, true);
    view->setZoomFactor(textZoom);
    ui->webView->setHtml(page, resourceBase);
}

void MainWindow::runInResultsView(const QString& script)
{
    ui->webView->page()->mainFrame()->evaluateJavaScript(script);
}

void MainWindow::showWaitingImage() { runInResultsView(QStringLiteral("showWaitingImage();")); }
void MainWindow::hideWaitingImage() { runInResultsView(QStringLiteral("hideWaitingImage();")); }
void MainWindow::insertWaitingImage() { runInResultsView(QStringLiteral("insertWaitingImage();")); }

void MainWindow::slotWebViewLoadFinishedStep1(bool ok)
{
    disconnect(ui->webView, &QWebView::loadFinished, this, &MainWindow::slotWebViewLoadFinishedStep1);
    connect(ui->webView, &QWebView::loadFinished, this, &MainWindow::slotWebViewLoadFinishedStep2,
            Qt::UniqueConnection);
    insertWaitingImage();
    // QtWebKit reports one load-finished per page: the page is loaded now,
    // so its timing line is written now rather than at the next page. A
    // second notification finds nothing pending.
    writeTimingLine(ok);
}

void MainWindow::slotWebViewLoadFinishedStep2(bool ok)
{
    disconnect(ui->webView, &QWebView::loadFinished, this, &MainWindow::slotWebViewLoadFinishedStep2);
    writeTimingLine(ok);
}

void MainWindow::writeTimingLine(bool ok)
{
    if (!pageLoadPending)
        return;
    pageLoadPending = false;
    renderStopwatch.stop();
    QString values = QString("%1;%2;%3;%4;%5;%6;%7")
                         .arg(resultTextKiB)
                         .arg(resultPageKiB)
                         .arg(captureStopwatch.milliseconds())
                         .arg(prepareStopwatch.milliseconds())
                         .arg(serverStopwatch.milliseconds())
                         .arg(processStopwatch.milliseconds())
                         .arg(renderStopwatch.milliseconds());
    if (TestingSettings::instance()->showWordAndContext())
        values += QString(";%1;%2").arg(lastSearchWord, lastSearchContext);
    AppLogger* log = AppLog::instance()->system();
    if (ok)
        log->info("OK - Finished loading a web page containing search results [ " + values + " ]");
    else
        log->error("Failure loading a web page containing search results [ " + values + " ]");
}

void MainWindow::slotXslResultsReceived(Language::LangEnum language, const QString& xsl)
{
    xslByLanguage.insert(language, xsl);
}

void MainWindow::slotCssChanged(const QString& css)
{
    dynamicCss = css;
    refreshSearchView();
}

void MainWindow::slotSaveScrollPosition()
{
    if (!searchHistory.isEmpty())
        searchHistory.current().setScrollPosition(ui->webView->page()->mainFrame()->scrollBarValue(Qt::Vertical));
}

void MainWindow::slotSetScrollPosition()
{
    if (!searchHistory.isEmpty())
        ui->webView->page()->mainFrame()->setScrollBarValue(Qt::Vertical, searchHistory.current().scrollPosition());
}

void MainWindow::clearCacheInfo()
{
    searchHistory.clear();
    if (QCompleter* completer = ui->lineEditTerm->completer()) {
        if (auto* model = qobject_cast<QStringListModel*>(completer->model()))
            model->setStringList(QStringList { QString() });
    }
    loadPage(fixEntitiesAndInjectScript(QStringLiteral("<html><head></head><body></body></html>")), false, false);
    ServerInterface::instance()->clearLastContentsData();
}

void MainWindow::dumpToFile(const QString& path, const QString& text)
{
    if (path.isEmpty())
        return;
    QString error;
    if (!AtomicSaveDevice::save(path, text.toUtf8(), AtomicSave::kDefaultMode, &error))
        AppLog::instance()->system()->warn("Unable to write the file '%1': %2", path, error);
}
