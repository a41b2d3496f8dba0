// FITS pictures as astronomy software reads them: fitsverify finds no error and no
// warning in each kind (colour, grey, raw mosaic, 16-bit), astropy reads back exactly
// the samples in their order and every header value, text typed by the observer
// becomes legal keyword values, and saving in both formats takes one free name for the
// pair and leaves nothing behind on any failure.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/PictureFiles.h"
#include "tests/support/FitsReaders.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FileNameForms.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Every sample different from its neighbours in each direction and plane, so that a
// reader that swaps rows, columns or planes is caught. Odd sizes on purpose.
FitsImage PatternImage(int width, int height, int planes, int bits) {
    FitsImage image;
    image.width = width;
    image.height = height;
    image.planes = planes;
    image.bitsPerSample = bits;
    const int top = bits == 8 ? 255 : 65535;
    for (int p = 0; p < planes; ++p)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.samples.push_back(static_cast<uint16_t>((p * 97 + y * 31 + x * 7 + (bits == 16 ? 40000 : 0)) % (top + 1)));
    if (bits == 16) image.samples.back() = 65535;  // the top of the range survives BZERO
    image.samples.front() = 0;
    return image;
}

FitsHeader FullHeader() {
    FitsHeader h;
    h.startUtcMicros = 1700000000123456;  // 2023-11-14T22:13:20.123
    h.exposureSeconds = 30.6;
    h.instrument = "simulated sky";
    h.telescope = "C8 on a GP mount";
    h.observer = "A. Observer";
    h.object = "M42";
    h.creator = "scopecam 0.1.0";
    h.pixelWidthMicrons = 5.6;
    h.pixelHeightMicrons = 5.6;
    h.gain = 12;
    h.numberInBatch = 2;
    return h;
}

// Writes the picture with the program's file layer and checks it with both readers.
struct WrittenFits {
    PictFileResult result;
    FitsVerdict verdict;
    AstropyFits read;
};

WrittenFits WriteAndRead(const TempFolder& folder, const FitsImage& image, const FitsHeader& header,
                         const std::string& name = "Untitled-000") {
    WrittenFits w;
    w.result = AutoFitsToFile(image, header, P(name).data(), In(folder.path()));
    if (!w.result.Saved()) return w;
    w.verdict = VerifyFits(folder / w.result.fileName);
    w.read = ReadWithAstropy(folder / w.result.fileName);
    return w;
}

TEST(FitsFiles, EachKindIsCleanForFitsverifyAndReadBackExactlyByAstropy) {
    struct Kind {
        const char* what;
        int planes;
        int bits;
        const char* bayer;
        const char* dtype;
    };
    const Kind kinds[] = {
        {"colour 8-bit", 3, 8, "", "uint8"},
        {"grey 8-bit", 1, 8, "", "uint8"},
        {"raw mosaic", 1, 8, "RGGB", "uint8"},
        {"grey 16-bit", 1, 16, "", "uint16"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        TempFolder folder("scopecam-fits");
        const FitsImage image = PatternImage(7, 5, k.planes, k.bits);
        FitsHeader header = FullHeader();
        header.bayerPattern = k.bayer;
        const WrittenFits w = WriteAndRead(folder, image, header);
        ASSERT_TRUE(w.result.Saved()) << DescribePictFileStatus(w.result.status);
        EXPECT_EQ(w.result.fileName, "Untitled-000.fits");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"Untitled-000.fits"}) << "no temporary file is left";
        ASSERT_TRUE(w.verdict.ran) << w.verdict.output;
        EXPECT_EQ(w.verdict.errors, 0) << w.verdict.output;
        EXPECT_EQ(w.verdict.warnings, 0) << w.verdict.output;

        const AstropyFits& f = w.read;
        ASSERT_TRUE(f.read) << f.output;
        EXPECT_EQ(f.hdus, 1);
        const std::vector<int> shape = k.planes == 3 ? std::vector<int>{3, 5, 7} : std::vector<int>{5, 7};
        EXPECT_EQ(f.shape, shape);
        EXPECT_EQ(f.dtype, k.dtype);
        EXPECT_EQ(f.samples, image.samples) << "every sample, planes, rows and columns in order";
        EXPECT_EQ(f.Text("BITPIX"), std::to_string(k.bits));
        if (k.bits == 16) {
            EXPECT_EQ(f.Number("BZERO"), 32768.0);
        } else {
            EXPECT_FALSE(f.Has("BZERO"));
        }
        EXPECT_EQ(f.Text("ROWORDER"), "TOP-DOWN");
        EXPECT_EQ(f.Text("DATE-OBS"), "2023-11-14T22:13:20.123");
        EXPECT_DOUBLE_EQ(f.Number("EXPTIME"), 30.6);
        EXPECT_EQ(f.Text("IMAGETYP"), "Light");
        EXPECT_EQ(f.Text("INSTRUME"), "simulated sky");
        EXPECT_EQ(f.Text("TELESCOP"), "C8 on a GP mount");
        EXPECT_EQ(f.Text("OBSERVER"), "A. Observer");
        EXPECT_EQ(f.Text("OBJECT"), "M42");
        EXPECT_EQ(f.Text("SWCREATE"), "scopecam 0.1.0");
        EXPECT_DOUBLE_EQ(f.Number("XPIXSZ"), 5.6);
        EXPECT_DOUBLE_EQ(f.Number("YPIXSZ"), 5.6);
        EXPECT_DOUBLE_EQ(f.Number("GAIN"), 12.0);
        EXPECT_EQ(f.Text(kFitsBatchNumberKeyword), "2");
        if (*k.bayer != 0) {
            EXPECT_EQ(f.Text("BAYERPAT"), k.bayer);
            EXPECT_EQ(f.Text("XBAYROFF"), "0");
            EXPECT_EQ(f.Text("YBAYROFF"), "0");
        } else {
            EXPECT_FALSE(f.Has("BAYERPAT"));
            EXPECT_FALSE(f.Has("XBAYROFF"));
        }
    }
}

// What the camera does not say, and a picture outside a batch, leave their keywords out.
TEST(FitsFiles, ValuesNobodyGaveAreLeftOut) {
    TempFolder folder("scopecam-fits");
    FitsHeader header;
    header.startUtcMicros = 0;
    header.exposureSeconds = 1.0 / 30;
    header.instrument = "test pattern";
    const WrittenFits w = WriteAndRead(folder, PatternImage(4, 3, 3, 8), header);
    ASSERT_TRUE(w.read.read) << w.read.output;
    EXPECT_EQ(w.verdict.errors, 0) << w.verdict.output;
    EXPECT_EQ(w.verdict.warnings, 0) << w.verdict.output;
    for (const char* key : {"XPIXSZ", "YPIXSZ", "GAIN", "TELESCOP", "OBSERVER", "OBJECT", kFitsBatchNumberKeyword})
        EXPECT_FALSE(w.read.Has(key)) << key;
    EXPECT_EQ(w.read.Text("DATE-OBS"), "1970-01-01T00:00:00.000");
    EXPECT_NEAR(w.read.Number("EXPTIME"), 0.033, 1e-9) << "written to the millisecond";
}

TEST(FitsFiles, TheStartTimeIsWrittenInUtcToTheMillisecond) {
    EXPECT_EQ(FitsDateTime(0), "1970-01-01T00:00:00.000");
    EXPECT_EQ(FitsDateTime(1700000000123456), "2023-11-14T22:13:20.123");
    EXPECT_EQ(FitsDateTime(951782400999999), "2000-02-29T00:00:00.999");
    EXPECT_EQ(FitsDateTime(-1), "1969-12-31T23:59:59.999");
}

// Text typed in the file-names dialog: whatever it is, the file stays legal, and
// astropy reads the value the program meant to write.
TEST(FitsFiles, AnyTypedTextGivesLegalKeywordValues) {
    struct Case {
        std::string typed;
        std::string written;
    };
    const Case cases[] = {
        {"O'Neil's 'scope", "O'Neil's 'scope"},
        {"tab\there\nnew line\x7f" "end", "tab here new line end"},
        {std::string(300, 'x'), std::string(kLongestFitsText, 'x')},
        {std::string(40, '\''), std::string(kLongestFitsText / 2, '\'')},
        {"\xc3\x85ngstr\xc3\xb6m \xe2\x98\x85 \xf0\x9f\x94\xad", "?ngstr?m ? ?"},
        {"trailing blanks   ", "trailing blanks"},
        {"\x80stray", "?stray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(FitsText(c.typed), c.written);
        TempFolder folder("scopecam-fits");
        FitsHeader header = FullHeader();
        header.telescope = c.typed;
        header.observer = c.typed;
        header.object = c.typed;
        const WrittenFits w = WriteAndRead(folder, PatternImage(3, 2, 1, 8), header);
        ASSERT_TRUE(w.result.Saved());
        ASSERT_TRUE(w.verdict.ran) << w.verdict.output;
        EXPECT_EQ(w.verdict.errors, 0) << w.verdict.output;
        EXPECT_EQ(w.verdict.warnings, 0) << w.verdict.output;
        ASSERT_TRUE(w.read.read) << w.read.output;
        EXPECT_EQ(w.read.Text("TELESCOP"), c.written);
        EXPECT_EQ(w.read.Text("OBSERVER"), c.written);
        EXPECT_EQ(w.read.Text("OBJECT"), c.written);
    }
}

// --- Saving in both formats under the next free name ---------------------------------

class BothFormats : public ::testing::Test {
protected:
    BothFormats() {
        pict_.data.assign(300, 0x5A);
        image_ = PatternImage(8, 6, 3, 8);
        picture_.picture = &pict_;
        picture_.image = &image_;
        picture_.header = FullHeader();
    }
    PictureFilesResult Save(const std::string& folder, PictureFormat format = PictureFormat::kBoth) {
        return SavePictureToNextFreeName(picture_, format, In(folder), [this](StringPtr name) {
            const std::string next = "Untitled-00" + std::to_string(count_++);
            CopyCStringToPascal(next, name);
        });
    }
    Picture pict_;
    FitsImage image_;
    PictureForFiles picture_;
    int count_ = 0;
};

TEST_F(BothFormats, EachFormatChosenIsWrittenUnderTheSameName) {
    struct Case {
        PictureFormat format;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {PictureFormat::kPict, {"Untitled-000.pict"}},
        {PictureFormat::kFits, {"Untitled-000.fits"}},
        {PictureFormat::kBoth, {"Untitled-000.fits", "Untitled-000.pict"}},
    };
    for (const Case& c : cases) {
        TempFolder folder("scopecam-both");
        count_ = 0;
        const PictureFilesResult r = Save(folder.path(), c.format);
        EXPECT_TRUE(r.outcome.Saved());
        EXPECT_EQ(folder.Names(), c.files);
        EXPECT_EQ(r.pictFileName.empty(), !WritesPict(c.format));
        EXPECT_EQ(r.fitsFileName.empty(), !WritesFits(c.format));
    }
}

// A name is taken for the pair when either of its files exists: the next number is
// used for both, and the files there are left as they were.
TEST_F(BothFormats, AnExistingFileOfEitherFormatPassesTheNameOn) {
    TempFolder folder("scopecam-both");
    WriteFileText(folder / "Untitled-000.fits", "an earlier FITS");
    WriteFileText(folder / "Untitled-001.pict", "an earlier PICT");
    fs::create_symlink(folder / "elsewhere", folder / "Untitled-002.fits");  // leads nowhere
    const PictureFilesResult r = Save(folder.path());
    ASSERT_TRUE(r.outcome.Saved());
    EXPECT_EQ(r.pictFileName, "Untitled-003.pict");
    EXPECT_EQ(r.fitsFileName, "Untitled-003.fits");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Untitled-000.fits", "Untitled-001.pict",
                                                        "Untitled-002.fits", "Untitled-003.fits",
                                                        "Untitled-003.pict"}));
    const std::vector<uint8_t> fits = ReadFileBytes(folder / "Untitled-000.fits");
    EXPECT_EQ(std::string(fits.begin(), fits.end()), "an earlier FITS");
    const std::vector<uint8_t> pict = ReadFileBytes(folder / "Untitled-001.pict");
    EXPECT_EQ(std::string(pict.begin(), pict.end()), "an earlier PICT");
    EXPECT_FALSE(fs::exists(folder / "elsewhere")) << "the link was not followed";
}

// A folder mounted for the test: a small tmpfs (read-only when asked). Only root may
// mount; empty when the machine does not allow it.
class MountedFolder {
public:
    MountedFolder(const TempFolder& parent, const std::string& options) {
        const std::string at = parent / "mounted";
        fs::create_directory(at);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0) path_ = at;
    }
    ~MountedFolder() {
        if (!path_.empty()) umount2(path_.c_str(), MNT_DETACH);
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Every failure is reported as such, and no file of the save, whole, partial or
// temporary, is left in the folder.
TEST_F(BothFormats, AFailedSaveIsReportedAndLeavesNothing) {
    TempFolder temp("scopecam-both");
    const std::string gone = temp / "night-1";
    WriteFileText(temp / "not-a-folder", "text");
    struct Case {
        std::string folder;
        PictFileStatus status;
    };
    std::vector<Case> cases = {
        {gone, PictFileStatus::kFolderMissing},
        {temp / "not-a-folder", PictFileStatus::kFolderMissing},
    };
    // A read-only folder: permissions do not stop root, a read-only file system does.
    MountedFolder readOnly(temp, "size=64k,mode=0755");
    if (!readOnly.path().empty()) {
        mount(nullptr, readOnly.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
        cases.push_back({readOnly.path(), PictFileStatus::kFolderNotWritable});
    } else if (geteuid() != 0) {
        const std::string locked = temp / "locked";
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({locked, PictFileStatus::kFolderNotWritable});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const PictureFilesResult r = Save(c.folder);
        EXPECT_EQ(r.outcome.status, c.status) << DescribePictFileStatus(r.outcome.status);
        EXPECT_TRUE(r.pictFileName.empty());
        EXPECT_TRUE(r.fitsFileName.empty());
        if (fs::is_directory(c.folder)) {
            EXPECT_TRUE(TempFolder::NamesIn(c.folder).empty());
        }
    }
    for (const std::string& name : temp.Names())
        EXPECT_TRUE(name == "mounted" || name == "not-a-folder" || name == "locked") << name << " was left";
}

// A disk that fills up: a small tmpfs where the machine allows mounting one, whose
// room the PICT takes most of, so that the FITS after it does not fit; the PICT of the
// pair goes too.
TEST_F(BothFormats, AFullDiskLeavesNeitherFileOfThePair) {
    TempFolder temp("scopecam-both");
    MountedFolder small(temp, "size=8k,mode=0755");
    if (small.path().empty()) GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
    image_ = PatternImage(64, 64, 3, 8);  // 12 kB of samples
    pict_.data.assign(2000, 0x5A);
    const PictureFilesResult r = Save(small.path());
    EXPECT_EQ(r.outcome.status, PictFileStatus::kDiskFull) << DescribePictFileStatus(r.outcome.status);
    EXPECT_EQ(r.outcome.fileName, "Untitled-000.fits");
    EXPECT_TRUE(TempFolder::NamesIn(small.path()).empty());
}

// The same anywhere: in a child process whose files may not grow beyond 4 kB, the
// FITS of 12 kB fails while being written.
TEST_F(BothFormats, AFileSizeLimitLeavesNeitherFileOfThePair) {
    TempFolder folder("scopecam-both");
    image_ = PatternImage(64, 64, 3, 8);
    const int status =
        RunWithFileSizeLimit(4096, [&] { return static_cast<int>(Save(folder.path()).outcome.status); });
    EXPECT_EQ(static_cast<PictFileStatus>(status), PictFileStatus::kDiskFull);
    EXPECT_TRUE(folder.Names().empty()) << "neither the PICT, the FITS nor its temporary file";
}

// A frame too wide for a picture file is refused before anything is written; as FITS
// alone it is saved.
TEST_F(BothFormats, AFrameTooWideForAPictureFileIsSavedOnlyAsFits) {
    TempFolder folder("scopecam-both");
    pict_.lostCopies = true;
    EXPECT_EQ(Save(folder.path()).outcome.status, PictFileStatus::kTooWide);
    EXPECT_TRUE(folder.Names().empty());
    count_ = 0;
    EXPECT_TRUE(Save(folder.path(), PictureFormat::kFits).outcome.Saved());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Untitled-000.fits"});
}

}  // namespace
