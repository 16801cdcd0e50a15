#pragma once

/*
 * The text-capture component that the capture bridge loads from the folder
 * "WordCapture" beside itself (libWCaptureX.so). Three kinds of object:
 *
 *   WInput     what to capture: the window and the points, two numeric
 *              properties, the options, the delimiter characters and the
 *              capture languages
 *   WCaptureX  the capturer: turns an input into a result
 *   WResult    the word found, the texts before and after it and the whole
 *              text it was found in
 *
 * Every operation returns WCX_OK or a negative failure code. Strings handed
 * in are NUL-terminated UTF-16; strings handed out are allocated by the
 * component and freed with WCX_FreeString. Objects are freed with their
 * Release operation. The component serves one thread at a time.
 */

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define WCX_OK 0
#define WCX_E_FAIL (-1)
#define WCX_E_INVALIDARG (-2)
#define WCX_E_OUTOFMEMORY (-3)

typedef struct WInput WInput;
typedef struct WCaptureX WCaptureX;
typedef struct WResult WResult;

#define WCX_API __attribute__((visibility("default")))

WCX_API int WInput_Create(WInput** input);
WCX_API int WInput_Release(WInput* input);
/* The X window (top level) under the points; 0 when not known. */
WCX_API int WInput_SetWindow(WInput* input, uint32_t window);
WCX_API int WInput_SetStartX(WInput* input, int32_t x);
WCX_API int WInput_SetStartY(WInput* input, int32_t y);
WCX_API int WInput_SetEndX(WInput* input, int32_t x);
WCX_API int WInput_SetEndY(WInput* input, int32_t y);
/* Two numeric properties of the capture; kept, not used by this component. */
WCX_API int WInput_SetPropertyA(WInput* input, int32_t value);
WCX_API int WInput_SetPropertyB(WInput* input, int32_t value);
WCX_API int WInput_SetOptions(WInput* input, uint32_t options);
WCX_API int WInput_SetDelimiters(WInput* input, const char16_t* delimiters);
/* The second input interface: languages as run-together ISO 639-2 codes. */
WCX_API int WInput2_SetLanguages(WInput* input, const char16_t* languages);

WCX_API int WCaptureX_Create(WCaptureX** capturer);
WCX_API int WCaptureX_Release(WCaptureX* capturer);
/* *result is null when there is no text at the points. */
WCX_API int WCaptureX_Capture(WCaptureX* capturer, WInput* input, WResult** result);

WCX_API int WResult_Release(WResult* result);
WCX_API int WResult_GetWord(WResult* result, char16_t** word);
WCX_API int WResult_GetTextBefore(WResult* result, char16_t** text);
WCX_API int WResult_GetTextAfter(WResult* result, char16_t** text);
WCX_API int WResult_GetWholeText(WResult* result, char16_t** text);

WCX_API void WCX_FreeString(char16_t* text);

#ifdef __cplusplus
}
#endif
