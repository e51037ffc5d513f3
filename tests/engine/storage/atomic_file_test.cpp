/*
 * Exercises WriteFileAtomic and ReadFile against real folders: a write either replaces the whole
 * file or leaves the old one, and a read tells a missing file from one that cannot be read. Each
 * test works in its own TempDir and counts directory entries where a leftover temporary would
 * show. The parameterised test repeats one scenario per WriteStage, with a ScopedWriteFault making
 * the write fail at that stage.
 */
#include "engine/storage/atomic_file.h"

#include "engine/storage/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using engine::ReadFile;
using engine::WriteFileAtomic;
using engine::WriteStage;

// Counts direct children without descending into subfolders. The folder must exist, since
// directory_iterator throws otherwise.
std::size_t EntriesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

TEST(AtomicFileTest, WritesReadsAndReplacesWholeFiles) {
    const engine::testing::TempDir dir;
    // Neither "a" nor "b" exists yet, so the first write has to create the parent folders as well.
    const auto path = dir / "a" / "b" / "file.bin";
    // The explicit length keeps the embedded zero byte: 3 + 1 + 3 + 1 = 8. Without it the string
    // would end after "one".
    const std::string bytes("one\0two\n", 8);

    WriteFileAtomic(path, bytes);
    EXPECT_EQ(ReadFile(path), bytes);

    // An empty file must read as an empty string, not as nullopt, which is reserved for a file
    // that does not exist.
    WriteFileAtomic(path, "");
    EXPECT_EQ(ReadFile(path), "");

    WriteFileAtomic(path, "second");
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_EQ(EntriesIn(path.parent_path()), 1u) << "no temporary file may stay behind";
}

TEST(AtomicFileTest, MissingFileReadsAsNothingAndOtherFailuresThrow) {
    const engine::testing::TempDir dir;
    EXPECT_EQ(ReadFile(dir / "absent.json"), std::nullopt);
    EXPECT_EQ(ReadFile(dir / "no-folder" / "absent.json"), std::nullopt);

    try {
        ReadFile(dir.Path());
        FAIL() << "reading a folder must throw";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(dir.Path().string()), std::string::npos) << error.what();
    }
}

TEST(AtomicFileTest, UnwritablePlaceThrowsNamingThePath) {
    const engine::testing::TempDir dir;
    WriteFileAtomic(dir / "plain", "x");
    // "plain" is a regular file, so no folder can be made there to hold the child.
    const auto underFile = dir / "plain" / "child.json";
    try {
        WriteFileAtomic(underFile, "y");
        FAIL() << "writing below a file must throw";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(underFile.string()), std::string::npos) << error.what();
    }
}

class AtomicFileFaultTest : public ::testing::TestWithParam<WriteStage> {};

// Indexes the table by the enum's numeric value, so the names must stay in the order of
// WriteStage, counting from 0.
std::string StageName(const ::testing::TestParamInfo<WriteStage>& stage) {
    constexpr const char* kNames[] = {"Open", "Write", "Sync", "Rename"};
    return kNames[static_cast<int>(stage.param)];
}

TEST_P(AtomicFileFaultTest, FailedWriteKeepsOldFileAndLeavesNoTemporary) {
    const engine::testing::TempDir dir;
    const auto path = dir / "prefs.json";
    WriteFileAtomic(path, "old contents");
    {
        // The fault lasts until the end of this block, so the last write of the test runs without
        // it and shows that a failure leaves no lasting state.
        const engine::ScopedWriteFault fault(GetParam());
        try {
            WriteFileAtomic(path, "new contents that never land");
            FAIL() << "the injected fault must surface";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(ReadFile(path), "old contents");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    WriteFileAtomic(path, "after the fault");
    EXPECT_EQ(ReadFile(path), "after the fault");
}

// A new stage has to be added both here and to the table in StageName, or it is either untested or
// read past the table's end.
INSTANTIATE_TEST_SUITE_P(EveryStage, AtomicFileFaultTest,
                         ::testing::Values(WriteStage::Open, WriteStage::Write, WriteStage::Sync, WriteStage::Rename),
                         StageName);

}  // namespace
