#pragma once

class QString;

// The ServerInterface::OpCode of an operation name such as "Login" or
// "GetContents", compared without regard to case; 0 for an unknown name.
int operationCode(const QString& name);

// The row of the shared message table ("GlobalText") that tells the user
// about an error code; -1 for success.
int errorMessageIndex(int errCode);
