// Whole-frame de-Bayering on the wide vector paths, one output row at a time. Each
// incoming row is gathered once into a compact row of 16-bit samples in column order;
// every output row is then made W::kLanes pixels at a time, each lane one column. In
// one row the columns alternate between two kinds of site, so a block computes the
// kernels of both kinds on every lane and keeps, lane by lane, those of the lane's
// column. The kernels and the edge rules are those of the site passes, so the bytes
// are theirs.
//
// Included by the file of each path after its target pragma, and after everything
// else it includes, so that only the functions below are built for that processor.
// Everything here is a template on the path's lane set W, which gives:
//   Lanes, with +, -, Sar, Abs, Less, Greater and Select found through it;
//   kLanes, Load, Store, Zero, Clamp255 (each lane into 0..255);
//   Parity(p): the lanes of columns of parity p (blocks start at even columns);
//   GatherRow(in, width, out): the green byte of pixels 0 .. width - 1 into out,
//     writing out up to width rounded up to kLanes;
//   StorePixels(out, x, from, to, red, green, blue): pixel words of the block at x,
//     only pixels from .. to - 1 written.
#pragma once

namespace debayer {

// A few compact rows reused in turn (row y in slot y % slots). Each row has room for
// two columns left of column 0 and past the last block, which hold 0 or older samples
// and feed only lanes that are never stored.
template <class W>
class WideSampleRows {
public:
    WideSampleRows(int width, int slots)
        : slots_(slots),
          stride_(kMargin + (width + 1 + W::kLanes - 1) / W::kLanes * W::kLanes + W::kLanes + kMargin),
          storage_(static_cast<size_t>(stride_) * slots, 0) {}

    uint16_t* Row(int y) { return storage_.data() + static_cast<ptrdiff_t>(y % slots_) * stride_ + kMargin; }

    void Clear(int y) {
        uint16_t* slot = Row(y) - kMargin;
        std::fill(slot, slot + stride_, 0);
    }

private:
    static constexpr int kMargin = 32;
    int slots_;
    int stride_;
    std::vector<uint16_t> storage_;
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

// ---- Bilinear ----

// Row y from the compact rows above, at and below it (below mirrored at the last row),
// columns 1 .. width - 1.
template <class W, bool kRedRow>
void BilinearRow(const WideRowSet& rows, uint8_t* out, int width, int greenParity) {
    const auto green = W::Parity(greenParity);
    for (int x = 0; x < width; x += W::kLanes) {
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

// Rows and columns 1 onwards. Each compact row carries the mirror of column width - 2
// at column width, and below the last row lies the one above it.
template <class W>
void BilinearRows(const uint8_t* src, uint8_t* dst, int width, int height, int rowBytes, SiteStart greenRed) {
    if (width < 2 || height < 2) return;
    WideSampleRows<W> compact(width, 3);
    const auto gather = [&](int y) {
        uint16_t* row = compact.Row(y);
        W::GatherRow(src + static_cast<ptrdiff_t>(y) * rowBytes, width, row);
        row[width] = row[width - 2];
    };
    gather(0);
    gather(1);
    for (int y = 1; y < height; ++y) {
        if (y + 1 < height) gather(y + 1);
        WideRowSet rows;
        rows.samples[1] = compact.Row(y - 1);
        rows.samples[2] = compact.Row(y);
        rows.samples[3] = compact.Row(y + 1 < height ? y + 1 : y - 1);
        uint8_t* out = dst + static_cast<ptrdiff_t>(y) * rowBytes;
        const WideRowKind kind = WideKindOfRow(greenRed, y);
        if (kind.redRow) {
            BilinearRow<W, true>(rows, out, width, kind.greenParity);
        } else {
            BilinearRow<W, false>(rows, out, width, kind.greenParity);
        }
    }
}

// ---- Laplacian ----

// Green at the red and blue sites of a row (rows two above and below it in around),
// clamped, at columns 2 .. width - 3 as the green pass; every other entry 0, as the
// result's green byte there before the later passes read it.
template <class W>
void LaplacianGreenRow(const WideRowSet& around, uint16_t* out, int width, int colourParity) {
    const auto colour = W::Parity(colourParity);
    for (int x = 0; x < width; x += W::kLanes) {
        const auto g = kGreenAtColourSite(WideSites<W>{around, x});
        W::Store(out + x, Select(colour, W::Clamp255(g), W::Zero()));
    }
    for (int x = 0; x < std::min(2, width); ++x) out[x] = 0;
    const int stored = (width + W::kLanes - 1) / W::kLanes * W::kLanes;
    for (int x = std::max(0, width - 2); x < stored; ++x) out[x] = 0;
}

// Columns from .. to - 1 of an inner row: each pixel's sample and its two missing
// colours from the kernels of its kind of site.
template <class W, bool kRedRow>
void LaplacianInnerRow(const WideRowSet& rows, uint8_t* out, int from, int to, int greenParity) {
    const auto green = W::Parity(greenParity);
    for (int x = from / W::kLanes * W::kLanes; x < to; x += W::kLanes) {
        const WideSites<W> at{rows, x};
        const auto s = at.S(0, 0);
        // Green sites: the row's colour from the row, the other from the column.
        const auto alongRow = kFromRowNeighbours(at);
        const auto alongColumn = kFromColumnNeighbours(at);
        // Red and blue sites: the green made before, the other colour from the diagonal.
        const auto diagonal = kFromDiagonalNeighbours(at);
        const auto g = at.G(0, 0);
        const auto red = kRedRow ? Select(green, alongRow, s) : Select(green, alongColumn, diagonal);
        const auto blue = kRedRow ? Select(green, alongColumn, diagonal) : Select(green, alongRow, s);
        W::StorePixels(out, x, std::max(from, x), std::min(to, x + W::kLanes), W::Clamp255(red),
                       Select(green, s, g), W::Clamp255(blue));
    }
}

// Pixels from .. to - 1 with their raw sample alone, in its own channel.
inline void LaplacianRawPixels(const uint16_t* samples, uint8_t* out, int from, int to, WideRowKind kind) {
    const int colourByte = kind.redRow ? kRedByte : kBlueByte;
    for (int x = from; x < to; ++x) {
        uint8_t* p = out + 4 * x;
        p[0] = p[kRedByte] = p[kGreenByte] = p[kBlueByte] = 0;
        p[(x & 1) == kind.greenParity ? kGreenByte : colourByte] = static_cast<uint8_t>(samples[x]);
    }
}

// Row y (2 .. height - 2) reads the samples and greens of rows y - 1 .. y + 1; the
// greens of row y + 1 are made just before, from the samples of rows y - 1 .. y + 3.
// The first two rows and columns and the last row and column keep their raw sample.
template <class W>
void LaplacianRows(const uint8_t* src, uint8_t* dst, int width, int height, int rowBytes, SiteStart greenRed) {
    WideSampleRows<W> samples(width, 5);
    WideSampleRows<W> greens(width, 3);
    int gathered = 0;
    const auto gatherThrough = [&](int last) {
        for (; gathered <= std::min(last, height - 1); ++gathered) {
            W::GatherRow(src + static_cast<ptrdiff_t>(gathered) * rowBytes, width, samples.Row(gathered));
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
            WideRowSet around;
            for (int dy = -2; dy <= 2; ++dy) around.samples[dy + 2] = samples.Row(r + dy);
            LaplacianGreenRow<W>(around, greens.Row(r), width, 1 - WideKindOfRow(greenRed, r).greenParity);
        }
    };
    for (int y = 0; y < height; ++y) {
        uint8_t* out = dst + static_cast<ptrdiff_t>(y) * rowBytes;
        const WideRowKind kind = WideKindOfRow(greenRed, y);
        const int innerFrom = std::min(2, width);
        const int innerTo = std::max(innerFrom, width - 1);
        if (y < 2 || y > height - 2 || innerFrom == innerTo) {
            gatherThrough(y);
            LaplacianRawPixels(samples.Row(y), out, 0, width, kind);
            continue;
        }
        greensThrough(y + 1);
        gatherThrough(y + 1);
        WideRowSet rows;
        for (int dy = -1; dy <= 1; ++dy) {
            rows.samples[dy + 2] = samples.Row(y + dy);
            rows.greens[dy + 2] = greens.Row(y + dy);
        }
        if (kind.redRow) {
            LaplacianInnerRow<W, true>(rows, out, innerFrom, innerTo, kind.greenParity);
        } else {
            LaplacianInnerRow<W, false>(rows, out, innerFrom, innerTo, kind.greenParity);
        }
        LaplacianRawPixels(samples.Row(y), out, 0, innerFrom, kind);
        LaplacianRawPixels(samples.Row(y), out, innerTo, width, kind);
    }
}

}  // namespace debayer
