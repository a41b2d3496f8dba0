// Row copies for whole frames too large to stay in the caches: a 1920x1080 frame copied
// into a window is not read again until the window is presented, so its rows are
// written with streaming stores, which go past the caches without first reading the
// destination's old bytes in (ordinary stores read each line before writing it,
// doubling the memory traffic). Small copies stay in the caches, where ordinary
// stores are far faster. Internal to platform/.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies of this many bytes or more, in all, are streamed.
constexpr size_t kStreamedCopyBytes = size_t{4} << 20;

// bytes from in to out, which do not overlap, the whole 16-byte blocks of out written
// with streaming stores. Callers end a streamed copy with FinishStreamedRows.
void CopyRowStreamed(uint8_t* out, const uint8_t* in, size_t bytes);

// Orders the streaming stores before every later store, so that whoever reads the
// destination next (the host, another thread) sees them.
void FinishStreamedRows();
