/*
 * Answers a send's questions about the mapping from live program state, read afresh on every call:
 * the DAW through the Host, the flags and the shown slot from editor-wide values.
 */
#include "unitlink/SlotSource.h"

#include "document/EditorValues.h"
#include "unitlink/Host.h"

namespace NsTaldo
{
    namespace
    {
        // The Host's document and the editor-wide slot values.
        class ProgramSlotSource final : public SlotSource
        {
        public:
            int dawOfSlot (int slot) const override
            {
                // Without a Host no slot has a DAW, so a send skips all three.
                return editorHost != nullptr ? editorHost->getDocument().getDawOfSlot (slot) : 0;
            }

            std::array<int, 3> dawFlags (int slot) const override
            {
                if (slot < 1 || slot > 3)
                    return {};

                return slotDawFlags[(size_t) slot - 1];
            }

            int currentSlotNumber() const override { return NsTaldo::currentSlotNumber; }
        };
    }

    const SlotSource& programSlotSource()
    {
        static const ProgramSlotSource source;
        return source;
    }
}
