// pockettrio-audiogen: writes every clip the game plays into a generated assets folder.
//
//   pockettrio-audiogen --out DIR --espeak PATH [--oggenc PATH]
//
// DIR/Audio/SFX/<SfxClipName>.wav (mono), DIR/Audio/Music/<MusicClipName>.ogg (stereo loops; .wav
// when no encoder is given) and DIR/Audio/Voice/Spanish/<EVoiceClipName>.wav (espeak-ng, trimmed and
// levelled). The work runs on a few threads; the build runs it again only when the tool changes.
#include "audiogen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace audiogen;

// Runs a program without a shell; throws when it cannot start or fails.
void RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));  // posix_spawn's signature; the strings are not changed
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(args[0] + " failed for " + args.back());
    }
}

// Cuts the quiet ends off a spoken line, fades its edges and levels it.
Buffer TidySpeech(Buffer s, int rate) {
    const auto loud = [](float v) { return std::abs(v) > 0.02f; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    if (first >= last) {
        throw std::runtime_error("espeak-ng produced silence");
    }
    const std::size_t pad = static_cast<std::size_t>(rate / 50);  // keep 20 ms around the speech
    const std::size_t begin = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, first - s.begin() - static_cast<std::ptrdiff_t>(pad)));
    const std::size_t end = std::min(s.size(), static_cast<std::size_t>(last - s.begin()) + pad);
    Buffer out(s.begin() + static_cast<std::ptrdiff_t>(begin), s.begin() + static_cast<std::ptrdiff_t>(end));
    const std::size_t fade = std::min(out.size() / 2, pad);
    for (std::size_t i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        out[i] *= k;
        out[out.size() - 1 - i] *= k;
    }
    Normalise(out, 0.95f);
    return out;
}

// Runs the jobs on up to four threads; the first failure is rethrown.
void RunAll(std::vector<std::function<void()>> jobs) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    std::vector<std::thread> threads;
    const unsigned count = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < count; ++t) {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < jobs.size(); i = next++) {
                try {
                    jobs[i]();
                } catch (...) {
                    const std::lock_guard lock(failureLock);
                    if (!failure) {
                        failure = std::current_exception();
                    }
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

struct Options {
    fs::path out;
    std::string espeak;
    std::string oggenc;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--out") {
            o.out = argv[i + 1];
        } else if (flag == "--espeak") {
            o.espeak = argv[i + 1];
        } else if (flag == "--oggenc") {
            o.oggenc = argv[i + 1];
        } else {
            throw std::invalid_argument("unknown flag " + flag);
        }
    }
    if (o.out.empty() || o.espeak.empty()) {
        throw std::invalid_argument("usage: pockettrio-audiogen --out DIR --espeak PATH [--oggenc PATH]");
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options o = Parse(argc, argv);
        const fs::path audio = o.out / "Audio";
        fs::remove_all(audio);  // no clip of a removed name survives a rebuild
        const fs::path sfx = audio / "SFX";
        const fs::path music = audio / "Music";
        const fs::path voice = audio / "Voice" / "Spanish";
        for (const fs::path& dir : {sfx, music, voice}) {
            fs::create_directories(dir);
        }
        std::vector<std::function<void()>> jobs;
        // The long jobs first, so that the threads finish together.
        for (const auto& [name, text] : Audio::kMusicClipNames) {
            jobs.emplace_back([&, name = name, text = text] {
                const fs::path wav = music / (std::string(text) + ".wav");
                WriteWav(wav, MakeMusic(name), 2, kRate);
                if (!o.oggenc.empty()) {
                    RunProgram({o.oggenc, "-Q", "-q", "5", "-o", (music / (std::string(text) + ".ogg")).string(), wav.string()});
                    fs::remove(wav);
                }
            });
        }
        for (const auto& [name, text] : Audio::kSfxClipNames) {
            jobs.emplace_back([&, name = name, text = text] { WriteWav(sfx / (std::string(text) + ".wav"), MakeEffect(name), 1, kRate); });
        }
        for (const auto& [name, text] : Audio::kVoiceClipNames) {
            jobs.emplace_back([&, name = name, text = text] {
                const fs::path raw = voice / (std::string(text) + ".raw.wav");
                // Spanish, a little quick and bright: cheerful rather than announcing.
                RunProgram({o.espeak, "-v", "es", "-s", "160", "-p", "65", "-a", "160", "-w", raw.string(), VoiceLine(name)});
                const WavData spoken = ReadWav(raw);
                fs::remove(raw);
                WriteWav(voice / (std::string(text) + ".wav"), TidySpeech(spoken.samples, spoken.rate), 1, spoken.rate);
            });
        }
        RunAll(std::move(jobs));
        std::ofstream(audio / "generated.stamp") << "clips written by pockettrio-audiogen\n";
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pockettrio-audiogen: %s\n", e.what());
        return 1;
    }
}
