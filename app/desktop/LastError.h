#pragma once

class QString;

// The calling thread's last system error (errno) as the log writes it:
// "Error <code>" and, when the system has a message for the code,
// " -> <message>". *noError, when given, tells whether the code is 0.
QString lastErrorText(bool* noError = nullptr);

// Nothing when the last error code is 0 (empty text, no log line);
// otherwise logs "<context> : <error text>" as a warning and returns it.
QString logLastError(const QString& context);
