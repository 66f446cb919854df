/*
 * Measures how loud and how high recorded 16-bit sound is. The pitch search cuts the samples into
 * frames, drops the quiet ones, and compares each remaining frame with later samples to find the
 * shift at which it best repeats.
 */
#include "support/audiomeasure.h"

#include <algorithm>
#include <cmath>

namespace vocalia::audiomeasure {

double rms(const std::vector<int16_t> &samples)
{
    if (samples.empty())
        return 0;
    double sum = 0;
    for (const int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double medianPitchHz(const std::vector<int16_t> &samples, int sampleRate)
{
    const size_t frame = static_cast<size_t>(sampleRate) / 25; // 40 ms
    // At 16000 samples a second the lags run from 32 to 320, which is 500 Hz down to 50 Hz, and a
    // frame has 640 samples.
    const int shortestLag = sampleRate / 500;
    const int longestLag = sampleRate / 50;
    const double loudEnough = rms(samples) * 0.5;
    std::vector<double> pitches;
    // A frame is compared with samples up to longestLag past its end, so these must exist too.
    for (size_t start = 0; start + frame + static_cast<size_t>(longestLag) <= samples.size();
         start += frame) {
        const std::vector<int16_t> window(samples.begin() + static_cast<std::ptrdiff_t>(start),
                                          samples.begin() + static_cast<std::ptrdiff_t>(start + frame));
        if (rms(window) < loudEnough)
            continue;
        double energy = 0;
        for (size_t i = 0; i < frame; ++i)
            energy += static_cast<double>(samples[start + i]) * samples[start + i];
        double bestScore = 0;
        int bestLag = 0;
        for (int lag = shortestLag; lag <= longestLag; ++lag) {
            double sum = 0;
            for (size_t i = 0; i < frame; ++i)
                sum +=
                    static_cast<double>(samples[start + i]) * samples[start + i + static_cast<size_t>(lag)];
            // In pure silence this is 0 / 0, a NaN that fails the comparison, so bestLag stays 0
            // and the frame is dropped. Among equal scores the shortest lag wins.
            if (sum / energy > bestScore) {
                bestScore = sum / energy;
                bestLag = lag;
            }
        }
        // Only clearly periodic frames say something about the pitch.
        if (bestLag > 0 && bestScore > 0.5)
            pitches.push_back(static_cast<double>(sampleRate) / bestLag);
    }
    if (pitches.empty())
        return 0;
    std::nth_element(pitches.begin(), pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2),
                     pitches.end());
    return pitches[pitches.size() / 2];
}

} // namespace vocalia::audiomeasure
