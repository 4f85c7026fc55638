// The project's own reader of version resources, built here under other
// names so that a test can set it beside the Windows version API.
#include "platform/system/version_info.h"

#define versionInfoSize peVersionInfoSize
#define readVersionInfo peReadVersionInfo
#define queryFixedFileInfo peQueryFixedFileInfo
#include "platform/system/posix/version_info.cpp"
