#pragma once

// Event records of effProcessEvents. Only MIDI events are read by us; other
// types are skipped by their type field, never by their contents.

#include <cstddef>
#include <cstdint>

namespace hx {

enum VstEventType : int32_t
{
    kVstMidiType = 1,
    kVstSysExType = 6
};

// Common header of every event; byteSize is the size of the whole record.
struct VstEvent
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames; // offset in the current block
    int32_t flags;
    char data[16];
};

struct VstMidiEvent
{
    int32_t type; // kVstMidiType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags; // bit 0: real-time event
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4]; // status, data 1, data 2, 0
    int8_t detune;    // cents, -64..63
    uint8_t noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent
{
    int32_t type; // kVstSysExType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    intptr_t resvd1;
    char* sysexDump;
    intptr_t resvd2;
};

// A block's event list: numEvents pointers follow the header (the array is
// declared with two entries, as the list is always allocated by the host).
struct VstEvents
{
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

static_assert(sizeof(VstEvent) == 32, "VstEvent size");
static_assert(offsetof(VstEvent, type) == 0x00, "VstEvent::type");
static_assert(offsetof(VstEvent, byteSize) == 0x04, "VstEvent::byteSize");
static_assert(offsetof(VstEvent, deltaFrames) == 0x08, "VstEvent::deltaFrames");
static_assert(offsetof(VstEvent, flags) == 0x0C, "VstEvent::flags");
static_assert(offsetof(VstEvent, data) == 0x10, "VstEvent::data");

static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent size");
static_assert(offsetof(VstMidiEvent, type) == 0x00, "VstMidiEvent::type");
static_assert(offsetof(VstMidiEvent, byteSize) == 0x04, "VstMidiEvent::byteSize");
static_assert(offsetof(VstMidiEvent, deltaFrames) == 0x08, "VstMidiEvent::deltaFrames");
static_assert(offsetof(VstMidiEvent, flags) == 0x0C, "VstMidiEvent::flags");
static_assert(offsetof(VstMidiEvent, noteLength) == 0x10, "VstMidiEvent::noteLength");
static_assert(offsetof(VstMidiEvent, noteOffset) == 0x14, "VstMidiEvent::noteOffset");
static_assert(offsetof(VstMidiEvent, midiData) == 0x18, "VstMidiEvent::midiData");
static_assert(offsetof(VstMidiEvent, detune) == 0x1C, "VstMidiEvent::detune");
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 0x1D, "VstMidiEvent::noteOffVelocity");
static_assert(offsetof(VstMidiEvent, reserved1) == 0x1E, "VstMidiEvent::reserved1");
static_assert(offsetof(VstMidiEvent, reserved2) == 0x1F, "VstMidiEvent::reserved2");

static_assert(sizeof(VstMidiSysexEvent) == 48, "VstMidiSysexEvent size");
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 0x10, "VstMidiSysexEvent::dumpBytes");
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 0x18, "VstMidiSysexEvent::resvd1");
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 0x20, "VstMidiSysexEvent::sysexDump");
static_assert(offsetof(VstMidiSysexEvent, resvd2) == 0x28, "VstMidiSysexEvent::resvd2");

static_assert(offsetof(VstEvents, numEvents) == 0x00, "VstEvents::numEvents");
static_assert(offsetof(VstEvents, reserved) == 0x08, "VstEvents::reserved");
static_assert(offsetof(VstEvents, events) == 0x10, "VstEvents::events");

} // namespace hx
