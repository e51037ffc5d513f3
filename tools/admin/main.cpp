// pockettrio-admin: uploads tuning tables, sends push messages, moves the weekly period,
// shows analytics counts, prunes guests, reads the audit log and looks players up, through the
// server's /v1/admin endpoints.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/build_info.h"
#include "common/time.h"
#include "server/jobs/period_job.h"

namespace {

using nlohmann::json;

// The command functions parse their words by hand, so a change to a command's syntax has to be
// made here as well as there.
constexpr const char* kUsage =
    "usage: pockettrio-admin [--server URL] [--admin-key-file FILE] COMMAND\n"
    "  config show                          the six remote configuration values\n"
    "  config upload KEY FILE [--preview [--seeds N]]\n"
    "                                       upload a tuning table (checked by the server); with\n"
    "                                       --preview, print the economy report under it against\n"
    "                                       the server's current tables instead (pockettrio-economy)\n"
    "  push send --to TOKEN|all --type TYPE [--data KEY=VALUE]... [--error TEXT]\n"
    "                                       TYPE: send_event, deleted_messages or send_error\n"
    "  period set START_MS                  move the weekly period's start (Unix ms)\n"
    "  period reset                         back to the start of this week (Monday 00:00 UTC)\n"
    "  analytics counts [--since MS] [--until MS] [--by-day]\n"
    "  guests prune --older-than DAYS       remove guests that old with no record and no score\n"
    "  audit [--limit N] [--before ID]      the operator's changes, newest first\n"
    "  player find PREFIX [--limit N] [--after USER_ID]\n"
    "                                       users whose display name starts with PREFIX\n"
    "  player show USER_ID                  a user's coins, scores, games account and devices\n"
    "  player coins USER_ID COUNT           correct a user's coins (checked, and logged)\n"
    "  --help | --version                   this help, or the version and build\n"
    "The server defaults to http://127.0.0.1:8787; the key to the PT_ADMIN_KEY environment variable.\n";

// What the words before the command set, plus the command itself: args[0] is its name and the rest
// are its own words, flags included.
struct Options {
    std::string server = "http://127.0.0.1:8787";
    std::string key;
    std::vector<std::string> args;
};

// Prints the problem, if there is one, and the whole help to stderr. It returns 2 so that callers
// can write "return Usage(...)"; Call uses 1 for a refusal or an unreachable server.
int Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "pockettrio-admin: " << problem << "\n";
    std::cerr << kUsage;
    return 2;
}

// `ok` tells only whether the file opened: an empty file gives true and an empty string.
std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Strips the end only. A key file usually ends in a newline, which must not get into the
// Authorization header.
std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// Prints the reply; 0 on success, 1 when the server refused or could not be reached.
int Call(const Options& options, const std::string& method, const std::string& path, const std::string& body = {}) {
    httplib::Client client(options.server);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(30, 0);
    const httplib::Headers headers = {{"Authorization", "Bearer " + options.key}};
    // Any method other than GET and PUT is sent as a POST, and a GET ignores `body`.
    httplib::Result res = method == "GET"   ? client.Get(path, headers)
                          : method == "PUT" ? client.Put(path, headers, body, "application/json")
                                            : client.Post(path, headers, body, "application/json");
    // False only when no HTTP reply came at all; an error status is a reply and is handled below.
    if (!res) {
        std::cerr << "pockettrio-admin: cannot reach " << options.server << ": " << httplib::to_string(res.error()) << "\n";
        return 1;
    }
    // With exceptions turned off, a body that is not JSON gives a discarded value, and the raw
    // text is printed instead.
    const json reply = json::parse(res->body, nullptr, false);
    if (res->status >= 300) {
        // {"error":{"message":"no such key"}} prints just "no such key"; a reply of another shape
        // is printed whole.
        const bool structured = reply.is_object() && reply.contains("error") && reply["error"].is_object();
        std::cerr << "pockettrio-admin: the server refused (" << res->status << "): "
                  << (structured ? reply["error"].value("message", res->body) : res->body) << "\n";
        return 1;
    }
    std::cout << (reply.is_discarded() ? res->body : reply.dump(2)) << "\n";
    return 0;
}

// The economy program: beside this one when installed together, else the game's folder, else in
// a build tree.
std::string EconomyProgram() {
    // The link names the running binary itself, so the search does not depend on the working
    // directory or on how the program was started.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (const std::filesystem::path& p : {self / "pockettrio-economy", std::filesystem::path("/usr/games/pockettrio-economy"),
                                           self / "../economy/pockettrio-economy"}) {
        if (std::filesystem::exists(p)) return p.string();
    }
    // A name without a slash makes execvp look along PATH.
    return "pockettrio-economy";
}

// Prints the economy under the server's tables with KEY replaced against the server's tables as
// they are; uploads nothing.
int PreviewUpload(const Options& o, const std::string& key, const std::string& text, const std::string& seeds) {
    httplib::Client client(o.server);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(30, 0);
    const httplib::Result res = client.Get("/v1/admin/config", {{"Authorization", "Bearer " + o.key}});
    if (!res) {
        std::cerr << "pockettrio-admin: cannot reach " << o.server << ": " << httplib::to_string(res.error()) << "\n";
        return 1;
    }
    json current = json::parse(res->body, nullptr, false);
    if (res->status != 200 || !current.is_object() || !current.contains("values")) {
        std::cerr << "pockettrio-admin: the server gave no tables (" << res->status << ")\n";
        return 1;
    }
    // Both files carry the server's whole reply and differ only in this key, so any difference in
    // the report comes from the new table. The table goes in as a JSON string holding the file's
    // text, not as a nested object.
    json changed = current;
    changed["values"][key] = text;
    std::string dir = (std::filesystem::temp_directory_path() / "pockettrio-preview-XXXXXX").string();
    // mkdtemp writes the final name over the XXXXXX in place, which is why it gets the string's
    // own buffer. Each run has its own folder, so two previews do not overwrite each other's
    // files.
    if (!mkdtemp(dir.data())) return Usage("cannot make a folder for the preview");
    const std::string currentFile = dir + "/current.json", changedFile = dir + "/with-" + key + ".json";
    // These streams are temporaries: each is flushed and closed at its semicolon, so the files are
    // complete before the child reads them.
    std::ofstream(currentFile) << current.dump();
    std::ofstream(changedFile) << changed.dump();
    std::vector<std::string> args = {EconomyProgram(), "--tables", changedFile, "--against", currentFile};
    if (!seeds.empty()) args.insert(args.end(), {"--seeds", seeds});
    std::cout << "Economy with the new " << key << " (against the server's current tables); nothing is uploaded.\n";
    // The child writes to the same stdout on its own, so text still buffered here would come out
    // after the report.
    std::cout.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        // The pointers lead into the strings of `args`, which must not change before execvp; the
        // null marks the end of the list.
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the parent, and 127 is the shell's code for a command
        // not found.
        std::perror("pockettrio-admin: pockettrio-economy");
        _exit(127);
    }
    int status = 0;
    // The folder may go only after the child has ended, as it reads both files from there.
    waitpid(pid, &status, 0);
    std::filesystem::remove_all(dir);
    // The report's own exit code becomes this program's; a child killed by a signal counts as 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int ConfigCommand(const Options& o) {
    const auto& a = o.args;
    if (a.size() == 2 && a[1] == "show") return Call(o, "GET", "/v1/admin/config");
    if (a.size() >= 4 && a[1] == "upload") {
        bool ok = false;
        const std::string text = ReadFile(a[3], ok);
        if (!ok) return Usage("cannot read " + a[3]);
        // Only the syntax is checked here. What is uploaded is the file's text as read, not a
        // reformatted copy.
        if (json::parse(text, nullptr, false).is_discarded()) return Usage(a[3] + " is not valid JSON");
        // The key becomes part of a URL path and, for a preview, of a file name, so a character
        // such as '/' or '.' is refused.
        for (const char c : a[2]) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0) return Usage("KEY is a configuration key such as DefaultConfig");
        }
        if (a.size() == 4) return Call(o, "PUT", "/v1/admin/config/" + a[2], text);
        // "config upload KEY FILE" is four words, --preview makes five and --seeds N seven. Six
        // would be --seeds without its number, and is refused.
        if (a[4] != "--preview" || (a.size() != 5 && (a.size() != 7 || a[5] != "--seeds"))) {
            return Usage("config upload takes KEY FILE [--preview [--seeds N]]");
        }
        return PreviewUpload(o, a[2], text, a.size() == 7 ? a[6] : "");
    }
    return Usage("config takes: show | upload KEY FILE [--preview [--seeds N]]");
}

int PushCommand(const Options& o) {
    const auto& a = o.args;
    if (a.size() < 2 || a[1] != "send") return Usage("push takes: send --to … --type …");
    // Starts with an empty object, so the message has a "data" member even when no --data is
    // given.
    json message = {{"data", json::object()}};
    for (std::size_t i = 2; i < a.size(); ++i) {
        if (i + 1 >= a.size()) return Usage(a[i] + " needs a value");
        const std::string& flag = a[i];
        // Takes the value and steps over it, so the loop's own ++i lands on the next flag.
        const std::string& value = a[++i];
        if (flag == "--to") {
            message["to"] = value;
        } else if (flag == "--type") {
            message["type"] = value;
        } else if (flag == "--error") {
            message["error"] = value;
        } else if (flag == "--data") {
            // Splits at the first '=': "note=a=b" sets note to "a=b". The value may be empty but
            // the name may not, and a repeated name keeps the last value.
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) return Usage("--data takes KEY=VALUE");
            message["data"][value.substr(0, eq)] = value.substr(eq + 1);
        } else {
            return Usage("unknown push option " + flag);
        }
    }
    // Only their presence is checked; TYPE is sent on as typed.
    if (!message.contains("to") || !message.contains("type")) return Usage("push send needs --to and --type");
    return Call(o, "POST", "/v1/admin/push", message.dump());
}

int PeriodCommand(const Options& o) {
    const auto& a = o.args;
    if (a.size() == 2 && a[1] == "reset") {
        // The new start is worked out here and sent as a plain number, so the server gets the same
        // request as from "period set".
        const std::int64_t start = pt::server::jobs::PeriodStart({}, pt::common::UnixMillisNow());
        return Call(o, "PUT", "/v1/admin/period", json{{"startMs", start}}.dump());
    }
    if (a.size() == 3 && a[1] == "set") {
        char* end = nullptr;
        const long long start = std::strtoll(a[2].c_str(), &end, 10);
        // strtoll leaves `end` at the first character it did not take: "12x" stops at the x and an
        // empty word never moves, so both are refused.
        if (end == a[2].c_str() || *end != '\0' || start < 0) return Usage("START_MS must be Unix milliseconds");
        return Call(o, "PUT", "/v1/admin/period", json{{"startMs", start}}.dump());
    }
    return Usage("period takes: set START_MS | reset");
}

int AnalyticsCommand(const Options& o) {
    const auto& a = o.args;
    if (a.size() < 2 || a[1] != "counts") return Usage("analytics takes: counts [--since MS] [--until MS] [--by-day]");
    httplib::Params params;
    for (std::size_t i = 2; i < a.size(); ++i) {
        // The one flag without a value, which is why this loop does not go through Params, where
        // each flag takes the next word.
        if (a[i] == "--by-day") {
            params.emplace("by", "day");
            continue;
        }
        if (i + 1 >= a.size() || (a[i] != "--since" && a[i] != "--until")) {
            return Usage("analytics counts takes --since MS --until MS --by-day");
        }
        // "--since 5 --by-day" gives sinceMs=5 and by=day. The value is passed on without a check
        // that it is a number.
        params.emplace(a[i] == "--since" ? "sinceMs" : "untilMs", a[i + 1]);
        ++i;
    }
    const std::string query = params.empty() ? "" : "?" + httplib::detail::params_to_query_str(params);
    return Call(o, "GET", "/v1/admin/analytics/counts" + query);
}

int GuestsCommand(const Options& o) {
    const auto& a = o.args;
    if (a.size() == 4 && a[1] == "prune" && a[2] == "--older-than") {
        char* end = nullptr;
        const long long days = std::strtoll(a[3].c_str(), &end, 10);
        // The same whole-word test as for START_MS; 0 days is accepted.
        if (end == a[3].c_str() || *end != '\0' || days < 0) return Usage("DAYS must be a whole number of days");
        return Call(o, "POST", "/v1/admin/guests/prune", json{{"olderThanDays", days}}.dump());
    }
    return Usage("guests takes: prune --older-than DAYS");
}

// "--flag VALUE" pairs from a[from] on, as query parameters named by `names` ({flag, param}).
bool Params(const std::vector<std::string>& a, std::size_t from, const std::vector<std::pair<std::string, std::string>>& names,
            httplib::Params& params) {
    // Goes two words at a time, so `from` must point at the first flag. For "player find an
    // --limit 5" it is 3 and adds limit=5; an unknown flag, or a last one without a value, gives
    // false.
    for (std::size_t i = from; i < a.size(); i += 2) {
        const auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == a[i]; });
        if (it == names.end() || i + 1 >= a.size()) return false;
        params.emplace(it->second, a[i + 1]);
    }
    return true;
}

// Gives an empty string for no parameters, so the path does not end in a bare '?'.
std::string Query(const httplib::Params& params) {
    return params.empty() ? "" : "?" + httplib::detail::params_to_query_str(params);
}

int AuditCommand(const Options& o) {
    httplib::Params params;
    // Flags start at 1, right after the word "audit".
    if (!Params(o.args, 1, {{"--limit", "limit"}, {"--before", "before"}}, params)) {
        return Usage("audit takes: [--limit N] [--before ID]");
    }
    return Call(o, "GET", "/v1/admin/audit" + Query(params));
}

// A user id goes into the path as it stands, so it may hold only what a tree key holds.
bool PlainId(const std::string& id) {
    // A '/' or '?' in the id would change which endpoint the request reaches. An empty id would do
    // so too, leaving the bare players path.
    return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == ':' || c == '@';
    });
}

int PlayerCommand(const Options& o) {
    const auto& a = o.args;
    if (a.size() >= 3 && a[1] == "find") {
        // The prefix travels in the query string, which is encoded, so a name with spaces or other
        // signs needs no PlainId check.
        httplib::Params params = {{"name", a[2]}};
        if (!Params(a, 3, {{"--limit", "limit"}, {"--after", "after"}}, params)) {
            return Usage("player find takes: PREFIX [--limit N] [--after USER_ID]");
        }
        return Call(o, "GET", "/v1/admin/players" + Query(params));
    }
    if (a.size() == 3 && a[1] == "show") {
        if (!PlainId(a[2])) return Usage("USER_ID is a user id as the server gave it");
        return Call(o, "GET", "/v1/admin/players/" + a[2]);
    }
    if (a.size() == 4 && a[1] == "coins") {
        if (!PlainId(a[2])) return Usage("USER_ID is a user id as the server gave it");
        char* end = nullptr;
        const long long count = std::strtoll(a[3].c_str(), &end, 10);
        // Only the form of the number is tested, so a negative count is sent on as well.
        if (end == a[3].c_str() || *end != '\0') return Usage("COUNT must be a whole number");
        return Call(o, "PUT", "/v1/admin/players/" + a[2] + "/coins", json{{"CurrencyCount", count}}.dump());
    }
    return Usage("player takes: find PREFIX | show USER_ID | coins USER_ID COUNT");
}

}  // namespace

// Reads the global options up to the first word that is not one, gets the key, then hands over to
// the command's function, whose result is the exit code. --help and --version return during the
// loop and so need no key.
int main(int argc, char** argv) {
    Options options;
    std::string keyFile;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (flag == "--version") {
            std::cout << pt::common::VersionLine("pockettrio-admin");
            return 0;
        }
        // Refused here so that a mistyped option is not taken for the command. The echo is cut to
        // 64 characters.
        if (flag.starts_with("-") && flag != "--server" && flag != "--admin-key-file") return Usage("unknown option " + flag.substr(0, 64));
        // Leaves i on the command, so flags after it, such as --limit, go to the command
        // untouched.
        if (flag != "--server" && flag != "--admin-key-file") break;
        if (i + 1 >= argc) return Usage(flag + " needs a value");
        (flag == "--server" ? options.server : keyFile) = argv[++i];
    }
    options.args.assign(argv + i, argv + argc);
    if (options.args.empty()) return Usage("no command");
    // A key file given on the command line wins over the environment. When it cannot be read the
    // run ends, rather than going on with a different key from PT_ADMIN_KEY.
    if (!keyFile.empty()) {
        bool ok = false;
        options.key = Trim(ReadFile(keyFile, ok));
        if (!ok) return Usage("cannot read the admin key file " + keyFile);
    } else if (const char* env = std::getenv("PT_ADMIN_KEY"); env != nullptr) {
        options.key = Trim(env);
    }
    // Checked after trimming, so a key made up only of spaces and newlines counts as none.
    if (options.key.empty()) return Usage("no admin key: give --admin-key-file or set PT_ADMIN_KEY");
    if (options.server.find("://") == std::string::npos) options.server = "http://" + options.server;

    const std::string& command = options.args[0];
    if (command == "config") return ConfigCommand(options);
    if (command == "push") return PushCommand(options);
    if (command == "period") return PeriodCommand(options);
    if (command == "analytics") return AnalyticsCommand(options);
    if (command == "guests") return GuestsCommand(options);
    if (command == "audit") return AuditCommand(options);
    if (command == "player") return PlayerCommand(options);
    return Usage("unknown command " + command);
}
