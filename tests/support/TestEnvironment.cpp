// Shared set-up of the test programs.
#include "support/TestEnvironment.h"
#include "support/TestWaits.h"

#include "core/RegionalSettings.h"

namespace qortest {

TestEnvironment::TestEnvironment()
{
    qor::RegionalSettings::setCurrent(qor::RegionalSettings());
    ExportWaitFactor();
    qputenv("QOR5_HOST_KEY_FILE", m_keyDir.filePath(QStringLiteral("HostKey.bin")).toLocal8Bit());
}

} // namespace qortest
