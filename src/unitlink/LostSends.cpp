/*
 * Remembers lost sends by output identifier until the tick takes them. takeOfferAgain moves an
 * identifier from the first list to the second, and a send that ends in any other way removes it
 * from both.
 */
#include "unitlink/LostSends.h"

#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/SendMapping.h"
#include "unitlink/UnitSendSequence.h"

#include <utility>

namespace NsTaldo::LostSends
{
    namespace
    {
        bool freshPortsNeeded = false;
        juce::StringArray toOfferAgain;  // lost, not offered again yet
        juce::StringArray offeredAgain;  // lost again after being offered again

        bool isLost (const juce::Result& result)
        {
            const auto& text = result.getErrorMessage();
            // Losses are recognised by their error text, so the texts must match those the sends
            // end with.
            return result.failed() && (text == UnitSendSequence::timeOutText || text.startsWith (cannotOpenText));
        }
    }

    void noteSendResult (const juce::MidiDeviceInfo& output, const juce::Result& result)
    {
        if (! linkEnabled || ! Host::MidiInputHandler::isOpenedByTheLink (output.name))
            return;

        const auto& outputIdentifier = output.identifier;

        // A failure with another text also lands here and clears the unit, just as a success does.
        if (! isLost (result))
        {
            toOfferAgain.removeString (outputIdentifier);
            offeredAgain.removeString (outputIdentifier);
            return;
        }

        // Set even for a unit already offered the slots again: fresh ports follow each loss, only
        // the offer is limited.
        freshPortsNeeded = true;

        if (! offeredAgain.contains (outputIdentifier))
            toOfferAgain.addIfNotAlreadyThere (outputIdentifier);
    }

    bool takeFreshPortsNeeded()
    {
        return std::exchange (freshPortsNeeded, false);
    }

    bool takeOfferAgain()
    {
        if (toOfferAgain.isEmpty())
            return false;

        // Recorded before the new offer runs, so that losing it too does not queue the unit again.
        offeredAgain.mergeArray (toOfferAgain);
        toOfferAgain.clear();
        return true;
    }

    void reset()
    {
        freshPortsNeeded = false;
        toOfferAgain.clear();
        offeredAgain.clear();
    }
}
