#pragma once
// Opens a web page in the desktop's browser through `xdg-open`, started without a shell with the
// address as its one argument. Only http and https addresses go out: anything else (file:, a
// scheme handler, an address that would read as an option) is refused and logged, so a setting or
// a remote value can never make this start something other than a browser. Main thread.

#include <functional>
#include <string>
#include <string_view>

namespace platform::device {

// True for "http://host..." or "https://host..." (scheme in any case) with no white space or
// control characters anywhere.
bool IsWebAddress(std::string_view url);

// Hands a web address to the launcher; false (and a warning) when the address is refused or the
// launcher could not start.
bool OpenUrl(std::string_view url);

// What OpenUrl starts; the default spawns xdg-open. Tests and headless runs put their own in; an
// empty function restores the default.
using UrlLauncher = std::function<bool(const std::string& url)>;
void SetUrlLauncher(UrlLauncher launcher);

}  // namespace platform::device
