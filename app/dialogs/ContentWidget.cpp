/*
 * Shows one content in three looks: the cached picture of its current state, a plain card with the
 * name over it, or a plain card with the description as its back. The setters only store values,
 * and the picture is chosen again in updateCoverImage, which reads the image cache and falls back
 * to the card. The check box is the only store of the enabled state. A click on it redraws the
 * cover, logs an event and emits the signal, while a state set from code does none of these.
 */
#include "dialogs/ContentWidget.h"

#include <QImage>
#include <QPixmap>
#include <QtMath>

#include "dialogs/FramePictures.h"
#include "services/Analytics.h"
#include "services/ContentImages.h"
#include "ui_ContentWidget.h"

namespace {

const char* const kTextStyle = "QLabel{color:#333333;font-weight: bold;font-size:10px;padding-right:10px;}";

} // namespace

ContentWidget::ContentWidget(QWidget* container)
    : QWidget(container)
    , ui(new Ui::ContentWidgetClass)
    , container(container)
{
    initDialogPictures();
    ui->setupUi(this);
    // Has to follow setupUi, since it writes to the form's label and buttons. No refresh is asked
    // for, as neither name nor image address is known yet.
    setFlipped(false, false);
    connect(ui->checkBoxActive, &QCheckBox::clicked, this, &ContentWidget::checkBoxClicked);
    connect(ui->pushButtonShowBack, &QPushButton::clicked, this, &ContentWidget::showBackButtonClicked);
    connect(ui->pushButtonShowFront, &QPushButton::clicked, this, &ContentWidget::showFrontButtonClicked);
    ui->pushButtonShowFront->hide();
}

ContentWidget::~ContentWidget()
{
    delete ui;
}

// Builds the form once on a throwaway widget to read the label's size, so later calls only scale
// it. Sides are rounded up: 70 at a ratio of 1.25 gives 87.5, so 88. Without a window the ratio is
// 1.
QSize ContentWidget::shownCoverSize(const QWidget* window)
{
    // The form fixes the cover's size.
    static const QSize shown = [] {
        QWidget probe;
        Ui::ContentWidgetClass form;
        form.setupUi(&probe);
        return form.labelImage->size();
    }();
    const qreal ratio = window ? window->devicePixelRatioF() : 1.0;
    return QSize(qCeil(shown.width() * ratio), qCeil(shown.height() * ratio));
}

void ContentWidget::setName(const QString& text)
{
    name = text;
    if (!flipped)
        ui->labelText->setText(name);
}

// With `refresh` false the address is only stored, so a caller can set both addresses and the
// state first and then draw once.
void ContentWidget::setEnabledImageUrl(const QString& url, bool refresh)
{
    enabledImageUrl = url;
    if (refresh)
        updateCoverImage(isActive());
}

void ContentWidget::setDisabledImageUrl(const QString& url, bool refresh)
{
    disabledImageUrl = url;
    if (refresh)
        updateCoverImage(isActive());
}

bool ContentWidget::isActive() const
{
    return ui->checkBoxActive->isChecked();
}

QString ContentWidget::shownText() const
{
    return ui->labelText->text();
}

void ContentWidget::setActive(bool active)
{
    ui->checkBoxActive->setToolTip(active ? tr("Desactivar diccionario") : tr("Activar diccionario"));
    // setChecked does not emit clicked, so checkBoxClicked does not run. The picture stays that of
    // the old state until the caller calls updateCoverImage.
    ui->checkBoxActive->setChecked(active);
}

// Sets the picture only. The text over it is the caller's: the name on the front, the description
// on the back.
void ContentWidget::showPlainCard(bool active)
{
    ui->labelImage->setPixmap(QPixmap(active ? QStringLiteral(":/root/resources/img/content_front_enabled.png")
                                             : QStringLiteral(":/root/resources/img/content_front_disabled.png")));
    downloadedImageShown = false;
}

void ContentWidget::updateCoverImage(bool active)
{
    // The back keeps its card and description even if a cover arrives meanwhile; turning to the
    // front with a refresh picks the new image up.
    if (flipped)
        return;
    const QString& url = active ? enabledImageUrl : disabledImageUrl;
    // Only a cover the cache holds is read: asking for a missing one would
    // mark it as known and keep it from ever being downloaded.
    ContentImages* cache = ContentImages::instance();
    const QImage image = !url.isEmpty() && cache->contains(url) ? cache->image(url) : QImage();
    if (image.isNull()) {
        showPlainCard(active);
        ui->labelText->setText(name);
        return;
    }
    ui->labelText->clear();
    ui->labelImage->setPixmap(QPixmap::fromImage(image));
    downloadedImageShown = true;
}

void ContentWidget::setFlipped(bool back, bool refresh)
{
    // Set before the refresh below, because updateCoverImage does nothing while the cover counts
    // as flipped.
    flipped = back;
    // On the front this is provisional: the refresh clears the name again when a downloaded image
    // is shown.
    ui->labelText->setText(back ? description : name);
    ui->labelText->setStyleSheet(QString::fromLatin1(kTextStyle));
    if (!back) {
        ui->pushButtonShowBack->show();
        ui->checkBoxActive->show();
        ui->pushButtonShowFront->hide();
        if (refresh)
            updateCoverImage(isActive());
    } else {
        ui->pushButtonShowBack->hide();
        ui->checkBoxActive->hide();
        ui->pushButtonShowFront->show();
        showPlainCard(isActive());
    }
}

void ContentWidget::showBackButtonClicked()
{
    setFlipped(true, true);
}

void ContentWidget::showFrontButtonClicked()
{
    setFlipped(false, true);
}

void ContentWidget::checkBoxClicked()
{
    // The box has already changed when clicked arrives, so this is the new state.
    const bool active = isActive();
    updateCoverImage(active);
    if (active) {
        ui->checkBoxActive->setToolTip(tr("Desactivar diccionario"));
        Analytics::instance()->event(QStringLiteral("UI.Library.ContentEnabled"));
    } else {
        ui->checkBoxActive->setToolTip(tr("Activar diccionario"));
        Analytics::instance()->event(QStringLiteral("UI.Library.ContentDisabled"));
    }
    emit signalContentSetActive(active);
}
