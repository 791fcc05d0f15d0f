/*
 * Turns raw MIDI bytes into a last-note-priority monophonic state. handleMidiBytes decodes a
 * message and hands it to noteOn, noteOff or controllerChange, which edit the shared held-note
 * list and the caller's gate. The list's order decides the sounding pitch, so prepareNotes must
 * run before playing to reserve its room.
 */
#include "MonoNotes.h"

#include <algorithm>

void prepareNotes (MonoNoteState& notes)
{
    notes.heldNotes.clear();
    if (notes.heldNotes.capacity() < static_cast<std::size_t> (heldNotesReserve))
        notes.heldNotes.reserve (heldNotesReserve);
}

namespace
{
    void removeNote (std::vector<int>& held, int note) noexcept
    {
        held.erase (std::remove (held.begin(), held.end(), note), held.end());
    }
}

void noteOn (MonoNoteState& notes, bool& gate, int note, int velocityByte) noexcept
{
    if (velocityByte <= 0)
    {
        noteOff (notes, gate, note);
        return;
    }

    // Outside the MIDI range the list could outgrow its reserve.
    if (note < 0 || note > 127)
        return;

    // Removing first keeps a repeated note single and moves it to the end, which bounds the list
    // at 128 entries.
    removeNote (notes.heldNotes, note);
    notes.heldNotes.push_back (note);
    notes.lastNote = note;
    // The same float as juce::MidiMessage::getFloatVelocity.
    notes.velocity = static_cast<float> (std::min (velocityByte, 127)) * (1.0f / 127.0f);
    gate = true;
}

void noteOff (MonoNoteState& notes, bool& gate, int note) noexcept
{
    removeNote (notes.heldNotes, note);

    // With 60 then 64 held, releasing 64 returns to 60 but keeps the velocity of 64; releasing 60
    // leaves 64 sounding.
    if (! notes.heldNotes.empty())
        notes.lastNote = notes.heldNotes.back();
    else
        gate = false;
}

void controllerChange (MonoNoteState& notes, bool& gate, int number, int value) noexcept
{
    if (number == 123 || number == 120)
    {
        notes.heldNotes.clear();
        gate = false;
    }
    else if (number == 1)
    {
        notes.modWheel = static_cast<float> (value) / 127.0f;
    }
}

void handleMidiBytes (MonoNoteState& notes, bool& gate, const std::uint8_t* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 3)
        return;

    // The mask drops the channel: 0x93 becomes 0x90.
    const int kind = data[0] & 0xf0;
    const int first = data[1];
    const int second = data[2];

    if (kind == 0x90)
        noteOn (notes, gate, first, second);
    else if (kind == 0x80)
        noteOff (notes, gate, first);
    else if (kind == 0xb0)
        controllerChange (notes, gate, first, second);
}
