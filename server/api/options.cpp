/*
 * Turns the command line into a ServerOptions value and holds the help text that describes it.
 * ParseOptions walks the arguments once, reading each flag's value through two small lambdas that
 * share the loop index and the error string. After the loop it loads the admin key and makes the
 * checks that need final values, so flags may come in any order. The first problem ends parsing
 * with an empty result and a message in the error string; a help request also gives an empty
 * result, but sets the help flag instead.
 */
#include "server/api/options.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/store/postgres.h"
#include "server/tree/path.h"

namespace pt::server {
namespace {

// Accepts only text that is a decimal integer from end to end: "12x", " 12", "+12" and the empty
// string all fail, and so does a number too big for 64 bits. A leading minus passes, so callers
// check the range themselves. After a false return, out may still have been written ("12x" leaves
// 12 there), so it must not be used.
bool ParseInt(const std::string& text, std::int64_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Drops the line ending an editor or echo leaves after a key, which would otherwise become part of
// it. Only trailing newlines, carriage returns and spaces go; leading blanks and tabs stay and
// count as key characters.
std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// Compared with the key's length after trimming, so trailing blanks do not help a short key reach
// it.
constexpr std::size_t kMinAdminKeyBytes = 16;

}  // namespace

// One literal joined from adjacent pieces, so the pointer stays valid for the whole run and
// nothing has to be freed. The defaults quoted here are plain text, not read from ServerOptions: a
// changed default or limit has to be edited here as well.
const char* UsageText() {
    return "usage: pockettrio-server [options]\n"
           "  --listen HOST:PORT        address to listen on (default 127.0.0.1:8787; port 0 picks one)\n"
           "  --db sqlite:PATH          the database file (default sqlite:pockettrio.db)\n"
           "  --db postgresql://USER@HOST[:PORT]/DB\n"
           "                            a PostgreSQL database that several server processes may share\n"
           "  --db-password-file PATH   its password (else PGPASSFILE or ~/.pgpass; never in the address)\n"
           "  --db-writers N            PostgreSQL writer connections, each committing batches of the\n"
           "                            queued writes (default 4)\n"
           "  --db-connections N       PostgreSQL connections of this process, all told (default 20:\n"
           "                            writers, one listener, one job lock, the rest for reads)\n"
           "  --db-wait-ms N            how long a request waits for a free connection before it is\n"
           "                            answered 503 busy (default 10000)\n"
           "  --period-takeover-ms N    how often a process without the weekly job tries to take it\n"
           "                            over (default 5000)\n"
           "  --heartbeat-ms N          how often this process tells the store it is alive, for the\n"
           "                            operator's count of processes (default 5000)\n"
           "  --admin-key-file PATH     file holding the operator key (else PT_ADMIN_KEY; none disables admin)\n"
           "  --threads N               worker threads for writes other than the tree's (default 128);\n"
           "                            tree writes and long polls do not use them\n"
           "  --io-threads N            event-loop threads (default: one per CPU the process may use)\n"
           "  --max-body-bytes N        request body limit (default 262144)\n"
           "  --token-ttl SECONDS       access token lifetime (default 3600)\n"
           "  --query-cache N           ordered-query replies kept in memory (default 64; 0 turns the cache off)\n"
           "  --index-child NAME        a child field ordered queries may use (repeatable; default ScoreCount)\n"
           "  --period-weekday 1..7     weekday the weekly period starts, 1 = Monday (default 1)\n"
           "  --period-time HH:MM       UTC time it starts (default 00:00)\n"
           "  --rate-signin N/SECONDS   sign-ins (guest, games, refresh, games service) per address\n"
           "                            (default 30/60; 0: no limit)\n"
           "  --rate-signin-account N/SECONDS  the same per account (default 10/60)\n"
           "  --rate-analytics N/SECONDS       analytics batches per address (default 120/60)\n"
           "  --rate-analytics-account N/SECONDS  the same per user (default 60/60)\n"
           "  --rate-exempt-loopback    no rate limits for clients on this machine's loopback\n"
           "  --prune-guests-days N     once a day, remove guests older than N days with no record\n"
           "                            and no score (default 0: never)\n"
           "  --console-dir PATH        the operator console's files, served under /console (default:\n"
           "                            ../share/pockettrio-server/console beside the binary's folder)\n"
           "  --port-file PATH          write the bound port here once listening\n"
           "  --log-requests            one log line per request\n"
           "  --help                    show this help and exit\n"
           "  --version                 show the version and build and exit\n";
}

// An empty result has two meanings, and the caller tells them apart by help: true means help was
// asked for, false means error holds the reason. The error string is not cleared on entry. When a
// flag is repeated the last one wins, except for --index-child, which collects its values.
std::optional<ServerOptions> ParseOptions(int argc, const char* const* argv, std::string& error, bool& help) {
    ServerOptions options;
    help = false;
    bool indexGiven = false;
    std::string adminKeyFile;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Steps the shared index i past the value, so the loop does not read it as a flag.
        // Whatever follows is taken as it is, even when it starts with dashes: "--port-file
        // --log-requests" names a file called "--log-requests". Call it only once per flag.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = flag + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // Both bounds are inclusive. On failure error is already set, either by value() or here,
        // so the branches below simply return.
        const auto number = [&](std::int64_t min, std::int64_t max) -> std::optional<std::int64_t> {
            const auto text = value();
            if (!text) return std::nullopt;
            std::int64_t n = 0;
            if (!ParseInt(*text, n) || n < min || n > max) {
                error = flag + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
                return std::nullopt;
            }
            return n;
        };
        // Takes effect at once, so arguments after it are not checked; a bad argument before it
        // has already ended parsing with an error.
        if (flag == "--help" || flag == "-h") {
            help = true;
            return std::nullopt;
        } else if (flag == "--listen") {
            const auto text = value();
            if (!text) return std::nullopt;
            // Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:8787"
            // gives host "[::1]", brackets included, and port 8787.
            const std::size_t colon = text->rfind(':');
            std::int64_t port = 0;
            if (colon == std::string::npos || !ParseInt(text->substr(colon + 1), port) || port < 0 || port > 65535) {
                error = "--listen must be HOST:PORT";
                return std::nullopt;
            }
            options.host = text->substr(0, colon);
            options.port = static_cast<int>(port);
        } else if (flag == "--db") {
            const auto text = value();
            if (!text) return std::nullopt;
            // The address is checked while parsing, so a malformed one is reported as a usage
            // error through error instead of leaving this function as a StoreError.
            if (store::IsPostgresAddress(*text)) {
                try {
                    store::CheckPostgresAddress(*text);
                } catch (const store::StoreError& e) {
                    error = std::string("--db: ") + e.what();
                    return std::nullopt;
                }
                options.dbPath = *text;
            } else if (text->rfind("postgresql:", 0) == 0 || text->rfind("postgres:", 0) == 0) {
                // Without this branch, an address that has the scheme but was not recognised above
                // would fall through and be taken as the name of an SQLite file.
                error = "--db must be postgresql://USER@HOST[:PORT]/DB";
                return std::nullopt;
            } else {
                // The 7 is the length of "sqlite:". The prefix is optional, so "sqlite:a.db" and
                // "a.db" both give the path "a.db".
                options.dbPath = text->rfind("sqlite:", 0) == 0 ? text->substr(7) : *text;
            }
        } else if (flag == "--db-password-file") {
            const auto text = value();
            if (!text) return std::nullopt;
            options.dbPasswordFile = *text;
        } else if (flag == "--db-writers") {
            const auto n = number(1, 64);
            if (!n) return std::nullopt;
            options.dbWriters = static_cast<std::size_t>(*n);
        } else if (flag == "--db-connections") {
            // The minimum of 4 is one writer plus the three other connections required by the
            // check after the loop.
            const auto n = number(4, 10000);
            if (!n) return std::nullopt;
            options.dbConnections = static_cast<std::size_t>(*n);
        } else if (flag == "--db-wait-ms") {
            const auto n = number(1, 600 * 1000);
            if (!n) return std::nullopt;
            options.dbWaitMs = *n;
        } else if (flag == "--period-takeover-ms") {
            const auto n = number(10, 3600 * 1000);
            if (!n) return std::nullopt;
            options.period.takeoverMs = *n;
        } else if (flag == "--heartbeat-ms") {
            const auto n = number(10, 3600 * 1000);
            if (!n) return std::nullopt;
            options.heartbeatMs = *n;
        } else if (flag == "--admin-key-file") {
            const auto text = value();
            if (!text) return std::nullopt;
            adminKeyFile = *text;
        } else if (flag == "--threads") {
            const auto n = number(2, 4096);
            if (!n) return std::nullopt;
            options.threads = static_cast<std::size_t>(*n);
        } else if (flag == "--query-cache") {
            const auto n = number(0, 4096);
            if (!n) return std::nullopt;
            options.cachedQueries = static_cast<std::size_t>(*n);
        } else if (flag == "--io-threads") {
            const auto n = number(1, 256);
            if (!n) return std::nullopt;
            options.ioThreads = static_cast<std::size_t>(*n);
        } else if (flag == "--max-body-bytes") {
            const auto n = number(1024, 64 * 1024 * 1024);
            if (!n) return std::nullopt;
            options.maxBodyBytes = static_cast<std::size_t>(*n);
        } else if (flag == "--token-ttl") {
            const auto n = number(1, 365LL * 24 * 3600);
            if (!n) return std::nullopt;
            options.tokenTtlSeconds = *n;
        } else if (flag == "--index-child") {
            const auto text = value();
            if (!text) return std::nullopt;
            // Besides what the tree's key check rejects, ':' and '@' are refused here.
            if (const auto bad = tree::CheckKey(*text, tree::Limits{}); bad || text->find(':') != std::string::npos ||
                                                                       text->find('@') != std::string::npos) {
                error = "--index-child must be a plain key of letters, digits, '_' and '-'";
                return std::nullopt;
            }
            // The first use replaces the default list and later ones add to it: "--index-child A
            // --index-child B" leaves A and B, without the default. To keep the default field it
            // must be named too.
            if (!indexGiven) options.indexedChildren.clear();
            indexGiven = true;
            options.indexedChildren.push_back(*text);
        } else if (flag == "--period-weekday") {
            const auto n = number(1, 7);
            if (!n) return std::nullopt;
            options.period.weekday = static_cast<int>(*n);
        } else if (flag == "--period-time") {
            const auto text = value();
            if (!text) return std::nullopt;
            std::int64_t h = 0;
            std::int64_t m = 0;
            // The length test comes first, so that index 2 and both substrings are within the
            // text. The tests below zero are needed because ParseInt accepts a sign: "-1:30" has
            // the right shape and gives h = -1.
            if (text->size() != 5 || (*text)[2] != ':' || !ParseInt(text->substr(0, 2), h) ||
                !ParseInt(text->substr(3), m) || h > 23 || m > 59 || h < 0 || m < 0) {
                error = "--period-time must be HH:MM (UTC)";
                return std::nullopt;
            }
            // Kept as minutes after midnight UTC, 0 to 1439: "07:30" becomes 7 * 60 + 30 = 450.
            options.period.minuteOfDay = static_cast<int>(h * 60 + m);
        } else if (flag == "--rate-signin" || flag == "--rate-signin-account" || flag == "--rate-analytics" ||
                   flag == "--rate-analytics-account") {
            const auto text = value();
            if (!text) return std::nullopt;
            // The four rate flags share one parser, and the conditional below picks the field to
            // assign. Its last arm stands for --rate-analytics-account without testing for it, so
            // a flag added to the condition above needs an arm of its own.
            const auto rate = ParseRate(*text);
            if (!rate) {
                error = flag + " must be COUNT/SECONDS (e.g. 30/60) or 0";
                return std::nullopt;
            }
            (flag == "--rate-signin"           ? options.signInPerAddress
             : flag == "--rate-signin-account" ? options.signInPerAccount
             : flag == "--rate-analytics"      ? options.analyticsPerAddress
                                               : options.analyticsPerAccount) = *rate;
        } else if (flag == "--rate-exempt-loopback") {
            options.rateExemptLoopback = true;
        } else if (flag == "--prune-guests-days") {
            const auto n = number(0, 36500);
            if (!n) return std::nullopt;
            options.pruneGuestsDays = *n;
        } else if (flag == "--console-dir") {
            const auto text = value();
            if (!text) return std::nullopt;
            options.consoleDir = *text;
        } else if (flag == "--port-file") {
            const auto text = value();
            if (!text) return std::nullopt;
            options.portFile = *text;
        } else if (flag == "--log-requests") {
            options.logRequests = true;
        } else {
            // Stray words without dashes end up here too. The echo is cut to 64 characters to keep
            // the message short.
            error = "unknown option " + flag.substr(0, 64);
            return std::nullopt;
        }
    }
    // A key file takes precedence over PT_ADMIN_KEY: once one is named, the environment is not
    // consulted, even if the file turns out empty. A file that cannot be opened stops parsing
    // rather than falling back to the variable.
    if (!adminKeyFile.empty()) {
        std::ifstream in(adminKeyFile);
        if (!in) {
            error = "cannot read the admin key file " + adminKeyFile;
            return std::nullopt;
        }
        std::stringstream text;
        text << in.rdbuf();
        options.adminKey = Trim(text.str());
    } else if (const char* env = std::getenv("PT_ADMIN_KEY"); env != nullptr) {
        options.adminKey = Trim(env);
    }
    // Waits until the loop is done because it compares two flags and depends on a third. With 20
    // connections, 17 writers pass (17 + 3 = 20) and 18 are refused. For an SQLite path the two
    // counts are not compared.
    if (store::IsPostgresAddress(options.dbPath) && options.dbConnections < options.dbWriters + 3) {
        error = "--db-connections must be at least --db-writers + 3 (the writers, the listener, the job lock and one read)";
        return std::nullopt;
    }
    // An empty key passes, as it means no operator key was given; only a key that is present but
    // short is refused.
    if (!options.adminKey.empty() && options.adminKey.size() < kMinAdminKeyBytes) {
        error = "the admin key must be at least " + std::to_string(kMinAdminKeyBytes) + " characters";
        return std::nullopt;
    }
    return options;
}

}  // namespace pt::server
