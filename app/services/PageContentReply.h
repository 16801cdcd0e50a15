#pragma once

#include <QByteArray>
#include <QPointer>
#include <QStringList>

#include <memory>

#include "core/PageLimits.h"
#include "services/BufferedReply.h"

class MarkupScan;
class PagePictureBudget;

// A reply of the web pages' network access, around the capped transfer:
// the engine sees an answer only once its cost is known to be within
// PageLimits. A picture (by its signature, whatever its type) is held until
// its header tells its size and refused past the pixel budget; markup
// (HTML, XML, SVG) is held whole, scanned on a thread of the pool, cut
// before the tag that goes past the depth, and refused when its SVG would
// make more elements than the budget; in markup and style sheets, data:
// addresses past the same budgets are taken out (DataPictures). Anything
// else passes as it comes. A refusal is an error of the reply, logged once,
// so a picture shows as broken.
class PageContentReply : public BufferedReply
{
    Q_OBJECT

public:
    // Takes `inner` (the transfer's own reply) over. Its pictures, and
    // those in data: addresses of its markup, take their pixels from
    // `pictures`, the budget of the page's document (none: no such bound).
    PageContentReply(QNetworkReply* inner, const PageLimits& limits,
                     std::shared_ptr<PagePictureBudget> pictures = nullptr, QObject* parent = nullptr);
    ~PageContentReply() override;

    void abort() override;
    void close() override;
    void ignoreSslErrors() override {}

protected:
    void bufferRead() override;

private slots:
    void takeHeaders();
    void takeBody();
    void innerFinished();

private:
    // Picture: held until its signature and size tell; Markup: held whole,
    // then Scanning on a thread of the pool.
    enum Mode { Undecided, Picture, Markup, Scanning, Passing };

    void decide();
    void checkPicture(bool atEnd);
    void notPicture(bool atEnd);
    void checkMarkup();
    void markupScanned(QByteArray text, const QByteArray& contentType, const MarkupScan& scan,
                       const QStringList& refusedData, int transforms, quint64 dataPixels);
    void deliverHeaders();
    void deliver(const QByteArray& bytes);
    void refuse(const QString& why);

    QPointer<QNetworkReply> m_inner;
    PageLimits m_limits;
    std::shared_ptr<PagePictureBudget> m_pictures;
    Mode m_mode = Undecided;
    QByteArray m_held;    // what the engine has not been shown yet
    bool m_headersTaken = false;
    bool m_headersDelivered = false;
    // How the transfer ended, for the end of a scan.
    NetworkError m_innerError = NoError;
    QString m_innerErrorText;
};
