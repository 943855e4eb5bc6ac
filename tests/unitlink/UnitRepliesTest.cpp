/*
 * Feeds raw MIDI bytes to the reply decoder and reads what it leaves in global atomics: one
 * acknowledgement per command, plus the slot and fader lock notifications with their changed
 * flags. Because these globals outlive a test, the fixture sets them to known values first, and
 * the table test clears the acknowledgements again for each row. The last test runs the decoder on
 * a second thread to check the order in which a value and its flag become visible.
 */
#include "unitlink/UnitReplies.h"

#include <gtest/gtest.h>

#include <thread>

using namespace NsTaldo;

namespace
{
    void receive (int status, int d1, int d2)
    {
        const juce::uint8 bytes[] { (juce::uint8) status, (juce::uint8) d1, (juce::uint8) d2 };
        handleUnitReply (juce::MidiMessage (bytes, 3));
    }

    // All seven acknowledgements are compared at once, so a reply that also touches another
    // command's flag fails the row.
    struct Flags
    {
        int query, setting, data, texts, commit, mode, status;
        bool operator== (const Flags& o) const
        {
            return query == o.query && setting == o.setting && data == o.data && texts == o.texts
                && commit == o.commit && mode == o.mode && status == o.status;
        }
    };

    // The values are filled in by position and must keep the order of the fields in Flags. They
    // are loaded one by one, which is enough while the decoder runs on the same thread.
    Flags currentFlags()
    {
        return { queryAck.load(), settingAck.load(), dataAck.load(), textsAck.load(),
                 commitAck.load(), modeAck.load(), statusAck.load() };
    }

    // Lets gtest print the seven values when a comparison fails, in place of a dump of raw bytes.
    std::ostream& operator<< (std::ostream& os, const Flags& f)
    {
        return os << f.query << ' ' << f.setting << ' ' << f.data << ' ' << f.texts << ' '
                  << f.commit << ' ' << f.mode << ' ' << f.status;
    }

    class LinkUnitReplies : public ::testing::Test
    {
    protected:
        // The start values differ from what the tests expect: faders begin unlocked so that a lock
        // shows, and the reported slot begins at 0, outside the range 1 to 3.
        void SetUp() override
        {
            resetAcknowledgements();
            unitSlotChanged = false;
            unitReportedSlot = 0;
            faderLockChanged = false;
            faderLockSlot = 1;
            for (auto& f : faderUnlocked)
                f = true;
        }
    };

    // The value of an acknowledgement that has had no reply; the table test ends by checking that
    // a reset stores it everywhere.
    constexpr int none = 0xFF;
}

TEST_F (LinkUnitReplies, AcknowledgementsSetTheirOwnFlag)
{
    struct Case { std::vector<int> message; Flags expected; };
    // After 0x9A the second byte picks the flag and the third gives the value. The query answer
    // keeps its low three bits, so 0x7F gives 7; the other commands record 1 for 1 and 0 for
    // values such as 2 or 5. In the 0xEC status rows 0x7F records 0 and 0x00 records 1.
    const Case cases[] = {
        { { 0x9A, 0x24, 0x05 }, { 5, none, none, none, none, none, none } },
        { { 0x9A, 0x24, 0x7F }, { 7, none, none, none, none, none, none } },
        { { 0x9A, 0x2C, 0x01 }, { none, 1, none, none, none, none, none } },
        { { 0x9A, 0x25, 0x02 }, { none, none, 0, none, none, none, none } },
        { { 0x9A, 0x25, 0x01 }, { none, none, 1, none, none, none, none } },
        { { 0x9A, 0x26, 0x00 }, { none, none, none, 0, none, none, none } },
        { { 0x9A, 0x27, 0x01 }, { none, none, none, none, 1, none, none } },
        { { 0x9A, 0x2E, 0x01 }, { none, none, none, none, none, 1, none } },
        { { 0x9A, 0x2F, 0x01 }, { none, none, none, none, none, none, 1 } },
        { { 0x9A, 0x2F, 0x05 }, { none, none, none, none, none, none, 0 } },
        { { 0xEC, 0x30, 0x7F }, { none, none, none, none, none, none, 0 } },
        { { 0xEC, 0x2C, 0x00 }, { none, none, none, none, none, none, 1 } },
        { { 0x9A, 0x2A, 0x01 }, { none, none, none, none, none, none, none } }, // handshake answer
        { { 0x9B, 0x25, 0x01 }, { none, none, none, none, none, none, none } }, // other channel
        { { 0xEB, 0x30, 0x7F }, { none, none, none, none, none, none, none } },
        { { 0xF0, 0x9A, 0x25, 0x01, 0xF7 }, { none, none, none, none, none, none, none } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.message));
        // Without this a flag set by the row before could satisfy or spoil this one.
        resetAcknowledgements();
        std::vector<juce::uint8> raw (c.message.begin(), c.message.end());
        handleUnitReply (raw.data(), (int) raw.size());
        EXPECT_EQ (currentFlags(), c.expected);
    }

    resetAcknowledgements();
    EXPECT_EQ (currentFlags(), (Flags { none, none, none, none, none, none, none }));
}

TEST_F (LinkUnitReplies, SlotSwitchNotificationsCarryTheSlot)
{
    // The slot stands above bit 5: 0x60 is 3 << 5.
    receive (0xEC, 0x22, 0x60);
    EXPECT_TRUE (unitSlotChanged.load());
    EXPECT_EQ (unitReportedSlot.load(), 3);

    unitSlotChanged = false;
    receive (0xEC, 0x22, 0x00);
    EXPECT_TRUE (unitSlotChanged.load());
    EXPECT_EQ (unitReportedSlot.load(), 0);
    // Slot notifications share the 0xEC status byte with status replies, yet must not count as
    // one.
    EXPECT_EQ (statusAck.load(), noReply);
}

TEST_F (LinkUnitReplies, FaderLockNotificationsSetTheSlotState)
{
    // 0x41 is slot 2 with the low bit set, meaning unlocked; the array is indexed by slot minus 1.
    receive (0xEC, 0x23, 0x41);
    EXPECT_TRUE (faderLockChanged.load());
    EXPECT_EQ (faderLockSlot.load(), 2);
    EXPECT_TRUE (faderUnlocked[1].load());

    receive (0xEC, 0x23, 0x40);
    EXPECT_FALSE (faderUnlocked[1].load());

    faderLockChanged = false;
    receive (0xEC, 0x23, 0x01); // slot 0: nothing changes
    EXPECT_FALSE (faderLockChanged.load());
    EXPECT_EQ (faderLockSlot.load(), 2);
    EXPECT_EQ (statusAck.load(), noReply);
}

TEST_F (LinkUnitReplies, NotificationValueIsVisibleOnceItsFlagIsSeen)
{
    // The MIDI thread writes the slot before the flag; a reader that sees the flag sees a slot.
    std::thread midiThread ([]
    {
        for (int i = 0; i < 1000; ++i)
            receive (0xEC, 0x22, (i % 3 + 1) << 5);
    });

    // The acquire pairs with the decoder's write of the flag and makes the slot written before it
    // visible, so the relaxed load below is enough. The sender may still be running, so any slot
    // from 1 to 3 is right.
    while (! unitSlotChanged.exchange (false, std::memory_order_acquire))
        std::this_thread::yield();

    const auto slot = unitReportedSlot.load (std::memory_order_relaxed);
    EXPECT_TRUE (slot >= 1 && slot <= 3);

    midiThread.join();
    // Only after the join is the value settled: the last message has i = 999, which gives slot 1.
    EXPECT_EQ (unitReportedSlot.load(), 999 % 3 + 1);
}
