#pragma once
// What a message box offers, answers and tells.
#include <string>

namespace platform {

enum class MessageButtons { Ok, YesNo };
enum class MessageResult { Ok, Yes, No };
// What a message box tells, for its icon: a question asks Yes or No, an
// error is a failure ("Fel!" and the general error display), a warning a
// file in the wrong format ("Formatfel"), anything else information.
enum class MessageKind { Information, Question, Warning, Error };
MessageKind messageKindFor(const std::string& caption, MessageButtons buttons);

} // namespace platform
