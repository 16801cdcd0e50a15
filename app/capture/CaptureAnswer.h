#pragma once

class QByteArray;
class QString;

// The capture program's answer: UTF-16LE text made of the word, ';' and the
// context, ended by a NUL.

// The text up to the first NUL character, never beyond the data; a last odd
// byte is no character and is left out.
QString captureAnswerText(const QByteArray& data);

// The word is the text before the first ';', the context the rest (later
// ';' belong to it). A text without ';' is all word, with no context.
void splitCaptureAnswer(const QString& text, QString& word, QString& context);
