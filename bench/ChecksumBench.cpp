#include "unitlink/SineHash.h"

#include <benchmark/benchmark.h>

namespace
{
    // A slot image as the encoder packs it: 224 records of 8 bytes.
    juce::Array<juce::uint8> slotImage()
    {
        juce::Array<juce::uint8> bytes;
        for (int i = 0; i < 1792; ++i)
            bytes.add (static_cast<juce::uint8> ((i * 37 + 11) & 0xFF));
        return bytes;
    }

    // The Taldo-M's 120 button labels of one slot, two lines of eight characters each.
    juce::StringArray slotLabels()
    {
        juce::StringArray labels;
        for (int i = 0; i < 120; ++i)
            labels.add (juce::String ("Label ") + juce::String (i).paddedLeft ('0', 2) + "Line two");
        return labels;
    }
}

static void BM_ByteArrayChecksum_SlotImage (benchmark::State& state)
{
    const auto image = slotImage();
    for (auto _ : state)
        benchmark::DoNotOptimize (NsTaldo::byteArrayChecksum (image));
    state.SetBytesProcessed (state.iterations() * image.size());
}
BENCHMARK (BM_ByteArrayChecksum_SlotImage);

static void BM_LabelsChecksum_120Labels (benchmark::State& state)
{
    const auto labels = slotLabels();
    for (auto _ : state)
        benchmark::DoNotOptimize (NsTaldo::labelsChecksum (labels));
    state.SetItemsProcessed (state.iterations() * labels.size());
}
BENCHMARK (BM_LabelsChecksum_120Labels);

// One slot signature of the Taldo-M: flags, image checksum, labels checksum and DAW folded together.
static void BM_SlotSignature_MainUnit (benchmark::State& state)
{
    const auto image = slotImage();
    const auto labels = slotLabels();
    for (auto _ : state)
    {
        const juce::Array<int> parts { 4, NsTaldo::byteArrayChecksum (image), NsTaldo::labelsChecksum (labels), 5 };
        benchmark::DoNotOptimize (NsTaldo::intArrayChecksum (parts));
    }
}
BENCHMARK (BM_SlotSignature_MainUnit);

// All 24 slot signatures that one sync may compute (8 models x 3 slots; labels for the Taldo-M only).
static void BM_AllSlotSignatures (benchmark::State& state)
{
    const auto image = slotImage();
    const auto labels = slotLabels();
    for (auto _ : state)
    {
        int total = 0;
        for (int model = 1; model <= 8; ++model)
            for (int slot = 0; slot < 3; ++slot)
            {
                const juce::Array<int> parts { 1 << slot, NsTaldo::byteArrayChecksum (image),
                                               model == 1 ? NsTaldo::labelsChecksum (labels) : 0, slot + 1 };
                total += NsTaldo::intArrayChecksum (parts);
            }
        benchmark::DoNotOptimize (total);
    }
}
BENCHMARK (BM_AllSlotSignatures);
