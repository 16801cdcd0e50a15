#pragma once

class QString;

// What a start that ends before the main window shows to the person who
// started it, besides the line on standard error: a box, where one can be
// seen.
namespace StartMessage {

// False under the "offscreen" and "minimal" platforms, which show no window
// to anyone.
bool canBeSeen();

// A modal critical box with one OK button; returns once it is closed, at
// once where no box can be seen.
void show(const QString& title, const QString& text);

// A start that gave up on a running instance that does not answer, in the
// current interface language.
QString instanceSilentText();

} // namespace StartMessage
