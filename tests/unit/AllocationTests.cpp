// The audio callback must never touch the heap. This binary's operators new and delete
// (and, with glibc and no sanitizer, malloc itself, which JUCE's containers call) count
// what a thread allocates while it has a Counting scope open; processBlock runs inside
// one across every filter, distortion and FX type, every routing and oscillator wave,
// every modulation destination, with MIDI short messages in every block.
#include "AllocationCounter.h"
#include "EngineTestSupport.h"

#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 // glibc's allocator itself, behind the counting malloc below. Sanitizers bring their own.
 #define VINDREL_COUNT_MALLOC 1
extern "C" void* __libc_malloc (std::size_t) noexcept;
extern "C" void* __libc_calloc (std::size_t, std::size_t) noexcept;
extern "C" void* __libc_realloc (void*, std::size_t) noexcept;
extern "C" void __libc_free (void*) noexcept;
#endif

namespace
{
thread_local bool counting = false;
thread_local allocation::Tally tally;

void note (std::size_t size) noexcept
{
    if (counting)
    {
        ++tally.count;
        tally.bytes += size;
    }
}

#ifdef VINDREL_COUNT_MALLOC
void* rawAllocate (std::size_t size) noexcept { return __libc_malloc (size); }
void rawFree (void* p) noexcept { __libc_free (p); }
#else
void* rawAllocate (std::size_t size) noexcept { return std::malloc (size); }
void rawFree (void* p) noexcept { std::free (p); }
#endif

void* allocate (std::size_t size)
{
    note (size);
    if (void* p = rawAllocate (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    note (size);
    void* p = nullptr;
    const auto a = std::max ((std::size_t) alignment, sizeof (void*));
    if (posix_memalign (&p, a, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

#ifdef VINDREL_COUNT_MALLOC
extern "C" void* malloc (std::size_t size) noexcept
{
    note (size);
    return __libc_malloc (size);
}
extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    note (count * size);
    return __libc_calloc (count, size);
}
extern "C" void* realloc (void* p, std::size_t size) noexcept
{
    note (size);
    return __libc_realloc (p, size);
}
extern "C" void free (void* p) noexcept { __libc_free (p); }
#endif

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept { rawFree (p); }
void operator delete[] (void* p) noexcept { rawFree (p); }
void operator delete (void* p, std::size_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::size_t) noexcept { rawFree (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { rawFree (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { rawFree (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }

allocation::Counting::Counting() : start (tally) { counting = true; }
allocation::Counting::~Counting() { counting = false; }
allocation::Tally allocation::Counting::sofar() const
{
    return { tally.count - start.count, tally.bytes - start.bytes };
}

namespace
{
class RealTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, blockSize);
        setParameter (processor, "osc_level", 0.5f); // the oscillator and its envelope run too
    }

    // Noise in, note on and off, mod wheel and all notes off in every block; the buffers
    // are filled before counting starts. Returns the allocations made inside processBlock.
    long allocationsOver (int blocks)
    {
        long total = 0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.8f * (random.nextFloat() * 2.0f - 1.0f));
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + b % 12, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (b * 37) % 128), 17);
            midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 64);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + b % 12), 128);
            midi.addEvent (juce::MidiMessage::allNotesOff (1), blockSize - 1);
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127), blockSize + 5); // after the block
            allocation::Counting scope;
            processor.processBlock (buffer, midi);
            total += scope.sofar().count;
        }
        return total;
    }

    // Runs every value of one choice parameter, a few blocks each, and names those that
    // allocated.
    juce::String allocatingChoices (const char* id, int numChoices)
    {
        juce::StringArray offenders;
        auto* p = processor.getParameterTree().getParameter (id);
        for (int v = 0; v < numChoices; ++v)
        {
            setParameter (processor, id, (float) v);
            if (const long n = allocationsOver (3); n > 0)
                offenders.add (p->getText (p->convertTo0to1 ((float) v), 64) + " (" + juce::String (n) + ")");
        }
        return offenders.joinIntoString (", ");
    }

    static constexpr int blockSize = 256;
    VindrelProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    juce::Random random { 7 };
};
} // namespace

TEST (AllocationCounter, SeesAllocationsOnlyInsideItsScopeAndThread)
{
    std::vector<int> outside (100);
    allocation::Tally inside;
    {
        allocation::Counting scope;
        auto* single = new int (3);
        auto* block = new (std::align_val_t (64)) double[10];
        delete single;
        operator delete[] (block, std::align_val_t (64));
        inside = scope.sofar();
    }
    EXPECT_EQ (inside.count, 2);
    EXPECT_GE (inside.bytes, sizeof (int) + 10 * sizeof (double));

#ifdef VINDREL_COUNT_MALLOC
    {
        allocation::Counting scope;
        juce::HeapBlock<char> heap (100); // JUCE's containers go to malloc directly
        EXPECT_EQ (scope.sofar().count, 1);
    }
#endif

    allocation::Counting scope;
    std::thread other ([] { std::vector<int> elsewhere (1000); });
    other.join();
    // Starting the thread allocates its state here; the vector on the other thread does not count.
    EXPECT_LT (scope.sofar().bytes, 1000 * sizeof (int));
}

TEST_F (RealTime, DefaultPatchAndTheFirstBlockAfterPreparation)
{
    EXPECT_EQ (allocationsOver (4), 0);
    processor.prepareToPlay (96000.0, blockSize);
    EXPECT_EQ (allocationsOver (4), 0);
}

TEST_F (RealTime, EveryFilterTypeOnBothFilters)
{
    // Parallel runs both filters on both channels; the cutoff sits where the resonators,
    // combs and formants all have work to do.
    setParameter (processor, "routing", 2.0f);
    setParameter (processor, "f1_cutoff", 800.0f);
    setParameter (processor, "f2_cutoff", 2500.0f);
    setParameter (processor, "f1_reso", 0.7f);
    setParameter (processor, "f2_reso", 0.7f);
    setParameter (processor, "f1_fm", 0.5f);
    setParameter (processor, "f2_type", 0.0f);
    EXPECT_EQ (allocatingChoices ("f1_type", 58), juce::String()) << "filter 1";
    setParameter (processor, "f1_type", 0.0f);
    EXPECT_EQ (allocatingChoices ("f2_type", 58), juce::String()) << "filter 2";
}

TEST_F (RealTime, EveryDistortionTypeBeforeAndAfterTheFilters)
{
    for (float position : { 0.0f, 1.0f })
    {
        setParameter (processor, "dist_pos", position);
        EXPECT_EQ (allocatingChoices ("dist_type", 12), juce::String()) << "position " << position;
    }
}

TEST_F (RealTime, EveryFxTypeFreeAndSynced)
{
    setParameter (processor, "fx_mix", 0.5f);
    EXPECT_EQ (allocatingChoices ("fx_type", 20), juce::String()) << "free time";
    setParameter (processor, "fx_sync", 1.0f);
    setParameter (processor, "fx_div", 7.0f);
    EXPECT_EQ (allocatingChoices ("fx_type", 20), juce::String()) << "synced time";
    setParameter (processor, "fx_mix", 0.0f); // the stage still runs with its output discarded
    EXPECT_EQ (allocatingChoices ("fx_type", 20), juce::String()) << "mix 0";
}

TEST_F (RealTime, EveryRoutingModeAndOscillatorWave)
{
    setParameter (processor, "f2_type", 4.0f);
    EXPECT_EQ (allocatingChoices ("routing", 4), juce::String());
    EXPECT_EQ (allocatingChoices ("mode", 2), juce::String());
    EXPECT_EQ (allocatingChoices ("osc_type", 15), juce::String());
}

TEST_F (RealTime, EveryModulationDestination)
{
    // LFO 1 with stereo phase in slot 1 and the sequencer in slot 8, onto each destination.
    setParameter (processor, "lfo1_phase", 90.0f);
    setParameter (processor, "mod1_src", 1.0f);
    setParameter (processor, "mod1_amt", 0.7f);
    setParameter (processor, "mod8_src", 3.0f);
    setParameter (processor, "mod8_amt", -0.5f);
    setParameter (processor, "seq_step3", 1.0f);
    setParameter (processor, "fx_type", 1.0f);
    setParameter (processor, "dist_type", 2.0f);
    setParameter (processor, "mod8_dst", 19.0f); // "FX Time"
    EXPECT_EQ (allocatingChoices ("mod1_dst", 24), juce::String());
}
