#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

#include "HttpExchange.h"
#include "StandInService.h"

// A stand-in service that answers each of its paths with a fixed content
// type (none when empty) and body; tests set them, from any thread.
class FixedAnswers : public StandInService
{
public:
    void set(const QByteArray& path, const QByteArray& type, const QByteArray& body)
    {
        QMutexLocker lock(&m_mutex);
        m_answers[path] = qMakePair(type, body);
    }
    bool handles(const HttpRequest& request) const override
    {
        QMutexLocker lock(&m_mutex);
        return m_answers.contains(request.path);
    }
    void answer(const HttpRequest& request, const Behaviour&, HttpResponse& response, RecordedRequest&) override
    {
        QMutexLocker lock(&m_mutex);
        const auto answer = m_answers.value(request.path);
        if (!answer.first.isEmpty())
            response.headers.append(qMakePair(QByteArray("Content-Type"), answer.first));
        response.body = answer.second;
    }

private:
    mutable QMutex m_mutex;
    QHash<QByteArray, QPair<QByteArray, QByteArray>> m_answers;
};
