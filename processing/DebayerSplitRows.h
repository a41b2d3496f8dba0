// Laplacian de-Bayering on a wide path with the compact rows split by column parity:
// the samples of columns 2k in even[k], of columns 2k + 1 in odd[k]. In one row all
// even columns are one kind of site and all odd columns the other, so each kernel
// runs only on the lanes of its own kind, half the work of computing both kernels on
// every column. A block is 2 x W::kLanes pixels. The row order is that of the SSE2
// path (DebayerLaplacian.cpp) and the bytes those of the site passes. The split rows
// and their sites serve the bilinear method too (DebayerSplitBilinear.h).
//
// Included as DebayerWideRows.h, after it; W gives, beyond what that file needs:
//   GatherSplitRow(in, width, even, odd): the green bytes of pixels 0 .. width - 1;
//   StoreSplitPixels(out, x, from, to, evenRgb, oddRgb): the pixel words of the block
//     of columns x .. x + 2 kLanes - 1, only pixels from .. to - 1 written;
//   ForPixels(a): a channel bound for StoreSplitPixels, clamped into 0..255 (a store
//     that packs with saturation clamps by itself and passes a through).
#pragma once

namespace debayer {

// Runs block(x, blockFrom, blockTo) on the blocks of kBlock columns (x a multiple of
// kBlock) that hold columns from .. to - 1, blockFrom .. blockTo - 1 being those of
// the block. The blocks that lie wholly inside are called with blockFrom = x and
// blockTo = x + kBlock as written here, so that once the block is inlined its store
// needs no column checks; only a first and a last block store part of themselves.
template <int kBlock, class Block>
SCOPECAM_ALWAYS_INLINE inline void ForSplitBlocks(int from, int to, const uint8_t* ahead, const Block& block) {
    int x = from / kBlock * kBlock;
    if (x < from) {
        PrefetchBlock<kBlock>(ahead, x);
        block(x, from, std::min(to, x + kBlock));
        x += kBlock;
    }
    for (; x + kBlock <= to; x += kBlock) {
        PrefetchBlock<kBlock>(ahead, x);
        block(x, x, x + kBlock);
    }
    if (x < to) {
        PrefetchBlock<kBlock>(ahead, x);
        block(x, x, to);
    }
}

// One split row.
struct SplitRow {
    uint16_t* even = nullptr;
    uint16_t* odd = nullptr;

    uint16_t At(int x) const { return (x & 1) != 0 ? odd[x >> 1] : even[x >> 1]; }
};

// A few split rows reused in turn (row y in slot y % kSlots, a constant, so that
// finding a row takes no division), each half with room for columns -4 .. past the
// last block, holding 0 or older samples where no column is.
template <class W, int kSlots>
class WideSplitRows {
public:
    explicit WideSplitRows(int width)
        : half_(AlignedSamples::WholeLines(kMargin + (width + 2 * W::kLanes - 1) / (2 * W::kLanes) * W::kLanes +
                                           W::kLanes + kMargin)),
          storage_(static_cast<size_t>(2 * half_) * kSlots) {}

    SplitRow Row(int y) {
        uint16_t* slot = storage_.Data() + static_cast<ptrdiff_t>(y % kSlots) * 2 * half_;
        return {slot + kMargin, slot + half_ + kMargin};
    }

    void Clear(int y) {
        uint16_t* slot = Row(y).even - kMargin;
        std::fill(slot, slot + 2 * half_, 0);
    }

private:
    static constexpr int kMargin = static_cast<int>(AlignedSamples::kSamplesPerLine);  // halves start on a line
    int half_;
    AlignedSamples storage_;
};

struct SplitRowSet {
    SplitRow samples[5];
    SplitRow greens[5];
};

// The sites of column parity kParity from column pair k: columns 2k + kParity,
// 2k + kParity + 2, ... Column 2k + kParity + dx is entry k + (kParity + dx) / 2
// (rounded down) of the half of parity kParity + dx.
template <class W, int kParity>
struct SplitSites {
    const SplitRowSet& rows;
    int k;

    SCOPECAM_ALWAYS_INLINE static const uint16_t* Columns(const SplitRow& row, int k, int d) {
        return ((d & 1) != 0 ? row.odd : row.even) + k + (d >> 1);
    }
    SCOPECAM_ALWAYS_INLINE typename W::Lanes S(int dx, int dy) const {
        return W::Load(Columns(rows.samples[dy + 2], k, kParity + dx));
    }
    SCOPECAM_ALWAYS_INLINE typename W::Lanes G(int dx, int dy) const {
        return W::Load(Columns(rows.greens[dy + 2], k, kParity + dx));
    }
};

// Green at the colour sites (parity kColourParity) of a row, clamped, at columns
// 2 .. width - 3; 0 at the colour sites outside them, as the green pass leaves them.
template <class W, int kColourParity>
void SplitGreenRow(const SplitRowSet& around, const SplitRow& greens, int width) {
    uint16_t* out = kColourParity != 0 ? greens.odd : greens.even;
    const int pairs = (width + 1) / 2;
    for (int k = 0; k < pairs; k += W::kLanes) {
        W::Store(out + k, W::Clamp255(kGreenAtColourSite(SplitSites<W, kColourParity>{around, k})));
    }
    out[0] = 0;  // column kColourParity < 2
    const int stored = (pairs + W::kLanes - 1) / W::kLanes * W::kLanes;
    // Column 2k + kColourParity >= width - 2 from k = (width - 2 - kColourParity + 1) / 2 on.
    for (int k = std::max(0, (width - 1 - kColourParity) / 2); k < stored; ++k) out[k] = 0;
}

// Columns from .. to - 1 (x <= from < to <= x + 2 W::kLanes) of the block at x of an
// inner row.
template <class W, bool kRedRow, int kGreenParity>
SCOPECAM_ALWAYS_INLINE inline void SplitInnerBlock(const SplitRowSet& rows, uint8_t* out, int x, int from, int to) {
    const int k = x / 2;
    const SplitSites<W, kGreenParity> greenSites{rows, k};
    const SplitSites<W, 1 - kGreenParity> colourSites{rows, k};
    // Green sites: the row's colour from the row, the other from the column.
    // The samples and the greens made before lie within 0..255; only the corrected
    // colours are clamped.
    const auto s = greenSites.S(0, 0);
    const auto alongRow = W::ForPixels(kFromRowNeighbours(greenSites));
    const auto alongColumn = W::ForPixels(kFromColumnNeighbours(greenSites));
    using Colours = Rgb<typename W::Lanes>;
    const Colours atGreen = kRedRow ? Colours{alongRow, s, alongColumn} : Colours{alongColumn, s, alongRow};
    // Red and blue sites: the green made before, the other colour from the diagonal.
    const auto c = colourSites.S(0, 0);
    const auto diagonal = W::ForPixels(kFromDiagonalNeighbours(colourSites));
    const auto g = colourSites.G(0, 0);
    const Colours atColour = kRedRow ? Colours{c, g, diagonal} : Colours{diagonal, g, c};
    if constexpr (kGreenParity == 0) {
        W::StoreSplitPixels(out, x, from, to, atGreen, atColour);
    } else {
        W::StoreSplitPixels(out, x, from, to, atColour, atGreen);
    }
}

// Columns from .. to - 1 of an inner row.
template <class W, bool kRedRow, int kGreenParity>
void SplitInnerRow(const SplitRowSet& rows, uint8_t* out, int from, int to, const uint8_t* ahead) {
    ForSplitBlocks<2 * W::kLanes>(from, to, ahead, [&](int x, int blockFrom, int blockTo) SCOPECAM_ALWAYS_INLINE {
        SplitInnerBlock<W, kRedRow, kGreenParity>(rows, out, x, blockFrom, blockTo);
    });
}

inline void SplitRawPixels(const SplitRow& samples, uint8_t* out, int from, int to, WideRowKind kind) {
    const int colourByte = kind.redRow ? kRedByte : kBlueByte;
    for (int x = from; x < to; ++x) {
        uint8_t* p = out + 4 * x;
        p[0] = p[kRedByte] = p[kGreenByte] = p[kBlueByte] = 0;
        p[(x & 1) == kind.greenParity ? kGreenByte : colourByte] = static_cast<uint8_t>(samples.At(x));
    }
}

// Row y (2 .. height - 2) reads the samples and greens of rows y - 1 .. y + 1; the
// greens of row y + 1 are made just before, from the samples of rows y - 1 .. y + 3.
// The first two rows and columns and the last row and column keep their raw sample.
template <class W>
void LaplacianSplitRows(const uint8_t* src, uint8_t* dst, int width, int height, int rowBytes, SiteStart greenRed) {
    WideSplitRows<W, 5> samples(width);
    WideSplitRows<W, 3> greens(width);
    int gathered = 0;
    const auto gatherThrough = [&](int last) {
        for (; gathered <= std::min(last, height - 1); ++gathered) {
            const SplitRow row = samples.Row(gathered);
            W::GatherSplitRow(src + static_cast<ptrdiff_t>(gathered) * rowBytes, width, row.even, row.odd);
        }
    };
    int greensMade = 0;
    const auto greensThrough = [&](int last) {
        for (; greensMade <= last; ++greensMade) {
            const int r = greensMade;
            if (r < 2 || r >= height - 2) {
                greens.Clear(r);
                continue;
            }
            gatherThrough(r + 2);
            SplitRowSet around;
            for (int dy = -2; dy <= 2; ++dy) around.samples[dy + 2] = samples.Row(r + dy);
            if (WideKindOfRow(greenRed, r).greenParity == 0) {
                SplitGreenRow<W, 1>(around, greens.Row(r), width);
            } else {
                SplitGreenRow<W, 0>(around, greens.Row(r), width);
            }
        }
    };
    for (int y = 0; y < height; ++y) {
        uint8_t* out = dst + static_cast<ptrdiff_t>(y) * rowBytes;
        const WideRowKind kind = WideKindOfRow(greenRed, y);
        const int innerFrom = std::min(2, width);
        const int innerTo = std::max(innerFrom, width - 1);
        if (y < 2 || y > height - 2 || innerFrom == innerTo) {
            gatherThrough(y);
            SplitRawPixels(samples.Row(y), out, 0, width, kind);
            continue;
        }
        greensThrough(y + 1);
        gatherThrough(y + 1);
        SplitRowSet rows;
        for (int dy = -1; dy <= 1; ++dy) {
            rows.samples[dy + 2] = samples.Row(y + dy);
            rows.greens[dy + 2] = greens.Row(y + dy);
        }
        // Rows through y + 3 are gathered: ask for the next one.
        const uint8_t* ahead = IncomingRow(src, rowBytes, height, y + 4);
        WithRowKind(kind, [&](auto redRow, auto greenParity) {
            SplitInnerRow<W, decltype(redRow)::value, decltype(greenParity)::value>(rows, out, innerFrom, innerTo,
                                                                                  ahead);
        });
        SplitRawPixels(samples.Row(y), out, 0, innerFrom, kind);
        SplitRawPixels(samples.Row(y), out, innerTo, width, kind);
    }
}

}  // namespace debayer
