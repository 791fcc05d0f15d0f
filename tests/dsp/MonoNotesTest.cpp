/*
 * Feeds raw MIDI bytes to a monophonic note tracker and checks what it remembers: the held notes
 * in order of pressing, the last note, the velocity and the mod wheel. The gate is a separate bool
 * that the caller owns and passes in with each message, so it can outlive a preparation of the
 * note state. Most tests are scripts of steps, each giving one message and the full state expected
 * after it; the state carries over from step to step.
 */
#include <gtest/gtest.h>

#include "DSP/MonoNotes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
    struct Midi
    {
        std::uint8_t bytes[3];
        // Messages shorter than three bytes have to give their size; the array still has three
        // places.
        int size = 3;
    };

    // The channel counts from 0 and fills the low four bits of the status byte: channel 2 gives
    // 0x92, which musicians call channel 3.
    Midi on (int note, int velocity, int channel = 0) { return { { std::uint8_t (0x90 | channel), std::uint8_t (note), std::uint8_t (velocity) } }; }
    Midi off (int note, int velocity = 64, int channel = 0) { return { { std::uint8_t (0x80 | channel), std::uint8_t (note), std::uint8_t (velocity) } }; }
    Midi cc (int number, int value, int channel = 0) { return { { std::uint8_t (0xb0 | channel), std::uint8_t (number), std::uint8_t (value) } }; }

    struct Expect
    {
        // Oldest press first; the back of the list is the note that sounds.
        std::vector<int> held;
        int lastNote;
        bool gate;
        // Velocity of the latest real press, from 0 to 1; releases do not change it.
        float velocity;
    };

    struct Step
    {
        const char* what;
        Midi message;
        Expect after;
    };

    class MonoNotesScript : public ::testing::Test
    {
    protected:
        MonoNoteState notes;
        bool gate = false;

        void SetUp() override { prepareNotes (notes); }

        // Does not reset anything first, so a second call goes on from the state the first one
        // left. A failed check does not stop the script, and later steps may then fail because of
        // it.
        void play (const std::vector<Step>& script)
        {
            for (const auto& s : script)
            {
                handleMidiBytes (notes, gate, s.message.bytes, s.message.size);
                EXPECT_EQ (notes.heldNotes, s.after.held) << s.what;
                EXPECT_EQ (notes.lastNote, s.after.lastNote) << s.what;
                EXPECT_EQ (gate, s.after.gate) << s.what;
                EXPECT_FLOAT_EQ (notes.velocity, s.after.velocity) << s.what;
            }
        }
    };

    constexpr float v (int byte) { return static_cast<float> (byte) / 127.0f; }
}

TEST_F (MonoNotesScript, LastPressedNoteWinsAndReleaseFallsBackLegato)
{
    // Releasing 64 brings back 60 with the gate still open, so the envelope is not triggered
    // again, and velocity stays at that of 64. After the last release lastNote keeps 60, so the
    // pitch stays put while the sound fades.
    play ({
        { "press 60",                   on (60, 100), { { 60 }, 60, true, v (100) } },
        { "press 64",                   on (64, 50),  { { 60, 64 }, 64, true, v (50) } },
        { "release 64: back to 60",     off (64),     { { 60 }, 60, true, v (50) } },
        { "release 60: gate closes",    off (60),     { {}, 60, false, v (50) } },
        { "release 72, never held",     off (72),     { {}, 60, false, v (50) } },
    });
}

TEST_F (MonoNotesScript, ReleasingAnEarlierNoteKeepsTheNewestPitch)
{
    // Pressing 60 again moves it to the back and gives { 67, 60 }; left in its old place, it would
    // not be the note that sounds. Releasing it then falls back to 67.
    play ({
        { "press 60",                   on (60, 90),  { { 60 }, 60, true, v (90) } },
        { "press 64",                   on (64, 90),  { { 60, 64 }, 64, true, v (90) } },
        { "press 67",                   on (67, 30),  { { 60, 64, 67 }, 67, true, v (30) } },
        { "release 64",                 off (64),     { { 60, 67 }, 67, true, v (30) } },
        { "off for a note not held",    off (99),     { { 60, 67 }, 67, true, v (30) } },
        { "press 60 again: moves last", on (60, 127), { { 67, 60 }, 60, true, 1.0f } },
        { "release 60",                 off (60),     { { 67 }, 67, true, 1.0f } },
    });
}

TEST_F (MonoNotesScript, RepeatedNoteIsHeldOnce)
{
    play ({
        { "press 60",          on (60, 80),  { { 60 }, 60, true, v (80) } },
        { "press 60 again",    on (60, 40),  { { 60 }, 60, true, v (40) } },
        { "release 60 once",   off (60),     { {}, 60, false, v (40) } },
    });
}

TEST_F (MonoNotesScript, VelocityZeroIsANoteOffOnAnyChannel)
{
    // Held notes are shared by all channels: 60 is pressed on one and released on another. The
    // velocity of 0 only marks a release and must not overwrite the stored 70 / 127.
    play ({
        { "press 60 on channel 3",        on (60, 100, 2),  { { 60 }, 60, true, v (100) } },
        { "press 62 on channel 16",       on (62, 70, 15),  { { 60, 62 }, 62, true, v (70) } },
        { "note-on 62 with velocity 0",   on (62, 0, 5),    { { 60 }, 60, true, v (70) } },
        { "note-off 60, channel 10",      off (60, 0, 9),   { {}, 60, false, v (70) } },
    });
}

TEST_F (MonoNotesScript, AllNotesOffAndAllSoundOffEndEveryNote)
{
    for (int number : { 123, 120 })
    {
        gate = false;
        // Step keeps just the pointer from c_str(), so this string has to live until play returns.
        const std::string which = "controller " + std::to_string (number);
        play ({
            { "press 60",  on (60, 100),   { { 60 }, 60, true, v (100) } },
            { "press 64",  on (64, 100),   { { 60, 64 }, 64, true, v (100) } },
            { which.c_str(), cc (number, 0, 7), { {}, 64, false, v (100) } },
        });
    }
}

TEST_F (MonoNotesScript, OtherMessagesAreIgnored)
{
    play ({ { "press 60", on (60, 100), { { 60 }, 60, true, v (100) } } });

    // The last entry has the status of a note-on but only two valid bytes, so it must be dropped
    // for its size before its velocity byte is read.
    const Midi ignored[] = {
        cc (121, 0),                          // reset all controllers
        cc (64, 127),                         // sustain pedal
        { { 0xe0, 0x00, 0x7f } },             // pitch bend
        { { 0xa0, 60, 100 } },                // polyphonic aftertouch
        { { 0xd0, 100, 0 }, 2 },              // channel pressure
        { { 0xc0, 5, 0 }, 2 },                // program change
        { { 0xf8, 0, 0 }, 1 },                // clock
        { { 0x90, 64, 0 }, 2 },               // truncated note-on
    };
    for (const auto& m : ignored)
        handleMidiBytes (notes, gate, m.bytes, m.size);
    handleMidiBytes (notes, gate, nullptr, 3);

    EXPECT_EQ (notes.heldNotes, (std::vector<int> { 60 }));
    EXPECT_EQ (notes.lastNote, 60);
    EXPECT_TRUE (gate);
    EXPECT_EQ (notes.modWheel, 0.0f);
}

TEST_F (MonoNotesScript, ModWheelTakesTheControllerValue)
{
    struct Case { int value; float expected; };
    // Ending on 0 after a higher value shows that a zero is stored and not taken for "no change".
    const Case cases[] = { { 127, 1.0f }, { 64, 64.0f / 127.0f }, { 0, 0.0f } };
    for (const auto& c : cases)
    {
        const auto m = cc (1, c.value, 4);
        handleMidiBytes (notes, gate, m.bytes, m.size);
        EXPECT_FLOAT_EQ (notes.modWheel, c.expected) << c.value;
    }
    EXPECT_NEAR (64.0f / 127.0f, 0.504f, 1e-3f);
    EXPECT_FALSE (gate);
}

TEST_F (MonoNotesScript, PreparationEmptiesTheListButLeavesTheGateForTheNextNoteOff)
{
    play ({ { "press 60", on (60, 100), { { 60 }, 60, true, v (100) } } });
    notes.modWheel = 0.5f;

    prepareNotes (notes);
    EXPECT_TRUE (notes.heldNotes.empty());
    EXPECT_TRUE (gate);
    EXPECT_EQ (notes.lastNote, 60);
    EXPECT_EQ (notes.modWheel, 0.5f);

    // Note 60 is no longer in the list, yet its release closes the gate: a note-off shuts it
    // whenever no note is left, whether or not the note was found. Otherwise the gate would hang
    // open after a preparation.
    play ({ { "release 60 after preparation", off (60), { {}, 60, false, v (100) } } });
}

TEST (MonoNotes, StartsAtNote48FullVelocityNoWheel)
{
    const MonoNoteState notes;
    EXPECT_TRUE (notes.heldNotes.empty());
    EXPECT_EQ (notes.lastNote, 48);
    EXPECT_EQ (notes.velocity, 1.0f);
    EXPECT_EQ (notes.modWheel, 0.0f);
}

TEST (MonoNotes, EveryNoteHeldAtOnceFitsTheReserve)
{
    MonoNoteState notes;
    bool gate = false;
    prepareNotes (notes);
    const auto capacity = notes.heldNotes.capacity();
    ASSERT_GE (capacity, 128u);
    // An unchanged address and capacity show that noteOn never had to reallocate, which matters
    // because allocating can stall an audio thread.
    const int* storage = notes.heldNotes.data();

    for (int n = 0; n < 128; ++n)
        noteOn (notes, gate, n, 100);
    // Each note is already held and moves to the back, so the size stays 128 and the final press
    // leaves lastNote at 0. The two presses outside the range must not change that.
    for (int n = 127; n >= 0; --n)
        noteOn (notes, gate, n, 100);
    noteOn (notes, gate, 128, 100); // outside the MIDI range
    noteOn (notes, gate, -1, 100);

    EXPECT_EQ (notes.heldNotes.size(), 128u);
    EXPECT_EQ (notes.heldNotes.capacity(), capacity);
    EXPECT_EQ (notes.heldNotes.data(), storage);
    EXPECT_EQ (notes.lastNote, 0);

    // A second preparation keeps the larger reserve.
    notes.heldNotes.reserve (300);
    const auto larger = notes.heldNotes.capacity();
    prepareNotes (notes);
    EXPECT_EQ (notes.heldNotes.capacity(), larger);
}
