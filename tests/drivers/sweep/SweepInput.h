// The input a sweep hands to a driver at the moment: the driver, what the
// input stands for and the text. In a sanitizer build a report ends the
// program without unwinding, so the input that caused it is printed from
// the sanitizer's death callback; elsewhere it only serves the traces.
#pragma once

#include <QString>

#include <cstdio>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define QOR_SWEEP_DEATH_CALLBACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define QOR_SWEEP_DEATH_CALLBACK 1
#endif
#endif

#ifdef QOR_SWEEP_DEATH_CALLBACK
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace qortest {

class SweepInput
{
public:
    SweepInput()
    {
#ifdef QOR_SWEEP_DEATH_CALLBACK
        __sanitizer_set_death_callback(&SweepInput::printCurrent);
        // GCC links the undefined-behaviour runtime as a library of its own,
        // with its own copy of the callback: a signed overflow ends the
        // program through that one.
        if (void *ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD)) {
            using SetCallback = void (*)(void (*)());
            if (auto set = reinterpret_cast<SetCallback>(dlsym(ubsan, "__sanitizer_set_death_callback")))
                set(&SweepInput::printCurrent);
        }
#endif
    }
    void set(const QString &driver, const QString &what, const QString &text)
    {
        m_text = (driver + QStringLiteral(" | ") + what + QStringLiteral(" | ") + text).toStdString();
    }
    const std::string &text() const { return m_text; }

private:
    static void printCurrent();

    std::string m_text;
};

inline SweepInput &sweepInput()
{
    static SweepInput input;
    return input;
}

inline void SweepInput::printCurrent()
{
    std::fprintf(stderr, "\nThe sweep's input at the report: %s\n", sweepInput().text().c_str());
    std::fflush(stderr);
}

} // namespace qortest
