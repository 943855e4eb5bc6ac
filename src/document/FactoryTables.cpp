/*
 * Answers lookups in the constant factory tables: the record block of a DAW, the row of a control,
 * HUI positions and label texts. The functions keep no state. A DAW number or label index out of
 * range gives null or an empty text instead of a read outside the table.
 */
#include "document/FactoryTables.h"

namespace NsTaldo
{
namespace
{
    bool isDaw (int daw) noexcept  { return isValidDaw (daw); }

    juce::String cellText (const LabelCell* cells, int count, int index)
    {
        if (cells == nullptr || index < 0 || index >= count)
            return {};

        // The text is read up to its zero byte, so a label may fill at most 39 of the cell's 40
        // bytes.
        return juce::String::fromUTF8 (cells[index]);
    }
}

const ControlRecord* factoryRecordsOf (int daw)
{
    return isDaw (daw) ? dawFactoryRecords[daw - 1] : nullptr;
}

juce::String dawButtonDefaultName (int index)
{
    // The valid indexes are 0 to 1727, from 18 DAWs with 96 names each.
    if (index < 0 || index >= dawCount * defaultNamesPerDaw)
        return {};

    const auto* names = dawButtonDefaultNames[index / defaultNamesPerDaw];
    return names != nullptr ? juce::String (names[index % defaultNamesPerDaw]) : juce::String();
}

int controlRecordIndex (int controlId)
{
    if (controlId < 1 || controlId > 226)  return -1;
    if (controlId >= 163 && controlId <= 171)  return controlId + 33;   // knobs and jog wheel
    // The usual offset of 33 would give 224, one past the last row.
    if (controlId == 191)  return 56;
    if (controlId >= 181 && controlId <= 190)  return controlId + 33;   // faders
    if (controlId >= 153 && controlId <= 160)  return controlId + 33;
    // The pedals' records lie in reverse order: the offset of 33 would give 194 for pedal 161 and
    // 195 for pedal 162.
    if (controlId == 161)  return 195;
    if (controlId == 162)  return 194;
    if (controlId >= 172 && controlId <= 180)  return controlId + 33;   // fader touch
    if (controlId <= 32)  return controlId - 1;                         // channel strip buttons
    if (controlId <= 152)  return controlId + 33;                       // programmable buttons
    return -1;                                                          // 192..226 have no record
}

bool isFixedFactoryRow (int row)
{
    return (row >= 32 && row <= 65) || row == 204;
}

int huiSwitchIndex (int zone, int portValue)
{
    if (zone >= 32)
        return portValue;

    for (int i = 0; i < huiSwitchCount; ++i)
        if (huiSwitchTable[i][0] == zone && huiSwitchTable[i][1] == portValue)
            return i;

    // Also the index of the first switch, so a caller cannot tell that one from a pair that was
    // not found.
    return 0;
}

int huiValueCount (int daw, int kindCode)
{
    if (daw != proToolsDaw)
        return 1;

    switch (kindCode)
    {
        case knobKindCode:    return huiKnobCount;
        case faderKindCode:   return huiFaderCount;
        case buttonKindCode:  return huiSwitchCount;
        default:              return 1;
    }
}

bool isLockedControl (int controlId, int currentDaw)
{
    // Only Pro Tools has controls whose function the user may not change.
    if (currentDaw != proToolsDaw)
        return false;

    for (auto id : proToolsFixedControls)
        if (id == controlId)
            return true;

    return false;
}

juce::String dawFunctionLabel (int daw, int kindCode, int value)
{
    if (! isDaw (daw))
        return {};

    if (daw != proToolsDaw)
        return cellText (dawFunctionLabels[daw - 1], functionLabelCount, value);

    switch (kindCode)
    {
        // Value 0 yields the first switch name here, while factoryFunctionLabel leaves it empty.
        case buttonKindCode:  return cellText (huiSwitchNames, functionLabelCount, value);
        case faderKindCode:   return cellText (huiFaderNames, huiFaderCount, value);
        case knobKindCode:    return cellText (huiKnobNames, huiKnobCount, value);
        default:              return {};
    }
}

juce::String factoryFunctionLabel (int daw, int nibbleOrKind, int channel, int value)
{
    if (! isDaw (daw) || value < 0 || value >= functionLabelCount)
        return {};

    if (daw != proToolsDaw)
    {
        // Only a note-on on the first channel names one of the DAW's functions.
        constexpr int noteOnNibble = 9;
        // Other status nibbles and channels get an empty text, which lets the decode fall back on
        // a button's default name.
        if (nibbleOrKind == noteOnNibble && channel <= 1)
            return cellText (dawFunctionLabels[daw - 1], functionLabelCount, value).trim();

        return {};
    }

    switch (nibbleOrKind)
    {
        // A button's 0 may mean that huiSwitchIndex found no match, so it gets no label; for
        // faders and knobs 0 is the first one.
        case buttonKindCode:  return value == 0 ? juce::String() : cellText (huiSwitchNames, functionLabelCount, value);
        case faderKindCode:   return cellText (huiFaderNames, huiFaderCount, value);
        case knobKindCode:    return cellText (huiKnobNames, huiKnobCount, value);
        default:              return {};
    }
}
} // namespace NsTaldo
