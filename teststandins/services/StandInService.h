#pragma once

struct Behaviour;
struct HttpRequest;
struct HttpResponse;
struct RecordedRequest;

// One service of a stand-in server: it claims the requests of its paths and
// answers them from its fixtures. answer() runs on the server's thread, so a
// service guards the state that tests change from theirs.
class StandInService
{
public:
    virtual ~StandInService() = default;

    virtual bool handles(const HttpRequest& request) const = 0;
    // Fills the response and adds what it learnt of the request to `record`.
    virtual void answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                        RecordedRequest& record) = 0;
};
