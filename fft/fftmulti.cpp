// Entry points of the four-sequence transforms (fftmulti.h) on both code paths.
#include "fft/fftmulti.h"

#include "fft/fftlib.h"

// Real rows on the default vector operations: a bit-reversing gather into the scratch (halved, as
// the final real stage expects), the remaining radix stages, then the real stage written back
// packed into the rows.
void rffts4rows(float* data, long M, long rowStride, float* scratch, float* Utbl, short* BRLow,
                const float* factors)
{
    fftmulti::RealRows<fftvec::DefaultOps>(data, M, rowStride, scratch, Utbl, BRLow, factors);
}

void ffts4cols(float* data, long M, long rowStride, float* scratch, float* Utbl, short* BRLow,
               const float* factors)
{
    fftmulti::ComplexColumns<fftvec::DefaultOps>(data, M, rowStride, scratch, Utbl, BRLow, factors);
}

// The same as rffts4rows on the portable operations, so that both paths can be compared on one
// machine.
void rffts4rowsPortable(float* data, long M, long rowStride, float* scratch, float* Utbl, short* BRLow,
                        const float* factors)
{
    fftmulti::RealRows<fftvec::PortableOps>(data, M, rowStride, scratch, Utbl, BRLow, factors);
}

void ffts4colsPortable(float* data, long M, long rowStride, float* scratch, float* Utbl, short* BRLow,
                       const float* factors)
{
    fftmulti::ComplexColumns<fftvec::PortableOps>(data, M, rowStride, scratch, Utbl, BRLow, factors);
}

// Floats that fft4FactorInit fills for 2^M complex values; rfft2d weighs this against its stack
// buffer and passes null factors when it is larger.
long fft4FactorCount(long M)
{
    return fftmulti::FactorFloats(M);
}

// factors must have room for fft4FactorCount(M) floats.
void fft4FactorInit(float* factors, long M, float* Utbl, long tableStride)
{
    fftmulti::FillFactors(factors, M, Utbl, tableStride);
}
