#pragma once
// Offering the program for its six image types in the desktop's file
// manager: a desktop entry kerfa.desktop under $XDG_DATA_HOME/applications
// with the action "Open in kerfa", and the user's MIME associations in
// $XDG_CONFIG_HOME/mimeapps.list. A type that already has a default
// application keeps it and only gets Kerfa as an added association; a type
// without one gets Kerfa as its default. Nothing is ever removed.
#include <string>
#include <vector>

namespace kerfa {

// The MIME types offered, in the order they are registered: those of the
// format table's rows that carry one.
std::vector<std::string> RegisteredMimeTypes();

inline constexpr const char* kDesktopEntryName = "kerfa.desktop";

// The text of the desktop entry that starts ProgramPath with a file.
std::string DesktopEntryText(const std::string& ProgramPath);

// Writes the desktop entry and the associations. Failures throw the
// settings store's errors ("Failed to create key %s", "Failed to set data
// for '%s'"); what was written before stays.
void RegisterFileTypes(const std::string& ProgramPath);

}  // namespace kerfa
