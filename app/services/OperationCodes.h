#pragma once

class QString;

// The ServerInterface::OpCode of an operation name such as "Login" or
// "GetContents", compared without regard to case; 0 for an unknown name.
int operationCode(const QString& name);
