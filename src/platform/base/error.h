#pragma once
// The one exception type of the platform layer. Its text is Swedish and names
// the file or key concerned and the system's reason; the application's error
// display shows it.
#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace platform
