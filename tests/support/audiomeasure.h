#pragma once

#include <cstdint>
#include <vector>

namespace vocalia::audiomeasure {

// Root mean square of the samples, 0 for none.
double rms(const std::vector<int16_t> &samples);

// Median fundamental frequency in Hz over the voiced stretches, found by
// autocorrelation; 0 when nothing is voiced.
double medianPitchHz(const std::vector<int16_t> &samples, int sampleRate);

} // namespace vocalia::audiomeasure
