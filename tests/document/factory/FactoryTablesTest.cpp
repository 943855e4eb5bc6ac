/*
 * Checks the built-in tables that give each DAW its control records and labels. A control id goes
 * through controlRecordIndex to a row, that row of a DAW's block gives seven bytes, and the tests
 * compare these and the label texts with expected ones. Pro Tools, which speaks HUI, has its own
 * branches, while the other DAWs share the Mackie patterns. The fixed rows of DAW 1 are spelled
 * out as literal bytes and then serve as the reference for the other Mackie DAWs.
 */
#include <gtest/gtest.h>

#include "document/DisplayText.h"
#include "document/FactoryTables.h"

#include <map>
#include <set>
#include <vector>

using namespace NsTaldo;

namespace
{
    using Bytes = std::vector<int>;

    // Widens the bytes to ints in a vector, so a comparison covers the whole record and a failure
    // prints numbers instead of characters.
    Bytes bytesOf (const ControlRecord& r)
    {
        return Bytes (std::begin (r.bytes), std::end (r.bytes));
    }

    // Has no bounds check: the DAW must have a block, since factoryRecordsOf gives nullptr for 0
    // and 19, and row must be below recordsPerSlot.
    const ControlRecord& recordOf (int daw, int row)
    {
        return factoryRecordsOf (daw)[row];
    }

    // The low nibble of the second byte is the channel and is masked out, so 0x90 and 0x91 both
    // pass.
    bool isNoteOn (const ControlRecord& r)   { return r.bytes[0] == 0x09 && (r.bytes[1] & 0xF0) == 0x90; }
    bool isNone (const ControlRecord& r)     { return bytesOf (r) == Bytes { 0x30, 0, 0, 0, 0, 0, 0 }; }
    bool isHotkey (const ControlRecord& r)   { return r.kind() == recordKindHotkey; }

    // A label the unit can show: printable ASCII, and laid out on the unit's two lines of eight
    // characters with every word whole and on one line.
    bool fitsTwoLines (const juce::String& label)
    {
        for (auto c : label)
            if (c < 32 || c > 126)
                return false;

        const auto shown = wrapDisplayText (label, 8, 2, ' ');
        // Each line is cut into words by itself, because a first line of exactly eight characters,
        // as in Launcher Autom., leaves no space before the second. A word broken or dropped by
        // the wrapping makes the two lists differ, and an empty label passes with two empty lists.
        auto words = juce::StringArray::fromTokens (shown.substring (0, 8), " ", "");
        words.addTokens (shown.substring (8), " ", "");
        words.removeEmptyStrings();

        auto labelWords = juce::StringArray::fromTokens (label, " ", "");
        labelWords.removeEmptyStrings();
        return words == labelWords;
    }

    bool isMackieDaw (int daw) { return daw != proToolsDaw; }
}

TEST (ControlRecordIndex, MapsControlIdsToRows)
{
    // The cases fit these rules: ids 1 to 32 map to id - 1 and 33 to 160 to id + 33, so 33 gives
    // 66. Then 161 and 162 are swapped, 163 to 190 follow id + 33 again, 191 jumps to row 56, and
    // ids outside 1 to 191 give -1.
    const struct { int id, row; } cases[] = {
        { 0, -1 }, { 1, 0 }, { 32, 31 }, { 33, 66 }, { 152, 185 }, { 153, 186 }, { 160, 193 },
        { 161, 195 }, { 162, 194 }, { 163, 196 }, { 171, 204 }, { 172, 205 }, { 180, 213 },
        { 181, 214 }, { 189, 222 }, { 190, 223 }, { 191, 56 }, { 192, -1 }, { 226, -1 }, { 227, -1 },
        { -5, -1 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (controlRecordIndex (c.id), c.row);
    }
}

TEST (ControlRecordIndex, GivesEveryRowOutsideTheFixedBlockToExactlyOneControl)
{
    std::set<int> rows;
    for (int id = 1; id <= 191; ++id)
    {
        const auto row = controlRecordIndex (id);
        ASSERT_GE (row, 0) << id;
        EXPECT_TRUE (rows.insert (row).second) << "row " << row << " given twice";
    }

    // Rows 32 to 65 must stay without a control except 56: 190 controls fill the rows outside that
    // block and control 191 takes the one inside.
    for (int row = 0; row < recordsPerSlot; ++row)
        EXPECT_EQ (rows.count (row) == 1, ! (row >= 32 && row <= 65) || row == 56) << row;
}

TEST (FixedFactoryRows, AreRows32To65AndTheJogWheel)
{
    for (int row : { 32, 56, 65, 204 })
        EXPECT_TRUE (isFixedFactoryRow (row)) << row;
    for (int row : { -1, 31, 66, 203, 205, 223 })
        EXPECT_FALSE (isFixedFactoryRow (row)) << row;

    std::vector<int> fixedControls;
    // Ids 192 to 226 have no row and come through as -1, which is not fixed, so only 171 by row
    // 204 and 191 by row 56 are collected.
    for (int id = 1; id <= 226; ++id)
        if (isFixedFactoryRow (controlRecordIndex (id)))
            fixedControls.push_back (id);
    EXPECT_EQ (fixedControls, (std::vector<int> { 171, 191 }));
}

TEST (HuiSwitchTable, FindsSwitchesByZoneAndPortValue)
{
    // An index of 0 means not found. The pair -1, -1 belongs here because the table's end entries
    // hold -1 and must not match. For zones 32 and 64 the listed index equals the port value
    // itself.
    const struct { int zone, port, index; } cases[] = {
        { 14, 67, 1 }, { 0, 0, 64 }, { 29, 0, 62 }, { 29, 1, 63 }, { 64, 5, 5 }, { 32, 8, 8 },
        { 3, 3, 0 }, { 0, 71, 97 }, { 7, 69, 112 }, { 28, 71, 61 }, { -1, -1, 0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.zone) + "/" + juce::String (c.port));
        EXPECT_EQ (huiSwitchIndex (c.zone, c.port), c.index);
    }
}

TEST (HuiSwitchTable, HoldsEachSwitchOnceWithPortValuesOfItsZone)
{
    EXPECT_EQ (huiSwitchTable[0][0], -1);
    EXPECT_EQ (huiSwitchTable[113][1], -1);

    for (int i = 1; i < 113; ++i)
    {
        SCOPED_TRACE (i);
        const int zone = huiSwitchTable[i][0], port = huiSwitchTable[i][1];
        // Looking up an entry's own pair must lead back to it. If two entries held the same pair,
        // the lookup would give one index for both and one of them would fail.
        EXPECT_EQ (huiSwitchIndex (zone, port), i);

        if (zone == 29)
        {
            EXPECT_LE (port, 1);
        }
        else if (i != 64)
        {
            EXPECT_TRUE (port >= 0x40 && port <= 0x47);
        }
    }

    // Channel strips: zones 0..7 with the ports of touch, select, mute, solo, record and v-select.
    const int strips[] = { 64, 65, 66, 67, 71, 69 };
    for (int j = 0; j < 6; ++j)
        for (int zone = 0; zone < 8; ++zone)
        {
            // Six groups of eight follow entry 64. Record is j = 4, so zone 0 is at 65 + 32 = 97,
            // and the last, j = 5 with zone 7, is at 112.
            EXPECT_EQ (huiSwitchTable[65 + j * 8 + zone][0], zone);
            EXPECT_EQ (huiSwitchTable[65 + j * 8 + zone][1], strips[j]);
        }
}

TEST (HuiValueCount, CountsThePossibleValuesOfAControlKind)
{
    // The counts include value 0: buttons run from 0 to 113, faders from 0 to 8 and knobs from 0
    // to 7, the same limits at which factoryFunctionLabel turns empty.
    EXPECT_EQ (huiValueCount (proToolsDaw, buttonKindCode), 114);
    EXPECT_EQ (huiValueCount (proToolsDaw, faderKindCode), 9);
    EXPECT_EQ (huiValueCount (proToolsDaw, knobKindCode), 8);
    EXPECT_EQ (huiValueCount (proToolsDaw, 1), 1);
    for (int daw : { 1, 2, 14, 18 })
        for (int kind = 0; kind <= 6; ++kind)
            EXPECT_EQ (huiValueCount (daw, kind), 1);
}

TEST (LockedControls, OnlyProToolsHasFixedControls)
{
    const std::set<int> fixed { 34, 35, 36, 37, 46, 74, 180, 189 };
    for (int daw = 0; daw <= 19; ++daw)
        for (int id = 1; id <= 226; ++id)
            ASSERT_EQ (isLockedControl (id, daw), daw == proToolsDaw && fixed.count (id) == 1)
                << "DAW " << daw << " control " << id;
}

TEST (FunctionLabels, FollowTheFactoryDecodeRules)
{
    // For the Mackie DAWs k is the record's low nibble, and a label needs a note, 9, on channel 0
    // or 1 with a value up to 112. For DAW 3 it is a control kind code instead.
    const struct { int daw, k, channel, value; const char* label; } cases[] = {
        { 1, 9, 1, 0, "REC 1" },   { 1, 9, 2, 0, "" },        { 1, 9, 0, 95, "Record" },
        { 1, 0xB, 1, 0, "" },      { 1, 9, 1, 113, "" },      { 1, 9, 1, 128, "" },
        { 1, 9, 1, -1, "" },       { 0, 9, 1, 0, "" },        { 19, 9, 1, 0, "" },
        { 1, 9, 1, 87, "Dupli- cate" },
        { 3, buttonKindCode, 0, 0, "" },            { 3, buttonKindCode, 0, 97, "REC 1" },
        { 3, buttonKindCode, 0, 64, "touchM" },     { 3, buttonKindCode, 0, 113, "(custom)" },
        { 3, buttonKindCode, 0, 114, "" },          { 3, faderKindCode, 0, 8, "volumeM" },
        { 3, faderKindCode, 0, 9, "" },             { 3, knobKindCode, 0, 0, "Pan 1" },
        { 3, knobKindCode, 0, 8, "" },              { 3, 6, 0, 1, "" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.daw) + " " + juce::String (c.k) + " " + juce::String (c.value));
        EXPECT_EQ (factoryFunctionLabel (c.daw, c.k, c.channel, c.value), juce::String (c.label));
    }

    EXPECT_EQ (dawFunctionLabel (1, buttonKindCode, 45), "Track Remotes");
    EXPECT_EQ (dawFunctionLabel (3, buttonKindCode, 0), "(blank)");
    EXPECT_EQ (dawFunctionLabel (3, buttonKindCode, 50), "BeatDete -ctive");
    EXPECT_EQ (dawFunctionLabel (3, faderKindCode, 0), "Volume 1");
    EXPECT_EQ (dawFunctionLabel (3, 5, 0), "");
    EXPECT_EQ (dawFunctionLabel (-1, buttonKindCode, 0), "");
    EXPECT_EQ (dawFunctionLabel (2, buttonKindCode, -1), "");
    EXPECT_EQ (dawFunctionLabel (2, buttonKindCode, 128), "");
}

TEST (FactoryRecords, BitwigBlockHoldsTheShippedSample)
{
    // Channel 1 gives status byte 0x90 and channel 2 gives 0x91; second fills the sixth byte,
    // which stays 0 for a single note.
    auto note = [] (int n, int channel = 1, int second = 0) { return Bytes { 0x09, 0x90 + channel - 1, n, 0x7F, 0, second, 0 }; };
    const Bytes none { 0x30, 0, 0, 0, 0, 0, 0 };

    // Starts with the empty record in each row, so a row not overwritten below is expected to hold
    // no assignment.
    std::vector<Bytes> expected (recordsPerSlot, none);
    for (int r = 0; r < 32; ++r)
        expected[(size_t) r] = note (r);
    const int fixedNotes[][2] = { { 32, 0x30 }, { 33, 0x31 }, { 34, 0x2E }, { 35, 0x2F }, { 36, 0x32 },
                                  { 39, 0x4A }, { 41, 0x4B }, { 42, 0x4E }, { 43, 0x4D }, { 44, 0x5B },
                                  { 45, 0x5C }, { 46, 0x56 }, { 47, 0x5D }, { 48, 0x5E }, { 49, 0x5F },
                                  { 101, 0x64 }, { 113, 0x46 } };
    for (auto& f : fixedNotes)
        expected[(size_t) f[0]] = note (f[1]);
    expected[50] = { 0x40, 0, 0x50, 0, 0x4F, 0, 0 };
    expected[51] = { 0x58, 0, 0, 0x01, 0, 0x02, 0 };
    expected[52] = note (0x63, 1, 0x62);
    expected[53] = note (0x63, 1, 0x62);
    expected[54] = note (0x61, 1, 0x60);
    expected[55] = note (0x61, 1, 0x60);
    expected[57] = note (0x2F, 1, 0x2E);
    const int panel[] = { 0x2A, 0x29, 0x2B, 0x2C, 0x2D, 0x55, 0x28, 0x33, 0x34, 0x35, 0x4F, 0x36, 0x5A, 0x37,
                          0x58, 0x59, 0x40, 0x41, 0x51, 0x62, 0x63, 0x60, 0x61, 0x46, 0x3B, 0x3C, 0x50, 0x42 };
    for (int i = 0; i < 28; ++i)
        expected[(size_t) (66 + i)] = note (panel[i]);
    expected[94] = note (0x36, 2);
    expected[95] = note (0x37, 2);
    for (int i = 0; i < 8; ++i)
    {
        expected[(size_t) (186 + i)] = note (0x20 + i);
        expected[(size_t) (196 + i)] = { 0x0B, 0xB0, 0x10 + i, 0x01, 0x41, 0, 0 };
    }
    expected[194] = note (0x67);
    expected[195] = note (0x66);
    expected[204] = { 0x0B, 0xB0, 0x3C, 0x41, 0x01, 0, 0 };
    for (int i = 0; i < 9; ++i)
    {
        expected[(size_t) (205 + i)] = note (0x68 + i);
        expected[(size_t) (214 + i)] = { 0x0E, 0xE0 + i, 0, 0, 0, 0, 0 };
    }
    expected[223] = { 0x0B, 0xBA, 0, 0, 0, 0, 0 };

    for (int r = 0; r < recordsPerSlot; ++r)
    {
        SCOPED_TRACE (r);
        // Rows 137 to 171, controls 104 to 138, are only checked to be hotkeys; one of them, row
        // 138, is compared in full after the loop.
        if (r >= 137 && r <= 171)
        {
            EXPECT_TRUE (isHotkey (recordOf (1, r)));
        }
        else
        {
            EXPECT_EQ (bytesOf (recordOf (1, r)), expected[(size_t) r]);
        }
    }
    EXPECT_EQ (bytesOf (recordOf (1, 138)), (Bytes { 0x40, 0, 0x1E, 0, 0, 0, 0 }));
}

TEST (FactoryRecords, EveryDawHasItsOwnBlockButCubaseAndNuendoShareOne)
{
    EXPECT_EQ (factoryRecordsOf (0), nullptr);
    EXPECT_EQ (factoryRecordsOf (19), nullptr);
    // Compares addresses, so DAWs 2 and 14 must use the very same block and not just equal bytes.
    // The label tables are indexed by DAW number - 1.
    EXPECT_EQ (factoryRecordsOf (2), factoryRecordsOf (14));
    EXPECT_EQ (dawFunctionLabels[1], dawFunctionLabels[13]);

    std::set<const ControlRecord*> blocks;
    for (int daw = 1; daw <= dawCount; ++daw)
    {
        if (daw != 14)
        {
            EXPECT_TRUE (blocks.insert (factoryRecordsOf (daw)).second) << daw;
        }
    }
}

TEST (FactoryRecords, MackieDawsFollowTheUnitsPatterns)
{
    for (int daw = 1; daw <= dawCount; ++daw)
    {
        if (! isMackieDaw (daw))
            continue;
        SCOPED_TRACE ("DAW " + juce::String (daw));

        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (bytesOf (recordOf (daw, 196 + k)), (Bytes { 0x0B, 0xB0, 0x10 + k, 0x01, 0x41, 0, 0 }));
        for (int f = 0; f < 9; ++f)
            EXPECT_EQ (bytesOf (recordOf (daw, 214 + f)), (Bytes { 0x0E, 0xE0 + f, 0, 0, 0, 0, 0 }));
        EXPECT_EQ (bytesOf (recordOf (daw, 223)), (Bytes { 0x0B, 0xBA, 0, 0, 0, 0, 0 }));

        // The unit's fixed assignments are the same in every Mackie-protocol DAW.
        for (int row = 0; row < recordsPerSlot; ++row)
        {
            if (isFixedFactoryRow (row))
            {
                // DAW 1 serves as the reference, since its fixed rows are compared with literal
                // bytes in its own test.
                EXPECT_EQ (bytesOf (recordOf (daw, row)), bytesOf (recordOf (1, row))) << row;
            }
        }

        for (int id = 1; id <= 191; ++id)
        {
            const auto row = controlRecordIndex (id);
            // Left out are rows compared above: the fixed ones, the knobs and wheel 163 to 171,
            // and 181 to 191. Controls 1 to 162 and 172 to 180 remain.
            if (isFixedFactoryRow (row) || (id >= 163 && id <= 171) || id >= 181)
                continue;

            SCOPED_TRACE ("control " + juce::String (id));
            const auto& r = recordOf (daw, row);
            const auto b = bytesOf (r);
            if (isNoteOn (r))
            {
                EXPECT_EQ (b[3], 0x7F);
                EXPECT_EQ (Bytes (b.begin() + 4, b.end()), (Bytes { 0, 0, 0 }));
                // A note on the first channel is one of the DAW's named functions.
                if ((b[1] & 0x0F) == 0)
                {
                    EXPECT_TRUE (dawFunctionLabel (daw, buttonKindCode, b[2]).isNotEmpty());
                }
            }
            else if (isHotkey (r))
            {
                EXPECT_EQ (b[1], 0);
                EXPECT_TRUE (b[2] >= 4 && b[2] <= 127);
                EXPECT_EQ (Bytes (b.begin() + 3, b.end()), (Bytes { 0, 0, 0, 0 }));
                // A hotkey must never read as a labelled function.
                EXPECT_TRUE (factoryFunctionLabel (daw, r.lowNibble(), 1, b[2]).isEmpty());
            }
            else
            {
                EXPECT_TRUE (isNone (r));
            }
        }
    }
}

TEST (FactoryRecords, ProToolsSpeaksHui)
{
    for (int id = 1; id <= 191; ++id)
    {
        SCOPED_TRACE ("control " + juce::String (id));
        const auto& r = recordOf (proToolsDaw, controlRecordIndex (id));
        const auto b = bytesOf (r);

        if (id >= 181 && id <= 189)
        {
            const int f = id - 181;
            // Fader f pairs controller f with 0x20 + f, the coarse and fine halves in MIDI
            // numbering; the last one, f = 8, has 8 and 0x28.
            EXPECT_EQ (b, (Bytes { 0x0B, 0xB0, f, 0x20 + f, 0, 0, 0 }));
        }
        else if (id >= 163 && id <= 170)
        {
            const int k = id - 163;
            EXPECT_EQ (b, (Bytes { 0x0B, 0xB0, 0x40 + k, 0, 0x40, 0, 0 }));
        }
        else if (id == 34 || id == 46 || id == 74)
        {
            EXPECT_EQ (b, Bytes (7, 0));
        }
        else if (b[0] == 0x0B && b[2] == 0x0F)
        {
            EXPECT_EQ (b[1], 0xB0);
            EXPECT_EQ (b[4], 0x2F);
            // Byte 3 is the zone, and bytes 5 and 6 are the port values for press and release.
            // Normally the release is the press without 0x40, as in 0x47 and 0x07; zone 0x1D works
            // the other way round, so its press values 0 and 1 become 0x40 and 0x41.
            const int zone = b[3];
            const int pressed = b[5], released = b[6];
            if (zone == 0x1D)
            {
                EXPECT_EQ (released, pressed | 0x40);
            }
            else
            {
                EXPECT_EQ (released, pressed & 0x0F);
            }
            EXPECT_GT (huiSwitchIndex (zone, pressed), 0);
        }
        else if (id != 171)
        {
            EXPECT_TRUE (isHotkey (r) || isNone (r));
        }
    }

    // The channel strips: record, solo, mute and select of strips 1 to 8.
    EXPECT_EQ (bytesOf (recordOf (proToolsDaw, 0)), (Bytes { 0x0B, 0xB0, 0x0F, 0, 0x2F, 0x47, 0x07 }));
    EXPECT_EQ (bytesOf (recordOf (proToolsDaw, 31)), (Bytes { 0x0B, 0xB0, 0x0F, 7, 0x2F, 0x41, 0x01 }));
    EXPECT_EQ (bytesOf (recordOf (proToolsDaw, controlRecordIndex (105))), (Bytes { 0x40, 0, 0x3A, 0, 0, 0, 0 }));
}

TEST (FunctionLabelTables, FitTheUnitsTwoLineDisplay)
{
    for (int daw = 1; daw <= dawCount; ++daw)
    {
        SCOPED_TRACE ("DAW " + juce::String (daw));
        for (int v = 0; v < functionLabelCount; ++v)
        {
            const auto label = dawFunctionLabel (daw, buttonKindCode, v);
            EXPECT_TRUE (fitsTwoLines (label)) << v << " '" << label << "'";
            if (isMackieDaw (daw))
            {
                // The condition works both ways: values 0 to 112 must have a text and higher ones
                // must have none.
                EXPECT_EQ (label.isNotEmpty(), v <= 112) << v;
            }
        }
    }

    const struct { int value; const char* label; } bitwig[] = {
        { 0, "REC 1" }, { 15, "SOLO8" }, { 16, "MUTE1" }, { 31, "SEL 8" }, { 39, "MON 8" },
        { 46, "<<8" }, { 55, "Launcher Autom." }, { 87, "Dupli- cate" }, { 90, "Restore Autom." },
        { 104, "Touch 1" }, { 112, "TouchM" }, { 113, "" },
    };
    for (auto& c : bitwig)
        EXPECT_EQ (dawFunctionLabel (1, buttonKindCode, c.value), juce::String (c.label)) << c.value;
}

TEST (DefaultNames, Are531LabelsOnButtonsWithoutAFunctionLabel)
{
    int total = 0;
    for (int daw = 1; daw <= dawCount; ++daw)
    {
        SCOPED_TRACE ("DAW " + juce::String (daw));
        int count = 0;
        for (int id = firstDefaultNamedControl; id <= 152; ++id)
        {
            // Names lie in blocks per DAW, each starting at firstDefaultNamedControl. DAW 3 with
            // control 105 is 2 * 96 + 105 - 57 = 240.
            const auto name = dawButtonDefaultName ((daw - 1) * defaultNamesPerDaw + id - firstDefaultNamedControl);
            if (name.isEmpty())
                continue;

            ++count;
            EXPECT_TRUE (fitsTwoLines (name)) << id << " '" << name << "'";

            // A name is only useful where the record gives no label of its own.
            const auto& r = recordOf (daw, controlRecordIndex (id));
            if (isMackieDaw (daw))
            {
                // Notes on the first channel already have a function label, so only a hotkey or a
                // note on another channel may have a name here.
                EXPECT_TRUE (isHotkey (r) || (isNoteOn (r) && (r.bytes[1] & 0x0F) != 0)) << id;
            }
            else
            {
                EXPECT_TRUE (isHotkey (r)) << id;
            }
        }

        if (daw == 12 || daw == 15 || daw == 16 || daw == 18)
        {
            EXPECT_EQ (count, 0);
        }
        else
        {
            EXPECT_GT (count, 0);
        }
        total += count;
    }
    EXPECT_EQ (total, 531);

    const struct { int daw, id; const char* name; } samples[] = {
        { 1, 61, "Dupli- cate" }, { 1, 62, "Clear" }, { 1, 104, "" }, { 1, 105, "Pointer" },
        { 1, 132, "Deselect All" }, { 1, 133, "" }, { 1, 138, "Add Group" }, { 3, 105, "Shuffle" },
    };
    for (auto& s : samples)
        EXPECT_EQ (dawButtonDefaultName ((s.daw - 1) * 96 + s.id - 57), juce::String (s.name)) << s.daw << "/" << s.id;

    EXPECT_EQ (dawButtonDefaultName (-1), "");
    // 18 blocks of 96 end at index 1727, so 1728 is the first one past the end.
    EXPECT_EQ (dawButtonDefaultName (18 * 96), "");
}

TEST (FunctionLabelTables, EachDawNamesItsFunctionsInItsOwnWords)
{
    std::map<juce::String, int> tables;
    for (int daw = 1; daw <= dawCount; ++daw)
    {
        if (daw == 14)
            continue;

        juce::StringArray labels;
        for (int v = 0; v < functionLabelCount; ++v)
            labels.add (dawFunctionLabel (daw, buttonKindCode, v));

        // Joining the labels makes one key per DAW, so emplace fails when a DAW repeats an earlier
        // list, and the entry it found names that DAW for the message.
        const auto inserted = tables.emplace (labels.joinIntoString ("|"), daw);
        EXPECT_TRUE (inserted.second) << "DAW " << daw << " repeats the labels of DAW " << inserted.first->second;
    }
}
