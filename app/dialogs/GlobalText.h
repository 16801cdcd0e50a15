#pragma once

#include <QString>

// The table of messages that several windows show, chosen by row number.
// Row numbers are stored by callers and handed out by the web-service
// client's error map, so they never change. Each row holds its Spanish
// source text; rows without a message hold null. Texts are translated in
// the context "GlobalText" each time they are shown.
constexpr int GlobalTextRows = 53;
extern const char* const GlobalText[GlobalTextRows];

// The source text of a row; null for a row without a message or outside
// the table.
const char* globalTextSource(int row);

// The row's text in the current interface language; empty for a row
// without a message or outside the table.
QString globalText(int row);
