// Bilinear de-Bayering on a wide path with the compact rows split by column parity
// (DebayerSplitRows.h): in one row the even columns are one kind of site and the odd
// columns the other, so each lane computes only the averages its own site needs, and
// a block of 2 x W::kLanes pixels reads each row's columns -1 .. 2 once. The
// arithmetic and the edge rules are those of the site passes, so the bytes are theirs.
//
// Included after DebayerSplitRows.h.
#pragma once

namespace debayer {

// Row y from the split rows above, at and below it (below mirrored at the last row),
// columns 1 .. width - 1.
template <class W, bool kRedRow, int kGreenParity>
void BilinearSplitRow(const SplitRowSet& rows, uint8_t* out, int width, const uint8_t* ahead) {
    using Colours = Rgb<typename W::Lanes>;
    ForSplitBlocks<2 * W::kLanes>(1, width, ahead, [&](int x, int from, int to) SCOPECAM_ALWAYS_INLINE {
        const int k = x / 2;
        const SplitSites<W, kGreenParity> greenSites{rows, k};
        const SplitSites<W, 1 - kGreenParity> colourSites{rows, k};
        // Green sites: the row's colour across the row, the other along the column.
        const auto s = greenSites.S(0, 0);
        const auto alongRow = Sar(greenSites.S(-1, 0) + greenSites.S(1, 0), 1);
        const auto alongColumn = Sar(greenSites.S(0, -1) + greenSites.S(0, 1), 1);
        const Colours atGreen = kRedRow ? Colours{alongRow, s, alongColumn} : Colours{alongColumn, s, alongRow};
        // Red or blue sites: green from the cross, the other colour from the diagonal.
        const auto c = colourSites.S(0, 0);
        const auto across = colourSites.S(-1, 0) + colourSites.S(1, 0);
        const auto upDown = colourSites.S(0, -1) + colourSites.S(0, 1);
        const auto cross = Sar(across + upDown, 2);
        const auto diagonal =
            Sar(colourSites.S(-1, -1) + colourSites.S(1, -1) + colourSites.S(-1, 1) + colourSites.S(1, 1), 2);
        const Colours atColour = kRedRow ? Colours{c, cross, diagonal} : Colours{diagonal, cross, c};
        if constexpr (kGreenParity == 0) {
            W::StoreSplitPixels(out, x, from, to, atGreen, atColour);
        } else {
            W::StoreSplitPixels(out, x, from, to, atColour, atGreen);
        }
    });
}

// Rows and columns 1 onwards. Each split row carries the mirror of column width - 2
// at column width.
template <class W>
void BilinearSplitRows(const uint8_t* src, uint8_t* dst, int width, int height, int rowBytes, SiteStart greenRed) {
    if (width < 2 || height < 2) return;
    WideSplitRows<W, 3> compact(width);
    const auto gather = [&](int y) {
        const SplitRow row = compact.Row(y);
        W::GatherSplitRow(src + static_cast<ptrdiff_t>(y) * rowBytes, width, row.even, row.odd);
        uint16_t* half = (width & 1) != 0 ? row.odd : row.even;  // the half of columns width and width - 2
        half[width / 2] = half[width / 2 - 1];
    };
    const auto makeRow = [&](const SplitRowSet& rows, uint8_t* out, WideRowKind kind, const uint8_t* ahead) {
        WithRowKind(kind, [&](auto redRow, auto greenParity) {
            BilinearSplitRow<W, decltype(redRow)::value, decltype(greenParity)::value>(rows, out, width, ahead);
        });
    };
    WalkBilinearRows<SplitRowSet>(compact, src, dst, height, rowBytes, greenRed, gather, makeRow);
}

}  // namespace debayer
