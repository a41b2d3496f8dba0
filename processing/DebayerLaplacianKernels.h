// The site kernels of the Laplacian de-Bayering, generic in the lanes they work on:
// ints on the plain path, 16-bit lanes on the vector paths. Each reads its site's
// neighbourhood through at.S (incoming samples) and at.G (the interpolated greens).
//
// Operators and Sar, Abs, Less, Greater and Select come from the lane type: for ints
// from processing/DebayerLanes.h, included first; for the wide vector lanes from the
// file that includes this one, found through the lane type.
#pragma once

namespace debayer {

// Green at a red or blue site, from the row or the column along which the samples
// change least (first-order difference of the green neighbours plus the Laplacian of
// the site's own colour), corrected by a quarter of that Laplacian.
const auto kGreenAtColourSite = [](const auto& at) SCOPECAM_ALWAYS_INLINE {
    const auto c = at.S(0, 0);
    const auto left = at.S(-1, 0);
    const auto right = at.S(1, 0);
    const auto up = at.S(0, -1);
    const auto down = at.S(0, 1);
    const auto hL = c + c - at.S(-2, 0) - at.S(2, 0);
    const auto vL = c + c - at.S(0, -2) - at.S(0, 2);
    const auto dH = Abs(hL) + Abs(left - right);
    const auto dV = Abs(vL) + Abs(up - down);
    const auto alongRow = Sar(hL, 2) + Sar(left + right, 1);
    const auto alongColumn = Sar(vL, 2) + Sar(up + down, 1);
    const auto both = Sar(hL + vL, 3) + Sar((left + right) + (up + down), 2);  // the pair sums above, shared
    return Select(Less(dH, dV), alongRow, Select(Greater(dH, dV), alongColumn, both));
};

// A colour at a green site from its left and right neighbours of that colour,
// corrected by a quarter of the green Laplacian across them.
const auto kFromRowNeighbours = [](const auto& at) SCOPECAM_ALWAYS_INLINE {
    const auto c = at.S(0, 0);
    return Sar(at.S(-1, 0) + at.S(1, 0), 1) + Sar(c + c - at.G(-1, 0) - at.G(1, 0), 2);
};

// The same from the neighbours above and below.
const auto kFromColumnNeighbours = [](const auto& at) SCOPECAM_ALWAYS_INLINE {
    const auto c = at.S(0, 0);
    return Sar(at.S(0, -1) + at.S(0, 1), 1) + Sar(c + c - at.G(0, -1) - at.G(0, 1), 2);
};

// Red at a blue site or blue at a red site, from the diagonal along which the colour
// and the greens change least, corrected by half the green Laplacian along it.
const auto kFromDiagonalNeighbours = [](const auto& at) SCOPECAM_ALWAYS_INLINE {
    const auto g = at.G(0, 0);
    const auto upLeft = at.S(-1, -1);
    const auto downRight = at.S(1, 1);
    const auto upRight = at.S(1, -1);
    const auto downLeft = at.S(-1, 1);
    const auto l1 = g + g - at.G(-1, -1) - at.G(1, 1);
    const auto l2 = g + g - at.G(1, -1) - at.G(-1, 1);
    const auto d1 = Abs(l1) + Abs(upLeft - downRight);
    const auto d2 = Abs(l2) + Abs(upRight - downLeft);
    const auto alongFirst = Sar(l1, 1) + Sar(upLeft + downRight, 1);
    const auto alongSecond = Sar(l2, 1) + Sar(upRight + downLeft, 1);
    const auto both = Sar(l1 + l2, 2) + Sar((upLeft + downRight) + (upRight + downLeft), 2);
    return Select(Less(d1, d2), alongFirst, Select(Greater(d1, d2), alongSecond, both));
};

}  // namespace debayer
