#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

// IMA ADPCM, mono, in WAV blocks (format tag 0x11): four bits a sample, which SDL's
// WAV reader decodes on load, so the long sounds ship at a quarter of their PCM size.
inline constexpr int kAdpcmBlockAlign = 512;
inline constexpr int kAdpcmSamplesPerBlock = (kAdpcmBlockAlign - 4) * 2 + 1;

// The blocks for `pcm`; the last block is padded with silence (the WAV's fact chunk
// keeps the true length).
std::vector<std::uint8_t> encodeImaAdpcm(const std::vector<std::int16_t>& pcm);

}  // namespace assetgen
