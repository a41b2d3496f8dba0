// Bilinear de-Bayering of the whole frame on the AVX2 path, one output row at a time.
// Each incoming row is gathered once into a compact row of 16-bit samples in column
// order; every output row is then made W::kLanes pixels at a time, each lane one
// column. In one row the columns alternate between two kinds of site, so a block
// computes the averages of both kinds on every lane and keeps, lane by lane, those of
// the lane's column (on AVX2 cheaper than splitting the columns by parity, whose pixel
// assembly costs more there; the AVX-512 path splits them: DebayerSplitBilinear.h).
// The arithmetic and the edge rules are those of the site passes, so the bytes are
// theirs. The row kinds, prefetches and incoming rows here serve the split rows too.
//
// Included by the file of each path after its target pragma, and after everything
// else it includes (processing/DebayerAlignedSamples.h among them), so that only the
// functions below are built for that processor.
//
// Everything here is a template on the path's lane set W, which gives:
//   Lanes, with +, -, Sar, Abs, Less, Greater and Select found through it;
//   kLanes, Load, Store, Clamp255 (each lane into 0..255);
// and for the bilinear rows here:
//   Parity(p): the lanes of columns of parity p (blocks start at even columns);
//   GatherRow(in, width, out): the green byte of pixels 0 .. width - 1 into out,
//     writing out up to width rounded up to kLanes;
//   StorePixels(out, x, from, to, red, green, blue): pixel words of the block at x,
//     only pixels from .. to - 1 written.
#pragma once

namespace debayer {

// A few compact rows reused in turn (row y in slot y % kSlots, a constant, so that
// finding a row takes no division). Each row has room for two columns left of column
// 0 and past the last block, which hold 0 or older samples and feed only lanes that
// are never stored.
template <class W, int kSlots>
class WideSampleRows {
public:
    explicit WideSampleRows(int width)
        : stride_(AlignedSamples::WholeLines(kMargin + (width + 1 + W::kLanes - 1) / W::kLanes * W::kLanes +
                                             W::kLanes + kMargin)),
          storage_(static_cast<size_t>(stride_) * kSlots) {}

    uint16_t* Row(int y) { return storage_.Data() + static_cast<ptrdiff_t>(y % kSlots) * stride_ + kMargin; }

    void Clear(int y) {
        uint16_t* slot = Row(y) - kMargin;
        std::fill(slot, slot + stride_, 0);
    }

private:
    static constexpr int kMargin = static_cast<int>(AlignedSamples::kSamplesPerLine);  // rows start on a line
    int stride_;
    AlignedSamples storage_;
};

// The rows around output row y, at index dy + 2: samples and interpolated greens.
struct WideRowSet {
    const uint16_t* samples[5] = {};
    const uint16_t* greens[5] = {};
};

// The block of columns x .. x + kLanes - 1 as a site neighbourhood for the kernels.
template <class W>
struct WideSites {
    const WideRowSet& rows;
    int x;

    SCOPECAM_ALWAYS_INLINE typename W::Lanes S(int dx, int dy) const { return W::Load(rows.samples[dy + 2] + x + dx); }
    SCOPECAM_ALWAYS_INLINE typename W::Lanes G(int dx, int dy) const { return W::Load(rows.greens[dy + 2] + x + dx); }
};

// Which column parity holds green in row y, and whether the row's other sites are red,
// for a GreenRed site at greenRed.
struct WideRowKind {
    int greenParity;
    bool redRow;
};
inline WideRowKind WideKindOfRow(SiteStart greenRed, int y) {
    const bool redRow = ((y - greenRed.y) & 1) == 0;
    return {redRow ? (greenRed.x & 1) : 1 - (greenRed.x & 1), redRow};
}

// Calls f(redRow, greenParity) with the row kind as compile-time constants
// (std::bool_constant, std::integral_constant), so that a row's loop picks its lanes,
// halves and channels once, when it is built.
template <class F>
SCOPECAM_ALWAYS_INLINE inline void WithRowKind(WideRowKind kind, F f) {
    using Even = std::integral_constant<int, 0>;
    using Odd = std::integral_constant<int, 1>;
    if (kind.redRow) {
        kind.greenParity == 0 ? f(std::true_type{}, Even{}) : f(std::true_type{}, Odd{});
    } else {
        kind.greenParity == 0 ? f(std::false_type{}, Even{}) : f(std::false_type{}, Odd{});
    }
}

// Asks for the incoming pixels of the block at x of a row gathered later (ahead, or
// null when there is none), while this row is made: gathered in one burst without
// this, a row waits on the memory for most of its pixels.
template <int kPixels>
SCOPECAM_ALWAYS_INLINE inline void PrefetchBlock(const uint8_t* ahead, int x) {
    if (ahead == nullptr) return;
    constexpr int kLines = 4 * kPixels / 64;
#pragma GCC unroll 8
    for (int line = 0; line < kLines; ++line) __builtin_prefetch(ahead + 4 * x + 64 * line, 0, 3);
}

// Row y's incoming pixels, or null past the last row.
inline const uint8_t* IncomingRow(const uint8_t* src, int rowBytes, int height, int y) {
    return y < height ? src + static_cast<ptrdiff_t>(y) * rowBytes : nullptr;
}

// ---- Bilinear ----

// Row y from the compact rows above, at and below it (below mirrored at the last row),
// columns 1 .. width - 1.
template <class W, bool kRedRow>
void BilinearRow(const WideRowSet& rows, uint8_t* out, int width, int greenParity, const uint8_t* ahead) {
    const auto green = W::Parity(greenParity);
    for (int x = 0; x < width; x += W::kLanes) {
        PrefetchBlock<W::kLanes>(ahead, x);
        const WideSites<W> at{rows, x};
        const auto c = at.S(0, 0);
        const auto across = at.S(-1, 0) + at.S(1, 0);
        const auto upDown = at.S(0, -1) + at.S(0, 1);
        const auto alongRow = Sar(across, 1);
        const auto alongColumn = Sar(upDown, 1);
        const auto cross = Sar(across + upDown, 2);
        const auto diagonal = Sar(at.S(-1, -1) + at.S(1, -1) + at.S(-1, 1) + at.S(1, 1), 2);
        // Green sites: the row's colour across the row, the other along the column.
        // Red or blue sites: green from the cross, the other colour from the diagonal.
        const auto red = kRedRow ? Select(green, alongRow, c) : Select(green, alongColumn, diagonal);
        const auto blue = kRedRow ? Select(green, alongColumn, diagonal) : Select(green, alongRow, c);
        W::StorePixels(out, x, std::max(1, x), std::min(width, x + W::kLanes), red, Select(green, c, cross), blue);
    }
}

// The walk of the bilinear rows 1 onwards, whichever the compact rows' layout:
// gather(y) fills compact row y, makeRow(rows, out, kind, ahead) makes one output row
// from the rows above, at and below it, below mirrored at the last row (the one above
// it lies there).
template <class RowSet, class Compact, class Gather, class MakeRow>
void WalkBilinearRows(Compact& compact, const uint8_t* src, uint8_t* dst, int height, int rowBytes,
                      SiteStart greenRed, Gather gather, MakeRow makeRow) {
    gather(0);
    gather(1);
    for (int y = 1; y < height; ++y) {
        if (y + 1 < height) gather(y + 1);
        RowSet rows;
        rows.samples[1] = compact.Row(y - 1);
        rows.samples[2] = compact.Row(y);
        rows.samples[3] = compact.Row(y + 1 < height ? y + 1 : y - 1);
        makeRow(rows, dst + static_cast<ptrdiff_t>(y) * rowBytes, WideKindOfRow(greenRed, y),
                IncomingRow(src, rowBytes, height, y + 2));
    }
}

// Rows and columns 1 onwards. Each compact row carries the mirror of column width - 2
// at column width.
template <class W>
void BilinearRows(const uint8_t* src, uint8_t* dst, int width, int height, int rowBytes, SiteStart greenRed) {
    if (width < 2 || height < 2) return;
    WideSampleRows<W, 3> compact(width);
    const auto gather = [&](int y) {
        uint16_t* row = compact.Row(y);
        W::GatherRow(src + static_cast<ptrdiff_t>(y) * rowBytes, width, row);
        row[width] = row[width - 2];
    };
    const auto makeRow = [&](const WideRowSet& rows, uint8_t* out, WideRowKind kind, const uint8_t* ahead) {
        if (kind.redRow) {
            BilinearRow<W, true>(rows, out, width, kind.greenParity, ahead);
        } else {
            BilinearRow<W, false>(rows, out, width, kind.greenParity, ahead);
        }
    };
    WalkBilinearRows<WideRowSet>(compact, src, dst, height, rowBytes, greenRed, gather, makeRow);
}

}  // namespace debayer
