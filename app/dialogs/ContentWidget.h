#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;

namespace Ui {
class ContentWidgetClass;
}

// One cover of the shelf: the content's cover image (or a plain card with
// its name), a check box that enables or disables the content and a button
// that turns the cover to its back, where the description is.
class ContentWidget : public QWidget
{
    Q_OBJECT

public:
    // `container` is the shelf, the widget's parent.
    explicit ContentWidget(QWidget* container);
    ~ContentWidget() override;

    // The size, in device pixels of `window`'s screen, a cover is shown at.
    static QSize shownCoverSize(const QWidget* window);

    void setServiceId(const QString& id) { serviceId = id; }
    const QString& getServiceId() const { return serviceId; }
    void setName(const QString& text);
    const QString& getName() const { return name; }
    void setDescription(const QString& text) { description = text; }
    void setEnabledImageUrl(const QString& url, bool refresh);
    void setDisabledImageUrl(const QString& url, bool refresh);
    void setNumberLabel(QLabel* label) { numberLabel = label; }
    QLabel* getNumberLabel() const { return numberLabel; }
    bool isActive() const;
    bool isFlipped() const { return flipped; }
    // Ticks or unticks the check box without a click.
    void setActive(bool active);
    // Shows the cached image of the state, or the plain card with the name.
    void updateCoverImage(bool active);
    // What the cover shows now: the text over it and whether a downloaded
    // image is shown.
    QString shownText() const;
    bool showsDownloadedImage() const { return downloadedImageShown; }

signals:
    void signalContentSetActive(bool active);

public slots:
    void checkBoxClicked();
    void showBackButtonClicked();
    void showFrontButtonClicked();
    void setFlipped(bool back, bool refresh = true);

private:
    void showPlainCard(bool active);

    Ui::ContentWidgetClass* ui;
    bool flipped = false;
    QString serviceId;
    QString name;
    QString description;
    QString enabledImageUrl;
    QString disabledImageUrl;
    QLabel* numberLabel = nullptr;
    QWidget* container;
    bool downloadedImageShown = false;
};
