#pragma once

// The capture bridge: a plug-in that a capture host loads by file name
// (libCaptureBridge.so), looks up "CaptureText" in and calls.
//
// CaptureText(x, y, &word, &context): the word under the screen point and
// the text around it, "<w>" in the word's place, as NUL-terminated UTF-16
// strings owned by this library. On entry each non-null *word / *context is
// freed and set to null, so the caller passes null variables the first time,
// then the same two variables on every later call, and never frees them
// itself. Both stay null when there is no word. The result is always 0.
//
// Calls come from one thread at a time.
extern "C" __attribute__((visibility("default"))) unsigned char CaptureText(int x, int y, char16_t** word,
                                                                           char16_t** context);
