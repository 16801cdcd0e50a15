#pragma once

#include <QMutex>
#include <QString>

#include "StandInService.h"

// The outside web look-ups of the result tabs, answering in the forms the
// look-up pages read:
// - GET /language/translate/v2 (query key, source, target, callback, q):
//   JSONP with the fixture "lookups/translate-*.json" of the chosen answer;
// - GET /dictionary/json (callback, q, sl, tl, restrict, client): JSONP with
//   "lookups/define-<q>.json" when that fixture exists (found), else
//   "lookups/define-none.json" (not found);
// - GET /jsapi (key): the image search library script "lookups/jsapi.js";
// - GET /images/search (q, rsz, imgsz, start, callback): JSONP with
//   "lookups/images-<q>.json" or "lookups/images-none.json";
// - GET /images/thumb-N.svg: the thumbnails.
// A callback name other than letters, digits, "_" and "." gets 400. The
// request record keeps every query; silence and delays are the server's
// behaviour knobs.
class LookupStandIn : public StandInService
{
public:
    enum TranslationAnswer {
        TranslationOk,
        TranslationBadLanguage,   // error code 400
        TranslationDailyLimit,    // error code 403
        TranslationOtherError,    // error code 500
        TranslationWrongCallback, // a good answer to a callback of another name
        TranslationMarkup,        // a translated text holding script and markup
        TranslationHuge,          // a translated text of about a megabyte
        TranslationWordByWord     // the text asked about, each word through the glossary, its markup kept
    };

    bool handles(const HttpRequest& request) const override;
    void answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                RecordedRequest& record) override;

    void setFixtureFolder(const QString& folder);
    void setTranslationAnswer(TranslationAnswer answer);

private:
    mutable QMutex m_mutex;
    QString m_fixtureFolder;
    TranslationAnswer m_translationAnswer = TranslationOk;
};
