#pragma once
// The event-dispatch boundary: every handler that the user's actions start
// runs through dispatch(), which shows any exception it raises in the
// application's general error display and returns false.
#include <functional>

namespace platform {

bool dispatch(const std::function<void()>& handler);

} // namespace platform
