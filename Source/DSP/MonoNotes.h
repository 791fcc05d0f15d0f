#pragma once

#include <cstdint>
#include <vector>

// The monophonic note state: the processor's heldNotes, lastNote, velocity and
// modWheel, in that order. The gate sits apart (it is declared with the oscillator
// envelope), so the note functions take it by reference.
struct MonoNoteState
{
    std::vector<int> heldNotes; // in the order pressed, each note at most once
    int lastNote = 48;
    float velocity = 1.0f;
    float modWheel = 0.0f;
};

inline constexpr int heldNotesReserve = 128;

// Empties the list and makes room for every note number, so that the audio thread
// never allocates. gate, lastNote, velocity and modWheel stay as they are.
void prepareNotes (MonoNoteState& notes);

// A note-on with velocity byte 0 acts as a note-off. Legato: a new note while
// another is held changes the pitch and the velocity but not the envelope.
void noteOn (MonoNoteState& notes, bool& gate, int note, int velocityByte) noexcept;

// Falls back to the most recent note still held; with none left the gate closes and
// the pitch and velocity stay, so the release sounds at the released note.
void noteOff (MonoNoteState& notes, bool& gate, int note) noexcept;

// 120 (all sound off) and 123 (all notes off) end every note; 1 is the mod wheel;
// every other controller is ignored.
void controllerChange (MonoNoteState& notes, bool& gate, int number, int value) noexcept;

// Decodes one MIDI message of any channel from its raw bytes (as juce::MidiMessage
// holds them) and applies it; everything but notes and those controllers is ignored.
void handleMidiBytes (MonoNoteState& notes, bool& gate, const std::uint8_t* data, int numBytes) noexcept;
