#pragma once

#include <QWebView>

class QContextMenuEvent;
class QKeyEvent;
class QPaintEvent;
class QString;
class QUrl;

// The web view of the result and look-up pages: it always repaints whole,
// offers Copy only where it makes sense, copies with Ctrl+C and never opens
// a new window for a page.
class QZeltoWebView : public QWebView
{
    Q_OBJECT

public:
    explicit QZeltoWebView(QWidget* parent = nullptr);

    // Every page of the main window's views is loaded through here.
    virtual void setHtml(const QString& html, const QUrl& baseUrl);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QWebView* createWindow(QWebPage::WebWindowType type) override;
};
