/*
 * Times the slot encoder on a document prepared in memory. The edits and the slot flags are set up
 * before the timed loop, so only the encoding calls are measured. The document is passed as an
 * argument, while the flags are globals that outlive the run.
 */
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/MappingDocument.h"
#include "unitlink/LinkState.h"
#include "unitlink/SlotEncoder.h"
#include "unitlink/SlotTables.h"

#include <benchmark/benchmark.h>

using namespace NsTaldo;

namespace
{
    // Encoding every slot of every model (24 images, labels and signatures), as a sync does after
    // all three slots were changed; each slot has a DAW and a few edited controls.
    void BM_EncodeAllTwentyFourSlots (benchmark::State& state)
    {
        MappingDocument document;
        resetSlotTables();

        for (int model = 1; model <= 8; ++model)
        {
            for (int slot = 1; slot <= 3; ++slot)
            {
                // Stays within 1 to 18: model 1 slot 1 gives 5, and model 5 slot 3 wraps round to
                // 1.
                const auto daw = (model * 3 + slot) % 18 + 1;
                document.getSlotTree (slot, model).setProperty (DocIds::current, daw, nullptr);

                // Steps from 33 to exactly 152, 18 controls a slot; the odd step alternates odd
                // and even ids, hence midi and func.
                for (int id = 33; id <= 152; id += 7)
                {
                    auto control = document.getControlTree (id, slot, model);
                    control.setProperty (DocIds::valueType, id % 2 == 0 ? "func" : "midi", nullptr);
                    // Keeps the value within 0 to 127, so id 131 gives 3.
                    control.setProperty (DocIds::value, id % 128, nullptr);
                    control.setProperty (DocIds::type, "cc", nullptr);
                    control.setProperty (DocIds::chan, 2, nullptr);
                    control.setProperty (DocIds::name, "GO TO END", nullptr);
                }
            }
        }

        slotChanged = { true, true, true };
        slotPendingSend = { false, false, false };

        for (auto _ : state)
        {
            for (int model = 1; model <= 8; ++model)
                encodeSlotData (document, model);

            benchmark::DoNotOptimize (slotSignatures.data());
        }

        // Lowered again so that later benchmarks in this process don't inherit raised flags.
        slotChanged = { false, false, false };
        state.SetItemsProcessed (state.iterations() * 24);
    }
}

BENCHMARK (BM_EncodeAllTwentyFourSlots)->Unit (benchmark::kMillisecond);
