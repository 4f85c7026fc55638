// On Linux the shell expands patterns before the program starts.
#include "platform/system/wildcards.h"

namespace platform {

ExpandedNames expandWildcards(const std::vector<std::string>& names, bool)
{
    return ExpandedNames{names, {}};
}

} // namespace platform
