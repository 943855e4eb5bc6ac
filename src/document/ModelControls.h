#pragma once

// Which controls each unit model has: the ones the editor shows for it.
namespace NsTaldo
{
    // True when model `modelId` (1..8; 1 is the Taldo-M) has control `controlId`. The Taldo-M has
    // the grid, the 120 programmable buttons, the knobs and their buttons, the pedals and nine
    // fader columns (the ninth as master or assign fader); an extender has no programmable buttons
    // and eight fader columns.
    bool modelHasControl (int modelId, int controlId);
}
