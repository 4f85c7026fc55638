#pragma once
// What klippvy-check writes: texts made safe for one line of a terminal,
// its messages on standard error, and the JSON of a checked file.
#include <string>
#include <vector>

#include "cli/error_text.h"
#include "inspect/film_info.h"

namespace cli {

// A text on one line: control characters (C0, DEL and the C1 controls in
// their UTF-8 form) become a space each.
std::string oneLine(const std::string& text);

// A message on standard error: "klippvy-check: " and the text cleaned to one
// line, a line break within it (CR LF or LF) as one space.
void writeMessage(const std::string& text);
// The message that memory ran out, written without allocating any.
void writeOutOfMemory();

// A notice the window shows in a message box, on standard error as
// "caption: text"; with quiet, the boxes that only tell ("Info",
// "Formatfel") are left out. Errors are always told.
void writeNotice(const std::string& text, const std::string& caption, bool quiet);

// The JSON format's version; raised when a key changes meaning or goes.
inline constexpr int kJsonFormat = 1;

// The opening of the JSON document up to the list of files, and its close.
std::string jsonStart();
std::string jsonEnd();

// One checked file: the row's seven texts, the record, and the error text
// when the file could not be read (empty when it could).
std::string jsonFile(const std::vector<std::string>& row, const TFilmInfo& info, const std::string& error);

} // namespace cli
