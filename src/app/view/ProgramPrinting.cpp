// Qt Print Support installed for the run.
#include "app/view/ProgramPrinting.h"

#include "app/view/QtPrintSurface.h"

#include <QGuiApplication>

namespace qor {

ProgramPrinting::ProgramPrinting()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    m_surface = std::make_unique<QtPrintSurface>();
    m_previous = PrintSurface::install(m_surface.get());
}

ProgramPrinting::~ProgramPrinting()
{
    // An empty m_surface means the constructor installed nothing; m_previous is then merely null,
    // not a surface that was replaced, so nothing is put back.
    if (m_surface)
        PrintSurface::install(m_previous);
}

} // namespace qor
