#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "shell/FileReplacement.h"

namespace PlexaTest
{
    // The files of a folder other than `except`.
    inline juce::Array<juce::File> othersIn (const juce::File& folder, const juce::File& except)
    {
        auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        files.removeAllInstancesOf (except);
        return files;
    }

    // Saves the text as the whole of the target through the program's one save rule.
    inline juce::Result saveText (const juce::File& target, const juce::String& text,
                                  Platform::FileReplacement::Target kind = Platform::FileReplacement::Target::userFile)
    {
        return Platform::FileReplacement::writeWhole (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), kind);
    }

    // Whether the target holds exactly the text and its folder holds nothing else (no temporary
    // file left by a save); says what it found when not.
    inline ::testing::AssertionResult holdsAlone (const juce::File& target, const juce::String& text)
    {
        const auto held = target.loadFileAsString();

        if (held != text)
            return ::testing::AssertionFailure() << target.getFullPathName() << " holds \"" << held << "\", not \"" << text << "\"";

        if (const auto others = othersIn (target.getParentDirectory(), target); ! others.isEmpty())
            return ::testing::AssertionFailure() << others.getFirst().getFullPathName() << " was left beside " << target.getFileName();

        return ::testing::AssertionSuccess();
    }
}
