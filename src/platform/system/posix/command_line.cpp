#include "platform/system/system.h"

namespace platform {

// Arguments and terminals speak UTF-8 already.
void useUtf8CommandLine(int&, char**&)
{
}

} // namespace platform
