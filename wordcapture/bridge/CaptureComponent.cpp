/*
 * Loads the word capture library at run time and wraps its C functions. CaptureComponent::prepare
 * opens the library and fills the function pointers; Input, Capturer and Result each hold one
 * object of the library and release it through those pointers. An Input is given the point and
 * options, a Capturer runs on it and puts what it finds into a Result, and the texts are read from
 * there. These objects have to be gone before unload, because releasing them calls into the
 * library.
 */
#include "CaptureComponent.h"

#include <dlfcn.h>

namespace {

// dladdr turns this function's own address into the file it was loaded from, so
// "/opt/a/libCaptureBridge.so" leads to "/opt/a/WordCapture/libWCaptureX.so". A file name without
// a slash gives an empty path, on which prepare fails.
std::string componentPath()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&componentPath), &info) || !info.dli_fname)
        return std::string();
    const std::string self = info.dli_fname;
    const std::string::size_type slash = self.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return self.substr(0, slash) + "/WordCapture/libWCaptureX.so";
}

} // namespace

template <typename F>
bool CaptureComponent::resolve(F& function, const char* name)
{
    // F comes from the pointer being filled, and dlsym knows no types, so the declared signature
    // has to match the exported function exactly.
    function = reinterpret_cast<F>(dlsym(m_handle, name));
    return function != nullptr;
}

bool CaptureComponent::prepare()
{
    if (!m_prepared) {
        m_path = componentPath();
        m_prepared = !m_path.empty();
        if (!m_prepared)
            return false;
    }
    if (m_handle)
        return true;
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a capture. After a
    // failure the handle stays null, so the next call tries again.
    m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        return false;
    const bool complete = resolve(inputCreate, "WInput_Create") && resolve(inputRelease, "WInput_Release")
                          && resolve(inputSetWindow, "WInput_SetWindow") && resolve(inputSetStartX, "WInput_SetStartX")
                          && resolve(inputSetStartY, "WInput_SetStartY") && resolve(inputSetEndX, "WInput_SetEndX")
                          && resolve(inputSetEndY, "WInput_SetEndY")
                          && resolve(inputSetPropertyA, "WInput_SetPropertyA")
                          && resolve(inputSetPropertyB, "WInput_SetPropertyB")
                          && resolve(inputSetOptions, "WInput_SetOptions")
                          && resolve(inputSetDelimiters, "WInput_SetDelimiters")
                          && resolve(input2SetLanguages, "WInput2_SetLanguages")
                          && resolve(capturerCreate, "WCaptureX_Create")
                          && resolve(capturerRelease, "WCaptureX_Release")
                          && resolve(capturerCapture, "WCaptureX_Capture")
                          && resolve(resultRelease, "WResult_Release") && resolve(resultGetWord, "WResult_GetWord")
                          && resolve(resultGetTextBefore, "WResult_GetTextBefore")
                          && resolve(resultGetTextAfter, "WResult_GetTextAfter")
                          && resolve(resultGetWholeText, "WResult_GetWholeText")
                          && resolve(freeString, "WCX_FreeString");
    // One missing function rejects the whole library. unload resets only the handle, so pointers
    // already filled must not be used until prepare succeeds again.
    if (!complete)
        unload();
    return complete;
}

void CaptureComponent::unload()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

// ---- input ------------------------------------------------------------------

CaptureComponent::Input::~Input()
{
    if (m_input)
        m_c.inputRelease(m_input);
}

bool CaptureComponent::Input::create()
{
    return m_c.inputCreate(&m_input) == WCX_OK && m_input;
}

bool CaptureComponent::Input::setLanguages(const char16_t* languages)
{
    return m_c.input2SetLanguages(m_input, languages) == WCX_OK;
}

bool CaptureComponent::Input::prepare(uint32_t window, int x, int y, int32_t property, const char16_t* delimiters,
                                      uint32_t options)
{
    // Start and end get the same x and y, which narrows the capture to one point. The first setter
    // that fails stops the chain, and earlier settings remain in the input.
    return m_c.inputSetPropertyA(m_input, property) == WCX_OK && m_c.inputSetPropertyB(m_input, property) == WCX_OK
           && m_c.inputSetWindow(m_input, window) == WCX_OK && m_c.inputSetStartX(m_input, x) == WCX_OK
           && m_c.inputSetStartY(m_input, y) == WCX_OK && m_c.inputSetEndX(m_input, x) == WCX_OK
           && m_c.inputSetEndY(m_input, y) == WCX_OK && m_c.inputSetDelimiters(m_input, delimiters) == WCX_OK
           && m_c.inputSetOptions(m_input, options) == WCX_OK;
}

// ---- capturer ---------------------------------------------------------------

CaptureComponent::Capturer::~Capturer()
{
    if (m_capturer)
        m_c.capturerRelease(m_capturer);
}

bool CaptureComponent::Capturer::create()
{
    return m_c.capturerCreate(&m_capturer) == WCX_OK && m_capturer;
}

bool CaptureComponent::Capturer::capture(const Input& input, Result& result)
{
    WResult* found = nullptr;
    result.reset();
    if (m_c.capturerCapture(m_capturer, input.get(), &found) != WCX_OK) {
        // Even with an error status the call may have returned an object; taking it over and
        // resetting at once releases it.
        result.reset(found);
        result.reset();
        return false;
    }
    result.reset(found);
    if (!found)
        return true;
    std::u16string word;
    if (!result.text(m_c.resultGetWord, word)) {
        result.reset();
        return false;
    }
    // An empty word is treated as no result. True with an empty result thus means that nothing was
    // found, while false means that a call failed.
    if (word.empty())
        result.reset();
    return true;
}

// ---- result -----------------------------------------------------------------

void CaptureComponent::Result::reset(WResult* result)
{
    if (m_result)
        m_c.resultRelease(m_result);
    m_result = result;
}

bool CaptureComponent::Result::text(int (*getter)(WResult*, char16_t**), std::u16string& out)
{
    char16_t* text = nullptr;
    const int status = getter(m_result, &text);
    // The text is copied and handed back to the library's own free function before the status is
    // judged, so it is not leaked on an error. out is overwritten in either case.
    out = text ? std::u16string(text) : std::u16string();
    if (text)
        m_c.freeString(text);
    return status == WCX_OK;
}

bool CaptureComponent::Result::read(std::u16string& word, std::u16string& before, std::u16string& after)
{
    return text(m_c.resultGetWord, word) && text(m_c.resultGetTextBefore, before)
           && text(m_c.resultGetTextAfter, after);
}

bool CaptureComponent::Result::wholeText(std::u16string& text)
{
    // this-> is needed because the parameter hides the method of the same name.
    return this->text(m_c.resultGetWholeText, text);
}
