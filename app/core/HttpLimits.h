#pragma once

#include <QtGlobal>

// What one HTTP answer may cost before it is refused. Every request made
// through NetworkAccess is held to these, whatever its caller asks for.
struct HttpLimits {
    // A real answer has a few dozen header lines of a few hundred bytes.
    int headerLines = 200;
    int headerBytes = 64 * 1024;
    // The body as it arrives (never inflated by the transport), unless the
    // caller reads it under a cap of its own (ReplyBodyReader).
    int bodyMegabytes = 64;
    // From the start of the request to the end of its body; a request may
    // ask for longer (NetworkAccess::TimeoutAttribute).
    int timeoutMsecs = 120 * 1000;
    int connectMsecs = 30 * 1000;
};
