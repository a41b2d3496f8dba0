"""Reads a FITS file with astropy and tells what it found, for the tests to check.

Usage: fits_dump.py FILE [SAMPLES]
Prints one line per finding:
  HDUS n                    the number of header-data units
  SHAPE n...                the primary image's shape as astropy gives it (planes, rows, columns)
  DTYPE name                the samples' type after scaling (uint8, uint16, ...)
  KEY<TAB>NAME<TAB>VALUE    each header keyword (T/F for logical values)
With SAMPLES, the samples in astropy's order (plane, row, column) are written there
as little-endian 16-bit numbers.
"""
import sys

import numpy
from astropy.io import fits


def main():
    with fits.open(sys.argv[1]) as hdus:
        print("HDUS", len(hdus))
        primary = hdus[0]
        data = primary.data
        print("SHAPE", " ".join(str(n) for n in data.shape))
        print("DTYPE", data.dtype.name)
        for card in primary.header.cards:
            if card.keyword in ("", "COMMENT", "HISTORY"):
                continue
            value = card.value
            if isinstance(value, bool):
                value = "T" if value else "F"
            print("KEY\t%s\t%s" % (card.keyword, value))
        if len(sys.argv) > 2:
            data.astype("<u2").tofile(sys.argv[2])


if __name__ == "__main__":
    main()
