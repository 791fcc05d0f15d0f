/*
 * Turns queued output samples into a spectrum curve and a filter's settings into a response curve,
 * both in decibels on one logarithmic grid. The push methods fill analyserFifo; getSpectrum drains
 * it into analysisRing, transforms the newest fftSize samples and smooths them into spectrumDb.
 * The fifo takes one writer and one reader, and the ring and curves have no lock, so calls to
 * getSpectrum must not overlap.
 */
#include "VindrelProcessor.h"

#include "DisplayScale.h"
#include "EngineMath.h"

void VindrelProcessor::pushAnalyserSample (float sample) noexcept
{
    // One slot at a time; a full queue (nobody polling) drops the sample.
    const auto scope = analyserFifo.write (1);
    if (scope.blockSize1 > 0)
        analyserBuffer[(size_t) scope.startIndex1] = sample;
}

void VindrelProcessor::pushAnalyserSamples (const float* samples, int count) noexcept
{
    // As many as fit; the rest are dropped, as single pushes would drop them.
    const auto scope = analyserFifo.write (count);
    // Free space can wrap past the buffer's end, so it comes as two blocks, the second continuing
    // in samples where the first stopped. The scope publishes both when it is destroyed, after the
    // copying.
    for (int i = 0; i < scope.blockSize1; ++i)
        analyserBuffer[(size_t) (scope.startIndex1 + i)] = samples[i];
    for (int i = 0; i < scope.blockSize2; ++i)
        analyserBuffer[(size_t) (scope.startIndex2 + i)] = samples[scope.blockSize1 + i];
}

void VindrelProcessor::copyToAnalysisRing (int start, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        analysisRing[(size_t) ringWritePos] = analyserBuffer[(size_t) (start + i)];
        ringWritePos = (ringWritePos + 1) % fftSize;
    }
}

namespace
{
// The magnitude at a display point, interpolated between the two nearest bins.
float magnitudeAt (const std::vector<float>& bins, int point, float binWidth)
{
    const float p = displayBinFrequency (point) / binWidth;
    // k stops at 2046 because k + 1 is read too. At 48 kHz a bin is 11.72 Hz wide, so point 0 (20
    // Hz) gives p = 1.71, 71 % of the way from bin 1 to bin 2.
    const int k = juce::jlimit (1, 2046, (int) p);
    return bins[(size_t) k] + (bins[(size_t) k + 1] - bins[(size_t) k]) * (p - (float) k);
}
} // namespace

std::vector<float> VindrelProcessor::getSpectrum()
{
    const int waiting = analyserFifo.getNumReady();
    if (waiting < 1)
    {
        for (auto& v : spectrumDb)
            v = std::max (v - 1.5f, -120.0f);
        return spectrumDb;
    }

    int start1, size1, start2, size2;
    analyserFifo.prepareToRead (waiting, start1, size1, start2, size2);
    copyToAnalysisRing (start1, size1);
    copyToAnalysisRing (start2, size2);

    std::vector<float> buf ((size_t) fftSize * 2, 0.0f);
    // ringWritePos now marks the oldest sample, so reading from there puts the ring in time order
    // for the window.
    for (int i = 0; i < fftSize; ++i)
        buf[(size_t) i] = analysisRing[(size_t) ((ringWritePos + i) % fftSize)];
    window.multiplyWithWindowingTable (buf.data(), (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (buf.data());

    const float binWidth = (float) getSampleRateInUse() * std::exp2 (-12.0f);
    for (int i = 0; i < displayPoints; ++i)
    {
        const float m = magnitudeAt (buf, i, binWidth) * std::exp2 (-10.0f);
        const float target = m > 0.0f ? std::max (20.0f * std::log10 (m), -120.0f) : -120.0f;
        auto& v = spectrumDb[(size_t) i];
        // Rises at once but falls by a quarter of the gap per call: from -20 towards -60 the next
        // value is -30.
        v = target > v ? target : v + (target - v) * 0.25f;
    }

    // The writer may reuse these slots from here on, so this has to follow the copying.
    analyserFifo.finishedRead (size1 + size2);
    return spectrumDb;
}

std::vector<float> VindrelProcessor::getFilterResponse (int filterIndex)
{
    const int f = juce::jlimit (0, 1, filterIndex);
    const auto& p = filterParams[f];
    const int type = truncatedValue (p.type);
    const float cutoff = p.cutoff->load();
    const float resonance = p.reso->load();
    const float mix = p.mix->load();
    const float levelGain = dbToGain (p.level->load());
    const double rate = getSampleRateInUse();

    const auto key = juce::String (type) + "|" + juce::String ((double) cutoff) + "|" + juce::String ((double) resonance)
                     + "|" + juce::String ((double) mix) + "|" + juce::String ((double) levelGain) + "|"
                     + juce::String (rate);
    if (key == responseKey[f] && ! responseDb[f].empty())
        return responseDb[f];

    responseKey[f] = key;
    auto scratch = std::make_unique<FilterState>();
    scratch->prepare (rate);

    std::vector<float> buf ((size_t) fftSize * 2, 0.0f);
    for (int i = 0; i < fftSize; ++i)
    {
        // An impulse of 0.01 goes through a filter state of its own, then mix and level; dividing
        // by 0.01 scales it back to a unit impulse. With mix 0 and level gain 1 the curve is a
        // flat 0 dB.
        const float x = i == 0 ? 0.01f : 0.0f;
        const float y = scratch->process (x, type, cutoff, resonance, 1.0f);
        buf[(size_t) i] = ((y - x) * mix + x) * levelGain / 0.01f;
    }
    fft.performFrequencyOnlyForwardTransform (buf.data());

    const float binWidth = (float) rate * std::exp2 (-12.0f);
    auto& curve = responseDb[f];
    curve.resize ((size_t) displayPoints);
    for (int i = 0; i < displayPoints; ++i)
    {
        const float m = magnitudeAt (buf, i, binWidth);
        curve[(size_t) i] = m > 0.0f ? std::max (20.0f * std::log10 (m), -100.0f) : -100.0f;
    }
    return curve;
}
