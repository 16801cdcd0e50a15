#pragma once

class QString;

// The ServerInterfaceTypes::OpCode of an operation name such as "Login" or
// "GetContents", compared without regard to case; 0 for an unknown name.
int operationCode(const QString& name);

// The errCode of a service's outputCode: 0 for 0 and for positive codes
// (which also set `warning`), the table's code for known negative codes and
// 300 for any other negative one.
int mapOutputCode(int outputCode, bool& warning);

// The row of the shared message table ("GlobalText") that tells the user
// about an error code; -1 for success.
int errorMessageIndex(int errCode);
