/*
 * Gives each test its own temporary folder and points the engine's data path there until the test
 * ends.
 */
#pragma once
// A private data folder per test, so save files never touch the player's own.

#include "engine/storage/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

class TempDataDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers keep tests that run side by side out of each other's folder.
        _dir = std::filesystem::temp_directory_path() / ("pt-saves-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(_dir);
        engine::Paths::SetDataDirOverride(_dir);
    }
    void TearDown() override {
        engine::Paths::SetDataDirOverride(std::nullopt);
        std::error_code ec;
        // The error code form does not throw when the folder cannot be removed.
        std::filesystem::remove_all(_dir, ec);
    }
    std::filesystem::path AppData(const std::string& name = {}) const { return _dir / "AppData" / name; }

    std::filesystem::path _dir;
};
