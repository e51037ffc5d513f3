/*
 * Makes a run repeatable by fixing its inputs before the App exists and keeping a list of
 * frame-numbered events while it runs. Prepare comes first: it chooses recording, playback or
 * neither and fills the one Session that Start, GrantCoins and SaveOnFailure then read. When
 * recording, hooks placed by Start append events, and Write joins them with the header at quit or
 * after a bot's failure. In playback, ReadReplay checks the file, Prepare restores data and
 * options, and a hook hands events to ApplyEvent as the frame count reaches them.
 */
#include "game/replay/replay.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/storage/paths.h"
#include "game/meta/egg_clock.h"
#include "game/saves/aes256_cbc_encrypter.h"
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/user_data_manager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <system_error>

namespace Replay {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// The data folder's files a game reads at start: records, tuning copies, preferences.
constexpr const char* kDataFiles[] = {"prefs.json", "ScheduledNotifications.json"};
constexpr const char* kRecordFolder = "AppData";
constexpr const char* kTablePrefix = "ConfigData.";
// Settings never written to a replay: secrets stay out of files (a replay of a run with its own
// save key needs the same key set again).
constexpr const char* kSecretSettings[] = {"saveKey"};

// Prepare sets at most one of `recording` and `playing`; with neither set, Start hooks nothing and
// GrantCoins only adds the coins.
struct Session {
    bool recording = false;
    bool playing = false;
    std::optional<fs::path> file;  // --record FILE
    fs::path dataDir;
    json header;  // everything but the events, made in Prepare
    json events = json::array();
    json playbackEvents;   // playback: the file's events
    std::size_t next = 0;  // playback: the first event not yet applied
    // The offset last seen by the after-frame hook; an event is made only when the clock differs
    // from it.
    std::int64_t eggOffset = 0;
    bool saved = false;
    std::vector<engine::Subscription> held;
};

Session& S() {
    static Session session;
    return session;
}


// Binary mode keeps line ends through the round trip. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates missing folders first, since a fresh playback folder has no AppData yet, and replaces a
// file that is already there.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw ReplayError(fmt::format("cannot write {}", path.string()));
    }
}

// Keys are paths relative to `dir`: a record named X becomes "AppData/X", so Prepare can join the
// key to another data folder. Texts are taken as they lie on disk, without decoding.
json SnapshotData(const fs::path& dir) {
    json data = json::object();
    for (const char* name : kDataFiles) {
        // A missing file gets no key, so playback starts without it too rather than with an empty
        // one.
        if (fs::is_regular_file(dir / name)) data[name] = ReadText(dir / name);
    }
    std::error_code ec;
    // With `ec`, a missing record folder gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(dir / kRecordFolder, ec)) {
        if (entry.is_regular_file()) {
            data[std::string(kRecordFolder) + "/" + entry.path().filename().string()] = ReadText(entry.path());
        }
    }
    return data;
}

// The tuning tables the game wrote as local copies, decoded.
json Tables(const fs::path& dir) {
    // Runs when the replay is written, not in Prepare, so it also sees copies stored during the
    // run.
    json tables = json::object();
    std::error_code ec;
    const std::string key = Utils::DataProvider::Local::SavePassPhrase();
    for (const auto& entry : fs::directory_iterator(dir / kRecordFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.rfind(kTablePrefix, 0) != 0) continue;
        try {
            // One unreadable table costs only itself: the others are still recorded.
            tables[name] = json::parse(Utils::DataProvider::Local::Aes256CbcEncrypter::Decrypt(ReadText(entry.path()), key));
        } catch (const std::exception& e) {
            engine::log::Warning("[Replay] Table {} not recorded: {}", name, e.what());
        }
    }
    return tables;
}

// The shape has to match ApplyEvent, which reads fields by index: a key press in frame 12 is [12,
// "k", key number, true]. Phases and keys are stored as enum numbers, so renumbering either enum
// changes what a stored event means.
json EventJson(std::uint64_t frame, const engine::AppliedInput& in) {
    using K = engine::AppliedInput::Kind;
    switch (in.kind) {
    case K::Pointer:
        return json::array(
            {frame, "p", static_cast<int>(in.pointer.phase), in.pointer.pointerId, in.pointer.pixels.x, in.pointer.pixels.y});
    case K::Key: return json::array({frame, "k", static_cast<int>(in.key), in.down});
    case K::Wheel: return json::array({frame, "w", in.wheel});
    case K::Pause: return json::array({frame, "z", in.down});
    }
    // Reached by a kind without a case above; ApplyEvent has no branch for "?" and passes over it.
    return json::array({frame, "?"});
}

// Works on a copy of the header, so the session stays as it was. "frames" is the count at the
// moment of the call.
void Write(const fs::path& path) {
    json out = S().header;
    out["frames"] = engine::Time::FrameCount();
    out["tables"] = Tables(S().dataDir);
    out["events"] = S().events;
    // One event a line: the file stays small and a person can still read it.
    std::string text = "{";
    bool first = true;
    // The comma goes before every entry but the first. "frames" and "tables" have just been added,
    // so the comma written before "events" always has an entry to follow.
    for (const auto& [key, value] : out.items()) {
        if (key == "events") continue;
        text += fmt::format("{}\n{}:{}", first ? "" : ",", json(key).dump(), value.dump());
        first = false;
    }
    text += ",\n\"events\":[";
    for (std::size_t i = 0; i < S().events.size(); ++i) {
        text += (i ? ",\n" : "\n") + S().events[i].dump();
    }
    text += "]}\n";
    WriteText(path, text);
}

// Checks run from general to specific: JSON, format, build, then fields. A file of another format
// is thus refused by its version rather than called damaged for fields it may lack.
json ReadReplay(const fs::path& path, const std::string& buildIdentity) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ReplayError(fmt::format("cannot open the replay {}", path.string()));
    }
    json file;
    try {
        file = json::parse(in);
    } catch (const json::exception&) {
        throw ReplayError(fmt::format("{} is not a replay (not JSON)", path.string()));
    }
    if (!file.is_object() || !file.contains("replay") || !file["replay"].is_number_integer()) {
        throw ReplayError(fmt::format("{} is not a replay (no \"replay\" version)", path.string()));
    }
    if (file["replay"].get<int>() != kFormatVersion) {
        throw ReplayError(fmt::format("{} is a replay of format {}; this build plays format {}", path.string(),
                                      file["replay"].dump(), kFormatVersion));
    }
    const std::string build = file.value("build", std::string());
    if (build != buildIdentity) {
        throw ReplayError(
            fmt::format("{} was recorded by pockettrio {}; this is pockettrio {}, and a replay plays back "
                        "only on the build that recorded it",
                        path.string(), build.empty() ? "of unknown build" : build, buildIdentity));
    }
    // The values are read only to test their types, so Prepare can fetch the same fields without
    // checks. "offline", "scene" and "tables" may be absent, as their readers supply defaults.
    try {
        (void)file.at("seed").get<std::uint64_t>();
        (void)file.at("frames").get<std::uint64_t>();
        (void)file.at("clockStartMs").get<std::int64_t>();
        (void)file.at("settings").get<std::vector<std::string>>();
        (void)file.at("data").get<std::map<std::string, std::string>>();
        // Thrown only to reach the catch below, which replaces it with the message about a damaged
        // replay.
        if (!file.at("events").is_array()) throw ReplayError("events");
    } catch (const std::exception&) {
        throw ReplayError(fmt::format("{} is a damaged replay (a field is missing or of the wrong type)", path.string()));
    }
    return file;
}

// The name must be followed by '=': "saveKey=x" is secret, "saveKeys=x" is not.
bool IsSecret(const std::string& setting) {
    for (const char* key : kSecretSettings) {
        if (setting.rfind(std::string(key) + "=", 0) == 0) return true;
    }
    return false;
}

// Index 0 is the frame, already compared by the caller; the kind's own fields start at 2. Input
// goes back in through InputSystem, while "c" and "g" act on the game directly.
void ApplyEvent(engine::App& app, engine::InputSystem& input, const json& e) {
    const std::string kind = e.at(1).get<std::string>();
    using K = engine::AppliedInput::Kind;
    if (kind == "p") {
        input.Apply(app, {.kind = K::Pointer,
                          .pointer = {.phase = static_cast<engine::PointerPhase>(e.at(2).get<int>()),
                                      .pointerId = e.at(3).get<int>(),
                                      .pixels = {e.at(4).get<float>(), e.at(5).get<float>()}}});
    } else if (kind == "k") {
        input.Apply(app, {.kind = K::Key, .key = static_cast<engine::Key>(e.at(2).get<int>()), .down = e.at(3).get<bool>()});
    } else if (kind == "w") {
        input.Apply(app, {.kind = K::Wheel, .wheel = e.at(2).get<float>()});
    } else if (kind == "z") {
        input.Apply(app, {.kind = K::Pause, .down = e.at(2).get<bool>()});
    } else if (kind == "c") {
        EggClock::SetOffsetSeconds(e.at(2).get<std::int64_t>());
    } else if (kind == "g") {
        PlayerSavesResource::UserDataManager::AddCoin(e.at(2).get<int>());
    }
}

}  // namespace

// Leaves everything else in `rest`, --autoplay included. A flag given twice keeps its last value.
// Conflicts are tested after the loop, so the order of the arguments does not matter.
Flags TakeFlags(std::vector<std::string>& rest, const engine::AppOptions& options) {
    Flags flags;
    bool autoplay = false;
    for (auto it = rest.begin(); it != rest.end();) {
        if (*it == "--record" || *it == "--replay") {
            (*it == "--record" ? flags.record : flags.replay) = fs::path(*std::next(it));
            // Erasing invalidates `it`, so the loop goes on from the iterator erase returns and
            // skips the ++it below.
            it = rest.erase(it, std::next(it, 2));
            continue;
        }
        autoplay = autoplay || *it == "--autoplay";
        ++it;
    }
    if (flags.record && flags.replay) {
        throw std::invalid_argument("--record and --replay cannot be used together");
    }
    if (flags.replay) {
        // Names the first conflict in this order: with both a seed and --offline given, the
        // message speaks of --seed.
        const char* from = options.seed                ? "--seed"
                           : !options.settings.empty() ? "--set"
                           : options.offline           ? "--offline"
                           : !options.scene.empty()    ? "--scene"
                           : options.frames != 0       ? "--frames"
                           : autoplay                  ? "--autoplay"
                                                       : nullptr;
        if (from) {
            throw std::invalid_argument(fmt::format("--replay plays the game as recorded: {} comes from the replay", from));
        }
    }
    return flags;
}

void Prepare(const Flags& flags, engine::AppOptions& options, bool autoplayHeadless, const std::string& buildIdentity) {
    Session& s = S();
    if (flags.replay) {
        json file = ReadReplay(*flags.replay, buildIdentity);
        if (options.dataDir) {
            // is_empty gives false on an error, so a folder that cannot be listed is refused like
            // a full one.
            std::error_code ec;
            if (fs::exists(*options.dataDir) && !fs::is_empty(*options.dataDir, ec)) {
                throw ReplayError(
                    fmt::format("--data-dir {} is not empty: a replay plays from the data it recorded, "
                                "into an empty or new folder",
                                options.dataDir->string()));
            }
        } else {
            // mkdtemp replaces the X's in place, which is why the path is held in a writable
            // string.
            std::string tmpl = (fs::temp_directory_path() / "pockettrio-replay-XXXXXX").string();
            if (!mkdtemp(tmpl.data())) throw ReplayError("cannot make a data folder for the replay");
            options.dataDir = tmpl;
            engine::log::Info("[Replay] Data folder {}", tmpl);
        }
        for (const auto& [name, text] : file["data"].items()) {
            // Joining an absolute name would drop the data folder from the path, and ".." could
            // climb out of it. The test is on the text, so "a..b" is refused too.
            if (name.find("..") != std::string::npos || fs::path(name).is_absolute()) {
                throw ReplayError(fmt::format("{} is a damaged replay (data file name '{}')", flags.replay->string(), name));
            }
            WriteText(*options.dataDir / name, text.get<std::string>());
        }
        options.seed = file["seed"].get<std::uint64_t>();
        options.settings = file["settings"].get<std::vector<std::string>>();
        options.offline = file.value("offline", false);
        options.scene = file.value("scene", std::string());
        options.frames = file["frames"].get<std::uint64_t>();
        options.wallClockStartMs = file["clockStartMs"].get<std::int64_t>();
        options.virtualClock = true;
        options.inlineWork = true;  // a window's loads land in the same frame as headless ones
        s.playing = true;
        s.dataDir = *options.dataDir;
        // Moved only after the options have been copied out of it. The events then leave the
        // header, which keeps "tables" for Start.
        s.header = std::move(file);
        s.playbackEvents = std::move(s.header["events"]);
        return;
    }
    if (!flags.record && !autoplayHeadless) {
        return;
    }
    if (!options.seed) {
        // Put into `options` as well as the header, so this run already plays with the seed its
        // replay will name.
        options.seed = std::random_device{}();
    }
    options.wallClockStartMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    options.virtualClock = true;
    options.inlineWork = true;  // a window's loads land in the same frame as headless ones
    s.recording = true;
    s.file = flags.record;
    s.dataDir = options.dataDir ? *options.dataDir : engine::Paths::DataDir();
    std::vector<std::string> settings;
    // Only the header's list is filtered; `options.settings` keeps the secret for the run being
    // recorded.
    for (const std::string& setting : options.settings) {
        if (!IsSecret(setting)) settings.push_back(setting);
    }
    // "data" must be taken here, before the game can change its files. Write adds "frames",
    // "tables" and "events", which are known only later.
    s.header = json{{"replay", kFormatVersion},
                    {"build", buildIdentity},
                    {"seed", *options.seed},
                    {"offline", options.offline},
                    {"scene", options.scene},
                    {"settings", settings},
                    {"clockStartMs", *options.wallClockStartMs},
                    {"data", SnapshotData(s.dataDir)}};
}

// Playback without an input system is an error; a recording goes on without one and then holds
// only egg clock and coin events.
void Start(engine::App& app) {
    Session& s = S();
    auto* input = app.GetSubsystem<engine::InputSystem>();
    if (s.playing) {
        const std::string key = Utils::DataProvider::Local::SavePassPhrase();
        const json tables = s.header.value("tables", json::object());
        for (const auto& [name, table] : tables.items()) {
            const fs::path path = s.dataDir / kRecordFolder / name;
            // A copy restored from "data" takes precedence; only tables absent from that snapshot,
            // such as those first stored during the recorded run, are written.
            if (!fs::exists(path)) WriteText(path, Utils::DataProvider::Local::Aes256CbcEncrypter::Encrypt(table.dump(), key));
        }
        if (!input) throw ReplayError("this program has no input to play a replay into");
        input->SetPlayback([](engine::App& a, engine::InputSystem& in) {
            Session& p = S();
            const std::uint64_t frame = engine::Time::FrameCount();
            // Events must be in frame order, since the loop stops at the first later one. With
            // events in frames 10, 10 and 12, frame 10 applies two and leaves `next` at the third.
            while (p.next < p.playbackEvents.size() && p.playbackEvents[p.next].at(0).get<std::uint64_t>() <= frame) {
                ApplyEvent(a, in, p.playbackEvents[p.next++]);
            }
        });
        s.held.push_back(app.OnQuit().Add([&app] {
            fmt::print("replay: frames={} events={}\n", engine::Time::FrameCount(), S().playbackEvents.size());
            std::fflush(stdout);
            (void)app;
        }));
        return;
    }
    if (!s.recording) return;
    s.eggOffset = EggClock::OffsetSeconds();
    if (input) {
        input->SetRecorder(
            [](const engine::AppliedInput& in) { S().events.push_back(EventJson(engine::Time::FrameCount(), in)); });
    }
    // A bot moves the egg clock; played back at the start of the same frame.
    s.held.push_back(app.OnAfterFrame().Add([] {
        Session& r = S();
        if (EggClock::OffsetSeconds() != r.eggOffset) {
            r.eggOffset = EggClock::OffsetSeconds();
            // Holds the absolute offset, not the step. Seen at a count of 40 it is stored under
            // 41, ahead of that frame's input, and playback sets it when its own count reaches 41.
            r.events.push_back(json::array({engine::Time::FrameCount() + 1, "c", r.eggOffset}));
        }
    }));
    if (s.file) {
        s.held.push_back(app.OnQuit().Add([] {
            try {
                Write(*S().file);
                engine::log::Info("[Replay] Recorded {} events in {}", S().events.size(), S().file->string());
            } catch (const std::exception& e) {
                engine::log::Error("[Replay] Not recorded: {}", e.what());
            }
        }));
    }
}

// No event is added in playback, where ApplyEvent gives the recorded coins itself.
void GrantCoins(int coins) {
    PlayerSavesResource::UserDataManager::AddCoin(coins);
    if (S().recording) {
        S().events.push_back(json::array({engine::Time::FrameCount(), "g", coins}));
    }
}

std::optional<fs::path> SaveOnFailure() {
    Session& s = S();
    if (!s.recording || s.file || s.saved) return std::nullopt;
    // Set before the attempt, so a failed write is not tried again.
    s.saved = true;
    const fs::path path = s.dataDir / "autoplay-failed.replay";
    try {
        Write(path);
        engine::log::Info("[Replay] The failed run's replay is in {}", path.string());
        return path;
    } catch (const std::exception& e) {
        engine::log::Error("[Replay] The failed run's replay was not saved: {}", e.what());
        return std::nullopt;
    }
}

}  // namespace Replay
