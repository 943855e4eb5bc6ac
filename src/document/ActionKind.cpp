/*
 * Compares the trimmed text with the names of kinds 0 to 5 in turn; without a match, kind stays
 * func.
 */
#include "document/ActionKind.h"
#include "document/Vocabularies.h"

namespace NsTaldo
{
    ActionKind::ActionKind (const juce::String& text)
    {
        const auto trimmed = text.trim();

        for (int k = func; k <= null; ++k)
        {
            if (trimmed == actionKindName (k))
            {
                kind = k;
                return;
            }
        }
    }
}
