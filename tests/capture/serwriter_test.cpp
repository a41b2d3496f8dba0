// SER movies: checked byte for byte, and by independent readers (ffprobe counts the
// frames, ffmpeg gives back their pixels, siril loads the file and checks the order of
// its timestamps). Files are created exclusively; a full disk leaves a readable file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/capture/SerWriter.h"
#include "tests/support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// A frame of 32-bit pixels with padded rows, filled from its number.
struct TestFrame {
    // Rows are 12 bytes longer than four bytes per pixel, and the whole buffer starts as 0xEE, so
    // any padding byte that reached the file would break the byte-for-byte comparisons.
    TestFrame(int w, int h, int number) : width(w), height(h), rowBytes(4 * w + 12) {
        pixels.assign(static_cast<size_t>(rowBytes) * h, 0xEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Each pixel is four bytes. The file keeps the last three for colour, or the third
                // alone for mono and Bayer, as Expected spells out, so byte 0 must never appear in
                // a file. The other bytes mix x, y and the frame number so that frames differ:
                // frame 1 at x = 2, y = 0 gives 0x55, 2·3 + 17 = 23, 0 + 2 + 1 = 3, 2 ^ 0 ^ 31 =
                // 29.
                uint8_t* p = pixels.data() + y * rowBytes + 4 * x;
                p[0] = 0x55;
                p[1] = static_cast<uint8_t>(x * 3 + number * 17);
                p[2] = static_cast<uint8_t>(y * 5 + x + number);
                p[3] = static_cast<uint8_t>(x ^ y ^ (number * 31));
            }
    }
    // The target points into this frame's own buffer, so the frame must still exist when the
    // writer reads from it.
    FrameTarget Target() { return FrameTarget{pixels.data(), rowBytes, width, height}; }
    // The bytes the file should hold for this frame: R, G, B, or the green sample.
    std::vector<uint8_t> Expected(bool colour) const {
        std::vector<uint8_t> out;
        // Only width pixels per row are walked, which skips the padding. The result is packed with
        // no gaps between rows: width × height × 3 bytes, or × 1.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = pixels.data() + y * rowBytes + 4 * x;
                if (colour)
                    out.insert(out.end(), {p[1], p[2], p[3]});
                else
                    out.push_back(p[2]);
            }
        return out;
    }
    int width, height, rowBytes;
    std::vector<uint8_t> pixels;
};

// Reads the whole file into memory for byte comparisons.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Little32(const std::vector<uint8_t>& b, size_t at) {
    // Assembles four bytes, least significant first. The top byte is widened to 32 bits before its
    // shift by 24, because as a promoted int a byte of 0x80 or more would shift into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

uint64_t Little64(const std::vector<uint8_t>& b, size_t at) {
    // The low word is at `at` and the high word four bytes later; used for the 8-byte times.
    return uint64_t(Little32(b, at)) | uint64_t(Little32(b, at + 4)) << 32;
}

class SerWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place and creates the folder. Each test therefore writes
        // into a fresh directory of its own, and file names can repeat across tests.
        std::string pattern = (fs::temp_directory_path() / "scopecam-ser-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Removes the folder and everything the test left in it, including the files of a test that
    // failed partway.
    void TearDown() override { fs::remove_all(dir_); }

    // Records the frames numbered 0 .. count-1 at times 1/30 s apart.
    fs::path Record(const std::string& name, int width, int height, SampleLayout samples, int count,
                    std::vector<TestFrame>* frames = nullptr) {
        fs::path path = dir_ / name;
        SerWriter writer;
        // These are EXPECTs because ASSERT cannot be used in a function that returns a value. A
        // failed step still lets the caller's own checks report what went wrong.
        EXPECT_TRUE(writer.Create(path, width, height, samples, {"observer", "camera", "scope"}, kStart).Ok());
        for (int i = 0; i < count; ++i) {
            TestFrame frame(width, height, i);
            // Times are in SER ticks of a tenth of a microsecond, so 333333 ticks is 33.3333 ms.
            // Frame 3 is stamped kStart + 999999, about 0.1 s after the start.
            EXPECT_TRUE(writer.WriteFrame(frame.Target(), kStart + i * 333333ULL).Ok());
            // The frame is kept only when the caller wants to compare the stored bytes afterwards.
            if (frames) frames->push_back(std::move(frame));
        }
        SerResult done = writer.Finish();
        EXPECT_TRUE(done.Ok()) << done.Describe();
        return path;
    }

    static constexpr uint64_t kStart = 639000000000000000ULL;  // a night in 2025
    fs::path dir_;
};

TEST_F(SerWriterTest, HeaderFramesAndTrailerAreLaidOutByteForByte) {
    std::vector<TestFrame> frames;
    fs::path path = Record("a.ser", 7, 5, SampleLayout::kColour, 3, &frames);
    std::vector<uint8_t> b = ReadBytes(path);
    const size_t frameBytes = 7 * 5 * 3;
    // 178 header bytes, three frames of 7 × 5 × 3 = 105 bytes, and one 8-byte time per frame: 178
    // + 315 + 24 = 517 bytes.
    ASSERT_EQ(b.size(), 178 + 3 * frameBytes + 3 * 8);
    // The first 14 bytes are the file identifier; any terminating zero is not compared.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 14), "LUCAM-RECORDER");
    EXPECT_EQ(Little32(b, 18), 100u);  // RGB
    // Offsets 26, 30, 34 and 38 hold the width, height, bits per sample and frame count, each a
    // 32-bit little-endian value.
    EXPECT_EQ(Little32(b, 26), 7u);
    EXPECT_EQ(Little32(b, 30), 5u);
    EXPECT_EQ(Little32(b, 34), 8u);
    EXPECT_EQ(Little32(b, 38), 3u);
    // The three text fields start 40 bytes apart. Building a std::string from the pointer stops at
    // the first zero byte, so each field must end in a zero for the comparison to pass.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[42])), "observer");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[82])), "camera");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[122])), "scope");
    // Offset 170 holds the start time given to Create.
    EXPECT_EQ(Little64(b, 170), kStart);
    for (int i = 0; i < 3; ++i) {
        // Frame i occupies bytes 178 + 105·i up to 178 + 105·(i + 1): the frames follow the header
        // back to back with no padding.
        std::vector<uint8_t> stored(b.begin() + 178 + i * frameBytes, b.begin() + 178 + (i + 1) * frameBytes);
        EXPECT_EQ(stored, frames[i].Expected(true)) << "frame " << i;
        // The trailer follows the last frame and holds one 8-byte time per frame, in the order the
        // frames were written.
        EXPECT_EQ(Little64(b, 178 + 3 * frameBytes + 8 * i), kStart + i * 333333ULL);
    }
}

TEST_F(SerWriterTest, TimesCountTenthsOfMicrosecondsFromTheYearOne) {
    // The Unix epoch, expressed in 100 ns ticks counted from the start of year one.
    EXPECT_EQ(SerTimeFromUnixMicros(0), 621355968000000000ULL);
    // 2000-01-01T00:00:00Z.
    EXPECT_EQ(SerTimeFromUnixMicros(946684800LL * 1000000), 630822816000000000ULL);
    // One microsecond adds exactly 10 ticks, so the conversion multiplies by ten with no rounding.
    EXPECT_EQ(SerTimeFromUnixMicros(1), 621355968000000010ULL);
    // The clock is live, so only a lower bound can be checked.
    uint64_t now = SerTimeNow();
    EXPECT_GT(now, 638000000000000000ULL);  // after 2022
}

struct LayoutCase {
    SampleLayout samples;
    uint32_t colourId;
    const char* pixelFormat;  // as ffmpeg names it
};
// Each layout comes with the colour identifier the writer must put at offset 18 and the name
// ffmpeg uses to decode it without conversion.
const LayoutCase kLayouts[] = {
    {SampleLayout::kColour, 100, "rgb24"},       {SampleLayout::kMono, 0, "gray"},
    {SampleLayout::kBayerRGGB, 8, "bayer_rggb8"}, {SampleLayout::kBayerGRBG, 9, "bayer_grbg8"},
    {SampleLayout::kBayerGBRG, 10, "bayer_gbrg8"}, {SampleLayout::kBayerBGGR, 11, "bayer_bggr8"},
};

TEST_F(SerWriterTest, FfmpegCountsTheFramesAndGivesBackTheirPixels) {
    // The check depends on external programs, so it is skipped, not failed, where they are absent.
    if (!ProgramOnPath("ffprobe") || !ProgramOnPath("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    for (const LayoutCase& c : kLayouts) {
        std::vector<TestFrame> frames;
        const std::string name = std::string("movie-") + c.pixelFormat;
        // Each layout gets nine frames of 61 × 37 in a file named after its pixel format, so the
        // runs do not collide in the shared folder.
        fs::path path = Record(name + ".ser", 61, 37, c.samples, 9, &frames);
        EXPECT_EQ(Little32(ReadBytes(path), 18), c.colourId);

        // -count_frames makes ffprobe decode every frame to count it. default=nw=1 prints bare
        // key=value lines, so each fact is found as a line of its own.
        ChildResult probe = RunChild({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                      "stream=nb_read_frames,width,height,pix_fmt", "-of", "default=nw=1",
                                      path.string()});
        ASSERT_EQ(probe.status, 0) << probe.output;
        EXPECT_NE(probe.output.find("nb_read_frames=9\n"), std::string::npos) << probe.output;
        EXPECT_NE(probe.output.find("width=61\n"), std::string::npos) << probe.output;
        EXPECT_NE(probe.output.find("height=37\n"), std::string::npos) << probe.output;
        EXPECT_NE(probe.output.find(std::string("pix_fmt=") + c.pixelFormat), std::string::npos) << probe.output;

        // The samples as stored, unconverted.
        fs::path raw = dir_ / (name + ".raw");
        // Decoding to rawvideo in the stored pixel format makes ffmpeg copy the samples out
        // unconverted. The output can then be compared with the bytes the writer should have
        // stored.
        ChildResult decode = RunChild({"ffmpeg", "-v", "error", "-i", path.string(), "-f", "rawvideo", "-pix_fmt",
                                       c.pixelFormat, raw.string()});
        ASSERT_EQ(decode.status, 0) << decode.output;
        std::vector<uint8_t> expected;
        for (const TestFrame& f : frames) {
            // Only the colour layout keeps three bytes per pixel. Mono and Bayer files hold the
            // single byte at the green position.
            auto bytes = f.Expected(c.samples == SampleLayout::kColour);
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(ReadBytes(raw), expected) << c.pixelFormat;
    }
}

// Siril reads the header and the timestamps and says whether they are in order.
ChildResult RunSiril(const fs::path& dir, const std::string& file) {
    // The script names the lowest Siril version it needs, then loads the movie from the working
    // folder given with -d.
    std::ofstream(dir / "load.ssf") << "requires 1.0.0\nload " << file << "\n";
    fs::create_directories(dir / "home");
    // HOME points into the test folder, so Siril's settings land there and are removed with it.
    // RunChild is given 60 seconds for the run.
    return RunChild({"env", "HOME=" + (dir / "home").string(), "siril-cli", "-d", dir.string(), "-s",
                     (dir / "load.ssf").string()},
                    std::chrono::seconds(60));
}

TEST_F(SerWriterTest, SirilLoadsTheMovieAndFindsItsTimestampsInOrder) {
    if (!ProgramOnPath("siril-cli")) GTEST_SKIP() << "siril is not installed";
    // Six Bayer frames, with Record's regular 1/30 s spacing.
    Record("stars.ser", 64, 48, SampleLayout::kBayerRGGB, 6);
    ChildResult siril = RunSiril(dir_, "stars.ser");
    EXPECT_NE(siril.output.find("frame count: 6"), std::string::npos) << siril.output;
    // Indexes 0 to 5: all six frames were read.
    EXPECT_NE(siril.output.find("Sequence loaded: stars (0->5)"), std::string::npos) << siril.output;
    EXPECT_NE(siril.output.find("Timestamps in the SER file are correctly ordered"), std::string::npos)
        << siril.output;

    // The same reader notices times out of order, so the check above means something.
    SerWriter writer;
    ASSERT_TRUE(writer.Create(dir_ / "shuffled.ser", 8, 8, SampleLayout::kMono, {}, kStart).Ok());
    TestFrame frame(8, 8, 0);
    // The frames are stamped 3000, 1000 and 2000 ticks after the start, so the second is earlier
    // than the first.
    for (uint64_t t : {3, 1, 2}) ASSERT_TRUE(writer.WriteFrame(frame.Target(), kStart + t * 1000).Ok());
    ASSERT_TRUE(writer.Finish().Ok());
    ChildResult shuffled = RunSiril(dir_, "shuffled.ser");
    EXPECT_NE(shuffled.output.find("timestamps in the SER file are not in the correct order"), std::string::npos)
        << shuffled.output;
}

// Each update makes the file a whole movie of the frames so far: their count in the
// header, their times right after them, nothing beyond. Frames written after an
// update go over its trailer and leave the header's count alone until the next.
TEST_F(SerWriterTest, UpdateIndexMakesTheFileAWholeMovieOfTheFramesSoFar) {
    const fs::path path = dir_ / "growing.ser";
    SerWriter writer;
    ASSERT_TRUE(writer.Create(path, 8, 6, SampleLayout::kMono, {}, kStart).Ok());
    // With no frames yet, an update still succeeds and the header's count reads 0.
    EXPECT_TRUE(writer.UpdateIndex().Ok()) << "nothing to bring up to date yet";
    EXPECT_EQ(Little32(ReadBytes(path), 38), 0u);
    const size_t frameBytes = 8 * 6;
    // Checks that the file is exactly a header, `frames` frames and their trailer: the size, the
    // count at offset 38, each frame's first byte and each time.
    auto expectWhole = [&](uint32_t frames) {
        std::vector<uint8_t> b = ReadBytes(path);
        ASSERT_EQ(b.size(), kSerHeaderBytes + frames * frameBytes + frames * 8);
        EXPECT_EQ(Little32(b, 38), frames);
        for (uint32_t i = 0; i < frames; ++i) {
            // A mono frame's first stored byte is the green byte of pixel (0, 0), y·5 + x +
            // number, which is the frame's number. Frame 2 therefore starts with 2.
            EXPECT_EQ(b[kSerHeaderBytes + i * frameBytes], TestFrame(8, 6, static_cast<int>(i)).Expected(false)[0]);
            EXPECT_EQ(Little64(b, kSerHeaderBytes + frames * frameBytes + 8 * i), kStart + i * 1000) << i;
        }
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.WriteFrame(TestFrame(8, 6, i).Target(), kStart + i * 1000).Ok());
    ASSERT_TRUE(writer.UpdateIndex().Ok());
    expectWhole(3);

    for (int i = 3; i < 5; ++i) ASSERT_TRUE(writer.WriteFrame(TestFrame(8, 6, i).Target(), kStart + i * 1000).Ok());
    // Between updates, 5 × 48 = 240 frame bytes follow the header. The 24-byte trailer of the last
    // update has been written over by frames 3 and 4.
    std::vector<uint8_t> between = ReadBytes(path);
    EXPECT_EQ(Little32(between, 38), 3u) << "the count of the last update";
    EXPECT_EQ(between.size(), kSerHeaderBytes + 5 * frameBytes);
    ASSERT_TRUE(writer.UpdateIndex().Ok());
    expectWhole(5);
    // A second update with no new frames leaves the same whole file.
    ASSERT_TRUE(writer.UpdateIndex().Ok());
    expectWhole(5);

    ASSERT_TRUE(writer.WriteFrame(TestFrame(8, 6, 5).Target(), kStart + 5 * 1000).Ok());
    // Finish writes the last frame's count and trailer and closes the file. After that, an update
    // has no file to work on.
    ASSERT_TRUE(writer.Finish().Ok());
    expectWhole(6);
    EXPECT_EQ(writer.UpdateIndex().error, SerError::kNotOpen);
}

TEST_F(SerWriterTest, AnExistingFileIsNeverOverwritten) {
    fs::path path = dir_ / "Untitled-000.ser";
    // An existing file, with content the test can recognise afterwards.
    std::ofstream(path) << "precious";
    SerWriter writer;
    // Create must refuse rather than truncate. The writer stays closed, so every later call
    // reports kNotOpen.
    SerResult result = writer.Create(path, 8, 8, SampleLayout::kColour, {}, kStart);
    EXPECT_EQ(result.error, SerError::kExists);
    EXPECT_FALSE(writer.IsOpen());
    TestFrame frame(8, 8, 0);
    EXPECT_EQ(writer.WriteFrame(frame.Target(), kStart).error, SerError::kNotOpen);
    EXPECT_EQ(writer.Finish().error, SerError::kNotOpen);
    std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "precious");
}

TEST_F(SerWriterTest, AFolderThatCannotTakeTheFileIsReported) {
    SerWriter writer;
    // The parent folder does not exist. The system's ENOENT is kept alongside the writer's own
    // error code.
    SerResult result = writer.Create(dir_ / "no-such-folder" / "a.ser", 8, 8, SampleLayout::kColour, {}, kStart);
    EXPECT_EQ(result.error, SerError::kCannotCreate);
    EXPECT_EQ(result.systemError, ENOENT);
    EXPECT_NE(result.Describe().find("could not be created"), std::string::npos);
}

TEST_F(SerWriterTest, AFrameOfAnotherSizeIsRefusedAndTheRecordingGoesOn) {
    SerWriter writer;
    ASSERT_TRUE(writer.Create(dir_ / "a.ser", 8, 6, SampleLayout::kColour, {}, kStart).Ok());
    // One row too many: the sizes differ only in height.
    TestFrame wrong(8, 7, 0), right(8, 6, 1);
    EXPECT_EQ(writer.WriteFrame(wrong.Target(), kStart).error, SerError::kWrongSize);
    // The refused frame left the writer open, so the next frame of the right size is stored.
    EXPECT_TRUE(writer.WriteFrame(right.Target(), kStart).Ok());
    EXPECT_TRUE(writer.Finish().Ok());
    // Only the frame of the right size was counted.
    EXPECT_EQ(Little32(ReadBytes(dir_ / "a.ser"), 38), 1u);
}

TEST_F(SerWriterTest, ARecordingWithoutFramesLeavesNoFile) {
    {
        SerWriter writer;
        ASSERT_TRUE(writer.Create(dir_ / "empty.ser", 8, 8, SampleLayout::kColour, {}, kStart).Ok());
        EXPECT_TRUE(writer.Finish().Ok());
    }
    // A finished recording of no frames removes its file instead of leaving a header with nothing
    // after it.
    EXPECT_FALSE(fs::exists(dir_ / "empty.ser"));
    // The destructor finishes a recording left open.
    {
        SerWriter writer;
        ASSERT_TRUE(writer.Create(dir_ / "open.ser", 8, 8, SampleLayout::kMono, {}, kStart).Ok());
        TestFrame frame(8, 8, 0);
        ASSERT_TRUE(writer.WriteFrame(frame.Target(), kStart).Ok());
    }
    std::vector<uint8_t> b = ReadBytes(dir_ / "open.ser");
    // One mono 8 × 8 frame of 64 bytes and one 8-byte time after the 178-byte header: the
    // destructor wrote both the count and the trailer.
    ASSERT_EQ(b.size(), 178u + 64 + 8);
    EXPECT_EQ(Little32(b, 38), 1u);
}

// A disk that fills up mid-recording (here a file-size limit, in a child process so
// that the limit stays there): the error is reported, later frames are refused, and
// the file keeps the whole frames that fitted, with their count and trailer.
TEST_F(SerWriterTest, AFullDiskLeavesAReadableFileOfTheFramesThatFitted) {
    // Each colour frame is 64 × 32 × 3 = 6144 bytes.
    const int width = 64, height = 32, frameBytes = width * height * 3;
    const fs::path path = dir_ / "full.ser";
    // The file-size limit is set in a child process, so it never applies to the test runner
    // itself.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the
        // process.
        signal(SIGXFSZ, SIG_IGN);
        // Room for the header, four frames and 16 bytes: less than a frame or a trailer.
        rlimit limit{rlim_t(178 + 4 * frameBytes + 16), rlim_t(178 + 4 * frameBytes + 16)};
        // The limit is 178 + 4 × 6144 + 16 = 24770 bytes. The fifth frame needs 6144 more and the
        // trailer of four times needs 32, and neither fits in 16.
        setrlimit(RLIMIT_FSIZE, &limit);
        SerWriter writer;
        // Each failing step leaves with its own exit code, so the parent's status shows which
        // expectation failed. _exit skips the test framework's exit handling in the child.
        if (!writer.Create(path, width, height, SampleLayout::kColour, {}, kStart).Ok()) _exit(10);
        for (int i = 0; i < 4; ++i) {
            TestFrame frame(width, height, i);
            if (!writer.WriteFrame(frame.Target(), kStart + i).Ok()) _exit(11);
        }
        TestFrame frame(width, height, 4);
        SerResult full = writer.WriteFrame(frame.Target(), kStart + 4);
        // The fifth frame is reported as a failed write carrying the system's EFBIG.
        if (full.error != SerError::kWriteFailed || full.systemError != EFBIG) _exit(12);
        // After a failed write the writer is closed, so the next frame is refused without touching
        // the file.
        if (writer.WriteFrame(frame.Target(), kStart + 5).error != SerError::kNotOpen) _exit(13);
        // The trailer does not fit either: the file is marked as having none.
        if (writer.Finish().error != SerError::kWriteFailed) _exit(14);
        _exit(0);
    }
    int status = 0;
    // Only a normal exit with code 0 means every step in the child went as expected.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::vector<uint8_t> b = ReadBytes(path);
    // The file ends at the last whole frame, 178 + 4 × 6144 = 24754 bytes. Whatever part of the
    // fifth frame fitted into the remaining 16 bytes is gone.
    ASSERT_EQ(b.size(), size_t(178 + 4 * frameBytes));
    EXPECT_EQ(Little32(b, 38), 4u);
    EXPECT_EQ(Little64(b, 162), 0u);  // no trailer
    // The start time at offset 170 reads zero as well.
    EXPECT_EQ(Little64(b, 170), 0u);
    std::vector<uint8_t> last(b.begin() + 178 + 3 * frameBytes, b.end());
    // The last whole frame is stored intact right up to the end of the file.
    EXPECT_EQ(last, TestFrame(width, height, 3).Expected(true));
    // Where ffprobe is present, it must read four frames from the file as it was left.
    if (ProgramOnPath("ffprobe")) {
        ChildResult probe = RunChild({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                      "stream=nb_read_frames", "-of", "default=nw=1", path.string()});
        EXPECT_NE(probe.output.find("nb_read_frames=4"), std::string::npos) << probe.output;
    }
}

}  // namespace
