#pragma once

#include <QMutex>
#include <QString>

#include "StandInService.h"

// The pronunciation sounds that result pages link to: GET
// /zd2/audio/<word>.wav answers the WAV file of that name from a folder
// (made at build time by standin_sound_maker), 404 for anything else.
class SoundStandIn : public StandInService
{
public:
    static constexpr const char* Path = "/zd2/audio/";

    bool handles(const HttpRequest& request) const override;
    void answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                RecordedRequest& record) override;

    void setFolder(const QString& folder);

private:
    mutable QMutex m_mutex;
    QString m_folder;
};
