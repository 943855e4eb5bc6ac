#pragma once

#include <juce_core/juce_core.h>

namespace NsTaldo
{
    // What a control does, parsed from its valueType text. A text outside the list, "nil" and
    // differently capitalised kinds included, reads as 0 ("func").
    class ActionKind final
    {
    public:
        enum : int { func = 0, hotkey = 1, midi = 2, mouse = 3, hui = 4, null = 5 };

        explicit ActionKind (const juce::String& text);
        constexpr explicit ActionKind (int actionKind) noexcept : kind (actionKind) {}

        constexpr int value() const noexcept { return kind; }
        constexpr bool operator== (int other) const noexcept { return kind == other; }
        constexpr bool operator!= (int other) const noexcept { return kind != other; }

    private:
        int kind = func;
    };
}
