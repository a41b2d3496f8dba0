// The two-dimensional real transform: init results, the worked examples, random arrays
// of every size up to 256 x 256 against the direct transform, and the transposes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fft/fft2d.h"
#include "tests/fft/DirectDft.h"

namespace {

using fftref::Cx;

constexpr double kBound = 1e-6;

TEST(Fft2dInit, SizeOutsideRangeIsRefused)
{
    // Both arguments are exponents of two; for each of them, a negative value and 32 are refused
    // with kFftBadSize whatever the other one is.
    EXPECT_EQ(fft2dInit(-1, 3), kFftBadSize);
    EXPECT_EQ(fft2dInit(32, 3), kFftBadSize);
    EXPECT_EQ(fft2dInit(3, 32), kFftBadSize);
    EXPECT_EQ(fft2dInit(3, -1), kFftBadSize);
}

TEST(Fft2dInit, BuildsScratchAndTablesOnce)
{
    // Init with 7 and 6 fills Array2d at index 7 and UtblArray at both 7 and 6; a second call with
    // the same sizes must keep the same pointers, so nothing is built again.
    ASSERT_EQ(fft2dInit(7, 6), kFftDone);
    float* const scratch = Array2d[7];
    ASSERT_NE(scratch, nullptr);
    ASSERT_NE(UtblArray[7], nullptr);
    ASSERT_NE(UtblArray[6], nullptr);
    float* const rowTable = UtblArray[6];
    EXPECT_EQ(fft2dInit(7, 6), kFftDone);
    EXPECT_EQ(Array2d[7], scratch);
    EXPECT_EQ(UtblArray[6], rowTable);
}

TEST(Rfft2d, WorkedExampleTwoByTwo)
{
    ASSERT_EQ(fft2dInit(1, 1), kFftDone);
    // Rows {1, 2} and {3, 4}: 10 is the sum of all four, -4 the first row less the second (3 - 7),
    // -2 the first column less the second (4 - 6), and 0 the alternating sum 1 - 2 - 3 + 4.
    float data[] = {1, 2, 3, 4};
    rfft2d(data, 1, 1);
    const float want[] = {10, -4, -2, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(data[i], want[i]) << i;
    }
}

TEST(Rfft2d, WorkedExampleFourByFour)
{
    ASSERT_EQ(fft2dInit(2, 2), kFftDone);
    float data[16];
    // Element i is 4 * row + column, so 120 is the sum 0 + 1 + ... + 15; EXPECT_NEAR with 1e-5
    // leaves room for float rounding in the larger sums.
    for (int i = 0; i < 16; ++i) {
        data[i] = static_cast<float>(i);
    }
    rfft2d(data, 2, 2);
    const float want[] = {120, -32, -8, 8, -32, 32, 0, 0, -8, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(data[i], want[i], 1e-5) << i;
    }
}

TEST(Rfft2d, OneRowIsTheOneDimensionalTransform)
{
    // fftInit(3) prepares the 1-D transform of 8 values that rffts is compared against;
    // fft2dInit(3, 0) is only called before the column case.
    ASSERT_EQ(fftInit(3), kFftDone);
    const std::vector<float> input = fftref::RandomValues(8, 7);
    std::vector<float> flat = input, row = input;
    // With M2 = 0 the array is a single row of 8, and the 2-D result must equal rffts bit for bit,
    // since vector == compares exactly; the column case, 8 rows of one value, must give the same
    // floats.
    rfft2d(flat.data(), 0, 3);
    rffts(row.data(), 3, 1);
    EXPECT_EQ(flat, row);
    std::vector<float> column = input;
    ASSERT_EQ(fft2dInit(3, 0), kFftDone);
    rfft2d(column.data(), 3, 0);
    EXPECT_EQ(column, row);
}

// Relative error of rfft2d on a random 2^M2 x 2^M array.
double Rfft2dError(long M2, long M, unsigned seed, float low, float high, bool portable = false)
{
    // h rows of w floats, row-major: the first exponent sets the row count and the second the row
    // length, e.g. M2 = 3, M = 4 gives 8 x 16.
    const std::size_t h = std::size_t{1} << M2, w = std::size_t{1} << M;
    std::vector<float> data = fftref::RandomValues(h * w, seed, low, high);
    // The transform overwrites data in place, so a copy of the input feeds the direct transform.
    const std::vector<float> input = data;
    if (portable) {
        rfft2dPortable(data.data(), M2, M);
    } else {
        rfft2d(data.data(), M2, M);
    }
    fftref::ErrorMeter meter;
    // With one side of length 1 the output is in the 1-D packed layout, as the one-row test shows,
    // so it is read with Packed1d against the 1-D real DFT.
    if (h == 1 || w == 1) {
        const std::vector<Cx> want = fftref::RealDft(input);
        const std::size_t n = h * w;
        // A single value is its own transform, so data[0] is compared directly.
        if (n == 1) {
            meter.Add(data[0], want[0]);
        } else {
            // Bins 0 to n/2 inclusive: for real input the others are conjugates of these, e.g. n =
            // 8 checks 5 bins.
            for (std::size_t k = 0; k <= n / 2; ++k) {
                meter.Add(fftref::Packed1d(data.data(), n, k), want[k]);
            }
        }
        return meter.Relative();
    }
    // The direct 2-D transform is stored full size, h x w, with row u at u * w; only columns 0 to
    // w/2 are read from the packed result, the rest following by conjugate symmetry.
    const std::vector<Cx> want = fftref::RealDft2d(input, h, w);
    for (std::size_t u = 0; u < h; ++u) {
        for (std::size_t v = 0; v <= w / 2; ++v) {
            meter.Add(fftref::Packed2d(data.data(), h, w, u, v), want[u * w + v]);
        }
    }
    return meter.Relative();
}

TEST(Rfft2d, RandomArraysOfEverySizeMatchTheDirectTransform)
{
    for (long M2 = 0; M2 <= 8; ++M2) {
        for (long M = 0; M <= 8; ++M) {
            ASSERT_EQ(fft2dInit(M2, M), kFftDone);
            // Seed 100 * M2 + M differs for each of the 81 shapes, e.g. 305 for 8 x 32; only the
            // square sizes are printed.
            const unsigned seed = static_cast<unsigned>(100 * M2 + M);
            const double error = Rfft2dError(M2, M, seed, -1.0f, 1.0f);
            if (M2 == M) {
                std::printf("rfft2d %3ld x %3ld: max error / largest coefficient = %.3g\n", 1L << M2, 1L << M, error);
            }
            EXPECT_LT(error, kBound) << M2 << ", " << M;
        }
    }
}

TEST(Rfft2dPortable, RandomArraysMatchTheDirectTransform)
{
    for (long M2 = 0; M2 <= 7; ++M2) {
        for (long M = 0; M <= 7; ++M) {
            ASSERT_EQ(fft2dInit(M2, M), kFftDone);
            // The portable path up to 128 x 128, seeded 50 + 10 * M2 + M, e.g. 73 for 4 x 8.
            EXPECT_LT(Rfft2dError(M2, M, 50 + static_cast<unsigned>(M2 * 10 + M), -1.0f, 1.0f, true), kBound)
                << M2 << ", " << M;
        }
    }
}

TEST(Rfft2dPortable, AgreesWithTheDefaultPath)
{
    for (long M2 = 0; M2 <= 8; ++M2) {
        for (long M = 0; M <= 8; ++M) {
            ASSERT_EQ(fft2dInit(M2, M), kFftDone);
            const std::size_t count = std::size_t{1} << (M2 + M);
            const std::vector<float> input = fftref::RandomValues(count, 60 + static_cast<unsigned>(M2 * 10 + M));
            std::vector<float> fast = input, portable = input;
            rfft2d(fast.data(), M2, M);
            rfft2dPortable(portable.data(), M2, M);
            // No direct transform here: the largest absolute output of the default path scales the
            // bound, e.g. a largest value of 200 allows a difference of 2e-4 at any float.
            double largest = 0.0, difference = 0.0;
            for (std::size_t i = 0; i < count; ++i) {
                largest = std::max(largest, std::fabs(double{fast[i]}));
                difference = std::max(difference, std::fabs(double{fast[i]} - portable[i]));
            }
            EXPECT_LE(difference, kBound * largest) << M2 << ", " << M;
        }
    }
}

// Eight rows or columns at a time (AVX2) gives the bits of four at a time, on every
// shape from 1 x 1 to 2^12 x 8 and 8 x 2^9: both, one or neither side wide enough for
// eight, rows longer than two columns (one row at a time), and columns that go depth
// first. Also rfft2d's own result against the four-wide one, which is what the focus
// measurement gets.
TEST(Rfft2dEightWide, SameBitsAsFourAtATime)
{
    if (!rfft2dEightWide()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    std::vector<std::pair<long, long>> shapes;
    for (long M2 = 0; M2 <= 8; ++M2) {
        for (long M = 0; M <= 8; ++M) {
            shapes.emplace_back(M2, M);
        }
    }
    // Beyond 256 x 256: 4096 rows of 8 and of 16, 8 and 16 rows of 512, and 512 x 512.
    shapes.insert(shapes.end(), {{12, 3}, {12, 4}, {3, 9}, {4, 9}, {9, 9}});
    for (const auto& [M2, M] : shapes) {
        ASSERT_EQ(fft2dInit(M2, M), kFftDone);
        const std::size_t count = std::size_t{1} << (M2 + M);
        // Values 0..255 as the focus measurement uses; seed 300 + 16 * M2 + M, e.g. 357 for 8 x
        // 512.
        const std::vector<float> input =
            fftref::RandomValues(count, 300 + static_cast<unsigned>(M2 * 16 + M), 0.0f, 255.0f);
        std::vector<float> wide = input, four = input;
        rfft2d(wide.data(), M2, M);
        rfft2dFourWide(four.data(), M2, M);
        // memcmp demands identical bytes, so even a difference in the last bit or in the sign of a
        // zero fails.
        ASSERT_EQ(std::memcmp(wide.data(), four.data(), count * sizeof(float)), 0) << M2 << ", " << M;
    }
}

TEST(Rfft2d, PixelValuesAtTheFocusSizes)
{
    // What the focus measurement gives it: values 0..255, square sizes 32 to 256.
    for (long M = 5; M <= 8; ++M) {
        ASSERT_EQ(fft2dInit(M, M), kFftDone);
        const double error = Rfft2dError(M, M, 77, 0.0f, 255.0f);
        std::printf("rfft2d %3ld x %3ld, values 0..255: max error / largest coefficient = %.3g\n", 1L << M, 1L << M,
                    error);
        EXPECT_LT(error, kBound) << M;
    }
}

TEST(Rfft2d, NonSquareEightBySixteen)
{
    ASSERT_EQ(fft2dInit(3, 4), kFftDone);
    // Exponents 3 and 4 give 8 rows of 16, so rows and columns differ in length.
    EXPECT_LT(Rfft2dError(3, 4, 5, -1.0f, 1.0f), kBound);
}

TEST(Rfft2d, TallArrayTakesTheDepthFirstColumnStages)
{
    // Columns of 4096 values go through the depth-first radix-8 stages.
    ASSERT_EQ(fft2dInit(12, 3), kFftDone);
    EXPECT_LT(Rfft2dError(12, 3, 6, -1.0f, 1.0f), kBound);
}

TEST(Rfft2d, AllOnes)
{
    // Both exponents start at 1, so every array has at least two rows and two columns.
    for (long M2 = 1; M2 <= 8; ++M2) {
        for (long M = 1; M <= 8; ++M) {
            ASSERT_EQ(fft2dInit(M2, M), kFftDone);
            const std::size_t h = std::size_t{1} << M2, w = std::size_t{1} << M;
            std::vector<float> data(h * w, 1.0f);
            rfft2d(data.data(), M2, M);
            // Only the zero-frequency term survives, equal to the count, e.g. 32 for 4 x 8; every
            // other float must be within 1e-6 * h * w of zero, 3.2e-5 in that case.
            EXPECT_FLOAT_EQ(data[0], static_cast<float>(h * w)) << M2 << ", " << M;
            for (std::size_t i = 1; i < h * w; ++i) {
                ASSERT_NEAR(data[i], 0.0f, 1e-6 * h * w) << M2 << ", " << M << ", float " << i;
            }
        }
    }
}

// Whether float i of the 2-D packed layout holds an imaginary part.
bool HoldsImaginaryPart(std::size_t i, std::size_t h, std::size_t w)
{
    // Columns from 2 on hold real and imaginary pairs, so odd columns are imaginary; e.g. with h =
    // 4 and w = 8, float 9 is row 1 column 1 and is imaginary, while float 17 is row 2 = h/2
    // column 1 and is real.
    const std::size_t row = i / w, column = i % w;
    if (column >= 2) {
        return column % 2 == 1;
    }
    // Floats 0 and 1 of a row: rows 0 and H/2 hold two real corners, the others a
    // complex X(u, 0) or X(u, W/2).
    return column == 1 && row != 0 && row != h / 2;
}

TEST(Rfft2d, SingleOne)
{
    for (long M2 = 1; M2 <= 8; ++M2) {
        for (long M = 1; M <= 8; ++M) {
            ASSERT_EQ(fft2dInit(M2, M), kFftDone);
            const std::size_t h = std::size_t{1} << M2, w = std::size_t{1} << M;
            std::vector<float> data(h * w, 0.0f);
            // A single 1 at the origin gives 1 + 0i at every frequency, so each real part must be
            // 1 and each imaginary part 0.
            data[0] = 1.0f;
            rfft2d(data.data(), M2, M);
            for (std::size_t i = 0; i < h * w; ++i) {
                const float want = HoldsImaginaryPart(i, h, w) ? 0.0f : 1.0f;
                ASSERT_FLOAT_EQ(data[i], want) << M2 << ", " << M << ", float " << i;
            }
        }
    }
}

TEST(Rfft2d, AgainWithTheSameRowSizeGivesTheSameResult)
{
    // The two inits have the same row count, 32; the 32 x 8 call in between must not change the
    // result of the second 32 x 32 call.
    ASSERT_EQ(fft2dInit(5, 5), kFftDone);
    ASSERT_EQ(fft2dInit(5, 3), kFftDone);
    const std::vector<float> input = fftref::RandomValues(32 * 32, 9);
    std::vector<float> first = input;
    rfft2d(first.data(), 5, 5);
    std::vector<float> other = fftref::RandomValues(32 * 8, 10);
    rfft2d(other.data(), 5, 3);  // shares the scratch
    std::vector<float> second = input;
    rfft2d(second.data(), 5, 5);
    EXPECT_EQ(first, second);
}

TEST(Xpose, MovesElementsAcrossWithStrides)
{
    // 2 x 3 taken from a 2 x 4 array into a 3 x 5 one.
    float in[] = {1, 2, 3, 99, 4, 5, 6, 99};
    float out[15];
    std::fill(std::begin(out), std::end(out), -1.0f);
    // Strides 4 in and 5 out, 2 rows by 3 columns: in[r * 4 + c] goes to out[c * 5 + r], e.g. 6 at
    // in[6] lands at out[11]; the 99s lie past the 3 columns and stay out, and the -1s show that
    // nothing else is written.
    xpose(in, 4, out, 5, 2, 3);
    const float want[] = {1, 4, -1, -1, -1, 2, 5, -1, -1, -1, 3, 6, -1, -1, -1};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(out[i], want[i]) << i;
    }
}

TEST(Dxpose, MovesPairsOfFloatsAsOneElement)
{
    // A 3 x 2 array of complex values (as float pairs) into a 2 x 3 one.
    float in[12];
    for (int i = 0; i < 12; ++i) {
        in[i] = static_cast<float>(i);
    }
    float out[12] = {};
    // Each float pair moves as one double: pair c of input row r, at float 4r + 2c, goes to output
    // pair 3c + r, e.g. floats 6 and 7 (r = 1, c = 1) land at floats 8 and 9.
    dxpose(reinterpret_cast<double*>(in), 2, reinterpret_cast<double*>(out), 3, 3, 2);
    const float want[] = {0, 1, 4, 5, 8, 9, 2, 3, 6, 7, 10, 11};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(out[i], want[i]) << i;
    }
}

}  // namespace
