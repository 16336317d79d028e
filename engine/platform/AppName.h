#pragma once
// Who the engine runs for. The app names itself once, at start, and hands the name to
// whatever the system shows or keeps under it: the per-user data folder, the log file,
// the window's title, the heading of the settings file. The engine has no name of its own.

#include <string>

namespace engine {

struct AppName {
  std::string id;     // for folders and files: lower case, no spaces ("mygame")
  std::string title;  // for people: the window title, file headings ("My Game")
};

}  // namespace engine
