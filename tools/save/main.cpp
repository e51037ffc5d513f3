// pockettrio-save: look inside a player's record file, or write one.
//
//   pockettrio-save decode FILE        prints the record's JSON; exit 1 with the error if it fails
//   pockettrio-save encode < JSON > FILE
//
// The pass phrase is the game's own setting "saveKey" (POCKETTRIO_SAVE_KEY, or --set saveKey=...).

#include "common/build_info.h"
#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/settings.h"
#include "game/saves/aes256_cbc_encrypter.h"
#include "game/saves/encrypted_data_writer.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using Utils::DataProvider::Local::Aes256CbcEncrypter;
using Utils::DataProvider::Local::SavePassPhrase;

// Converts between a record's encrypted text and its JSON, using the pass phrase from
// SavePassPhrase in both directions. main hands the arguments to the settings first, so that --set
// has been read before Decode or Encode needs the phrase, and then picks the command from what is
// left. Results go to stdout and problems to stderr, so output can be redirected to a file. The
// exit code is 0 for success, 1 for a failed command and 2 for wrong usage.
constexpr const char* kUsage =
    "usage: pockettrio-save [--set saveKey=PHRASE] decode FILE   print a record file's JSON\n"
    "       pockettrio-save [--set saveKey=PHRASE] encode < JSON > FILE\n"
    "       pockettrio-save --help | --version\n"
    "The pass phrase is the game's saveKey setting; POCKETTRIO_SAVE_KEY overrides it.\n";

// Returns the exit code so that callers can print and leave in one statement. An empty problem
// prints the usage text alone.
int Usage(std::string_view problem = {}) {
    if (!problem.empty()) {
        std::cerr << "pockettrio-save: " << problem << '\n';
    }
    std::cerr << kUsage;
    return 2;
}

int Decode(const std::string& file) {
    std::optional<std::string> text;
    try {
        text = engine::ReadFile(file);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    // A missing file arrives as an empty optional, while other read failures arrive as exceptions;
    // both end in exit code 1.
    if (!text) {
        std::cerr << "No such file: " << file << '\n';
        return 1;
    }
    try {
        // Decryption finishes before anything is printed, so a failure leaves stdout empty. The
        // newline is for the terminal and not part of the record.
        std::cout << Aes256CbcEncrypter::Decrypt(*text, SavePassPhrase()) << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}

int Encode() {
    // Stream buffer iterators take the input byte for byte, white space included.
    const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    try {
        // Store the record as the game writes it: compact, keys in the given order.
        const std::string json = nlohmann::ordered_json::parse(input).dump();
        // No newline is added here, unlike in Decode: these bytes are the file's whole content.
        std::cout << Aes256CbcEncrypter::Encrypt(json, SavePassPhrase());
        // Output may wait in a buffer, so a full disk can show up as late as this flush. Without
        // it the command could report success for an incomplete file.
        return std::cout.flush() ? 0 : 1;
    } catch (const nlohmann::ordered_json::exception& e) {
        // This handler has to stand before the general one, because the JSON exceptions derive
        // from std::exception.
        std::cerr << "Not JSON: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    engine::log::SetConsoleEnabled(false);  // stdout carries the record only
    try {
        engine::Settings::ParseArgs(argc, argv);
    } catch (const std::exception& e) {
        return Usage(e.what());
    }
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--set") {
            // The value is skipped here, or saveKey=... would count as a command.
            ++i;  // taken by ParseArgs
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << pt::common::VersionLine("pockettrio-save");
            return 0;
        }
        if (arg.starts_with("-")) {
            // At most 64 characters of the option are repeated, which keeps the message short.
            return Usage("unknown option " + std::string(arg.substr(0, 64)));
        }
        args.push_back(arg);
    }
    if (args.size() == 2 && args[0] == "decode") {
        return Decode(std::string(args[1]));
    }
    if (args.size() == 1 && args[0] == "encode") {
        return Encode();
    }
    return Usage(args.empty() ? "no command" : "takes: decode FILE | encode");
}
