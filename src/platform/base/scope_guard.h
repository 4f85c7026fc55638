#pragma once
// Runs an action when a scope ends: on every way out (onScopeExit), or only
// when it is left by an exception (onScopeFailure).
//     const auto restore = platform::onScopeExit([&] { form.setCaption(old); });
#include <exception>
#include <utility>

namespace platform {

enum class ScopeEnd { Any, Exception };

template <ScopeEnd when, class Action>
class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(Action action)
        : action_(std::move(action)), exceptions_(std::uncaught_exceptions())
    {
    }
    ~ScopeGuard()
    {
        if (when == ScopeEnd::Any || std::uncaught_exceptions() > exceptions_)
            action_();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    Action action_;
    int exceptions_;
};

template <class Action>
ScopeGuard<ScopeEnd::Any, Action> onScopeExit(Action action)
{
    return ScopeGuard<ScopeEnd::Any, Action>(std::move(action));
}

template <class Action>
ScopeGuard<ScopeEnd::Exception, Action> onScopeFailure(Action action)
{
    return ScopeGuard<ScopeEnd::Exception, Action>(std::move(action));
}

} // namespace platform
