/*
 * Puts the pattern, unchanged and in quotes, into a Swedish message.
 */
#include "platform/system/wildcards.h"

namespace platform {

std::string unmatchedPatternText(const std::string& pattern)
{
    return "Hittar inga filer som matchar \"" + pattern + "\"";
}

} // namespace platform
