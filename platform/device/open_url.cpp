/*
 * Checks an address and passes it to a replaceable launcher, which by default spawns a child
 * process. OpenUrl is the gate: a launcher, including one set by SetUrlLauncher, is called only
 * after IsWebAddress accepts the text.
 */
#include "platform/device/open_url.h"

#include "engine/core/log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace platform::device {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only `text` is lowered, so `prefix` must be given in lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// xdg-open with the address as argv[1]; no shell sees it. The child is reaped on a thread of its
// own so the frame never waits for the browser.
bool SpawnXdgOpen(const std::string& url) {
    // argv needs writable char pointers, so both strings are local copies that live until the
    // spawn returns.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (error != 0) {
        engine::log::Warning("[OpenURL] Could not start xdg-open: {}", std::strerror(error));
        return false;
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // True means the child was started; its exit status is not looked at.
    return true;
}

UrlLauncher& Launcher() {
    // Built on first use, so it does not depend on the order in which other globals are
    // initialised.
    static UrlLauncher launcher = SpawnXdgOpen;
    return launcher;
}

}  // namespace

bool IsWebAddress(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://")) {
        rest = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (url.size() == rest || url[rest] == '/') {
        return false;  // no host
    }
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Covers space, tab, line breaks and DEL; bytes from 0x80 up pass, which the unsigned cast
        // ensures.
        if (u <= 0x20 || u == 0x7f) {
            return false;
        }
    }
    return true;
}

bool OpenUrl(std::string_view url) {
    if (!IsWebAddress(url)) {
        // The address itself is left out: it may be anything.
        engine::log::Warning("[OpenURL] Refused an address that is not an http or https page");
        return false;
    }
    engine::log::Info("[OpenURL] Opening {}", url);
    return Launcher()(std::string(url));
}

void SetUrlLauncher(UrlLauncher launcher) { Launcher() = launcher ? std::move(launcher) : UrlLauncher(SpawnXdgOpen); }

}  // namespace platform::device
