#pragma once

#include "WCaptureX.h"

#include <string>

// The text-capture component, loaded from "WordCapture/libWCaptureX.so"
// beside this library, with the objects of one capture. Every wrapper frees
// its component object when it goes; every operation is false when the
// component reports a failure.
class CaptureComponent
{
public:
    // Finds the component's path (once per process), then loads the
    // component and resolves every operation the capture uses. False when
    // the library is missing or lacks an operation; a later call tries the
    // load again.
    bool prepare();
    void unload();

    class Input
    {
    public:
        explicit Input(CaptureComponent& component) : m_c(component) {}
        ~Input();
        bool create();
        bool setLanguages(const char16_t* languages);
        bool prepare(uint32_t window, int x, int y, int32_t property, const char16_t* delimiters, uint32_t options);
        WInput* get() const { return m_input; }

    private:
        CaptureComponent& m_c;
        WInput* m_input = nullptr;
    };

    class Result
    {
    public:
        explicit Result(CaptureComponent& component) : m_c(component) {}
        ~Result() { reset(); }
        void reset(WResult* result = nullptr);
        // A result with a word that is not empty.
        bool exists() const { return m_result != nullptr; }
        bool read(std::u16string& word, std::u16string& before, std::u16string& after);
        bool wholeText(std::u16string& text);

    private:
        friend class CaptureComponent;
        bool text(int (*getter)(WResult*, char16_t**), std::u16string& out);
        CaptureComponent& m_c;
        WResult* m_result = nullptr;
    };

    class Capturer
    {
    public:
        explicit Capturer(CaptureComponent& component) : m_c(component) {}
        ~Capturer();
        bool create();
        // Replaces `result`; a result whose word is empty counts as none.
        bool capture(const Input& input, Result& result);

    private:
        CaptureComponent& m_c;
        WCaptureX* m_capturer = nullptr;
    };

private:
    template <typename F>
    bool resolve(F& function, const char* name);

    // On Windows the component is reached through a manifest written beside
    // the library and an activation context per object; here the path of
    // the component beside the library plays the manifest and dlopen the
    // context, so "prepared" means that path was found.
    bool m_prepared = false;
    std::string m_path;
    void* m_handle = nullptr;

    decltype(&WInput_Create) inputCreate = nullptr;
    decltype(&WInput_Release) inputRelease = nullptr;
    decltype(&WInput_SetWindow) inputSetWindow = nullptr;
    decltype(&WInput_SetStartX) inputSetStartX = nullptr;
    decltype(&WInput_SetStartY) inputSetStartY = nullptr;
    decltype(&WInput_SetEndX) inputSetEndX = nullptr;
    decltype(&WInput_SetEndY) inputSetEndY = nullptr;
    decltype(&WInput_SetPropertyA) inputSetPropertyA = nullptr;
    decltype(&WInput_SetPropertyB) inputSetPropertyB = nullptr;
    decltype(&WInput_SetOptions) inputSetOptions = nullptr;
    decltype(&WInput_SetDelimiters) inputSetDelimiters = nullptr;
    decltype(&WInput2_SetLanguages) input2SetLanguages = nullptr;
    decltype(&WCaptureX_Create) capturerCreate = nullptr;
    decltype(&WCaptureX_Release) capturerRelease = nullptr;
    decltype(&WCaptureX_Capture) capturerCapture = nullptr;
    decltype(&WResult_Release) resultRelease = nullptr;
    decltype(&WResult_GetWord) resultGetWord = nullptr;
    decltype(&WResult_GetTextBefore) resultGetTextBefore = nullptr;
    decltype(&WResult_GetTextAfter) resultGetTextAfter = nullptr;
    decltype(&WResult_GetWholeText) resultGetWholeText = nullptr;
    decltype(&WCX_FreeString) freeString = nullptr;
};
