#pragma once
// Writes log files as UTF-8. The standard UTF-8 facets throw on a lone surrogate, and log4cplus would then drop the
// appender; this one writes U+FFFD in its place, so any user id or message can be logged.

#include <locale>

namespace tevra {

class Utf8FileConversion : public std::codecvt<wchar_t, char, std::mbstate_t> {
public:
    explicit Utf8FileConversion(size_t references = 0) : std::codecvt<wchar_t, char, std::mbstate_t>(references) {}

protected:
    result do_out(std::mbstate_t& state, const wchar_t* from, const wchar_t* fromEnd, const wchar_t*& fromNext,
                  char* to, char* toEnd, char*& toNext) const override;
    result do_in(std::mbstate_t& state, const char* from, const char* fromEnd, const char*& fromNext, wchar_t* to,
                 wchar_t* toEnd, wchar_t*& toNext) const override;
    result do_unshift(std::mbstate_t&, char* to, char*, char*& toNext) const override
    {
        toNext = to;
        return noconv;
    }
    int do_encoding() const noexcept override { return 0; }
    bool do_always_noconv() const noexcept override { return false; }
    int do_max_length() const noexcept override { return 4; }
};

}  // namespace tevra
