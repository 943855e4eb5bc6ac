#pragma once

#include "document/ControlRecord.h"
#include "document/DocumentConstants.h"
#include "document/Vocabularies.h"

// The built-in knowledge of what every control does in every DAW: per DAW a block of 224 control
// records and a table of 128 function labels, the HUI tables of the Pro Tools mode, and the default
// labels of the programmable buttons. All of it is constant data; the lookups are pure functions.
namespace NsTaldo
{
constexpr int functionLabelCount = 128;
constexpr int labelCellSize = 40;       // a label of up to 16 characters and its zero byte fit easily
using LabelCell = char[labelCellSize];

constexpr int huiSwitchCount = 114;
constexpr int huiFaderCount = 9;
constexpr int huiKnobCount = 8;

constexpr int firstDefaultNamedControl = 57;   // default names cover the buttons 57 to 152
constexpr int defaultNamesPerDaw = 96;

// One block of 224 records per DAW, indexed by DAW number - 1 (Cubase and Nuendo share one).
extern const ControlRecord* const dawFactoryRecords[dawCount];

// One table of 128 function labels per DAW, indexed by DAW number - 1; Pro Tools uses the HUI
// switch names, Cubase and Nuendo share one table.
extern const LabelCell* const dawFunctionLabels[dawCount];

// Default labels of the buttons 57 to 152 per DAW (96 entries), null for a DAW without any.
extern const char* const* const dawButtonDefaultNames[dawCount];

// HUI: (zone, port value) of each switch a Pro Tools button can send, and the names.
extern const juce::int8 huiSwitchTable[huiSwitchCount][2];
extern const LabelCell huiSwitchNames[functionLabelCount];
extern const LabelCell huiFaderNames[huiFaderCount];
extern const LabelCell huiKnobNames[huiKnobCount];

// Controls whose function is fixed in Pro Tools, and their names, position by position.
constexpr int proToolsFixedControlCount = 8;
extern const int proToolsFixedControls[proToolsFixedControlCount];
extern const char* const proToolsFixedNames[proToolsFixedControlCount];

// The DAW's block of 224 records, or null for a DAW outside 1..18.
const ControlRecord* factoryRecordsOf (int daw);

// Default label at the flat index (DAW - 1) * 96 + (control id - 57); empty where none is set.
juce::String dawButtonDefaultName (int index);

// Record row 0..223 of a control id, or -1 for an id without a record.
int controlRecordIndex (int controlId);

// Rows 32..65 and 204 hold the unit's fixed assignments.
bool isFixedFactoryRow (int row);

// Index of a HUI switch in huiSwitchTable; for zone 32 or above the port value itself (a fader or
// knob number); 0 when no entry matches.
int huiSwitchIndex (int zone, int portValue);

// Number of values a control of this kind can take in the DAW's function list.
int huiValueCount (int daw, int kindCode);

// True when the control's function is fixed in the given DAW.
bool isLockedControl (int controlId, int currentDaw);

// The DAW's label of a function value, untrimmed; empty outside the tables.
juce::String dawFunctionLabel (int daw, int kindCode, int value);

// The label the factory decode gives a record: for the Mackie-protocol DAWs the second argument is
// the record's status nibble, for Pro Tools the control's kind code.
juce::String factoryFunctionLabel (int daw, int nibbleOrKind, int channel, int value);
} // namespace NsTaldo
