// The print-outs of one run of the program, windowed or headless: Qt Print
// Support put in place of the surface that cannot print for as long as the
// run lasts. It needs a GUI application (the headless one runs on the
// offscreen platform); under a caller's own core application nothing
// changes.
#pragma once

#include <memory>

namespace qor {

class PrintSurface;
class QtPrintSurface;

class ProgramPrinting
{
public:
    ProgramPrinting();
    ~ProgramPrinting();
    ProgramPrinting(const ProgramPrinting &) = delete;
    ProgramPrinting &operator=(const ProgramPrinting &) = delete;

private:
    std::unique_ptr<QtPrintSurface> m_surface;
    PrintSurface *m_previous = nullptr;
};

} // namespace qor
