#pragma once

class QString;

// Checks for the account, log-in and password forms.

// At least six characters.
bool isValidPassword(const QString& text);

// The trimmed text is a plain e-mail address: dot-separated atoms, "@",
// and a dotted host whose labels start and end with a letter or digit.
bool isValidEmail(const QString& text);

// Replaces the control characters U+0000-U+0007, U+000A-U+001F,
// U+007F-U+0084 and U+0086-U+009F by "&#x<hex>;" (lower case, no leading
// zeros). Backspace, tab and U+0085 stay.
void escapeControlCharacters(QString& text);

// Turns every line break (CR LF, LF CR, CR, LF, U+2028, U+2029) into one
// blank: lines pasted into a one-line field are one text.
void joinLines(QString& text);
