#include "mainwindow/QZeltoWebView.h"

#include "mainwindow/WebActionTexts.h"
#include "pageguard/ScriptTimeLimit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebSettings>

QZeltoWebView::QZeltoWebView(QWidget* parent)
    : QWebView(parent)
{
    // Its first page may be the one that starts the web engine.
    ScriptTimeLimit::install();
    page()->settings()->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
}

void QZeltoWebView::setHtml(const QString& html, const QUrl& baseUrl)
{
    QWebView::setHtml(html, baseUrl);
}

void QZeltoWebView::keyPressEvent(QKeyEvent* event)
{
    QWebView::keyPressEvent(event);
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C)
        triggerPageAction(QWebPage::Copy);
}

void QZeltoWebView::paintEvent(QPaintEvent*)
{
    // Partial repaints left stale pieces of the frameless window's pages.
    QPaintEvent whole(QRect(QPoint(0, 0), QPoint(width(), height())));
    QWebView::paintEvent(&whole);
}

void QZeltoWebView::contextMenuEvent(QContextMenuEvent* event)
{
    const QWebHitTestResult hit = page()->mainFrame()->hitTestContent(event->pos());
    const bool onLink = !hit.linkUrl().isEmpty();
    if (hit.isContentSelected() && !onLink) {
        QWebView::contextMenuEvent(event);
        return;
    }
    if (onLink && hit.imageUrl().isEmpty()) {
        QMenu menu(this);
        // The action keeps the text of the last menu WebKit built, maybe in
        // another language.
        QAction* copy = pageAction(QWebPage::Copy);
        copy->setText(WebActionTexts::text(QWebPage::Copy));
        menu.addAction(copy);
        menu.exec(mapToGlobal(event->pos()));
        return;
    }
    // Plain text or an image link: no menu.
}

QWebView* QZeltoWebView::createWindow(QWebPage::WebWindowType)
{
    return nullptr;
}

// Kept in this object, so that programs that use no web view need no WebKit.
#include "moc_QZeltoWebView.cpp"
