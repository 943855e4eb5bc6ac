#pragma once

#include <gtest/gtest.h>

#include "support/LoopbackHttpServer.h"
#include "support/ScriptedPrompts.h"
#include "support/TempFolder.h"
#include "shell/Platform.h"
#include "upgrader/FirmwareServer.h"

namespace UpgraderTest
{
    // A catalogue entry as the server lists it.
    inline juce::String entry (int pid, const juce::String& name, const juce::String& version, const juce::String& fw)
    {
        juce::XmlElement e ("firmware");
        e.setAttribute ("pid", pid);
        e.setAttribute ("name", name);
        e.setAttribute ("version", version);
        e.setAttribute ("fw", fw);
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    inline juce::String catalogueXml (const juce::StringArray& entries)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<firmwares>" + entries.joinIntoString ("") + "</firmwares>";
    }

    // Files left in a folder, hidden ones included.
    inline juce::StringArray filesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        return names;
    }

    // A loopback firmware server that the upgrader is pointed at, a private work folder and scripted
    // prompts. The time limits are far above what any answer needs even on a loaded machine; a test
    // of a limit sets a short one and serves far slower than it (slowServerLimitMs). The server
    // check's connection time-out, and the stall limit of the catalogue read and downloads (plus a
    // few seconds), are also the network layer's read time-out on Windows, where an answer cut
    // short waits that long: they stay at a few seconds.
    class CatalogueServerFixture : public ::testing::Test
    {
    protected:
        CatalogueServerFixture()
        {
            quorlax::setFirmwareServerBase (server.base());
            auto& limits = quorlax::serverLimits();
            savedLimits = limits;
            limits.connectTimeoutMs = 5000;
            limits.stallLimitMs = 10000;
            limits.catalogueTimeLimitMs = 60000;
            limits.downloadTimeLimitMs = 60000;
        }

        ~CatalogueServerFixture() override
        {
            quorlax::serverLimits() = savedLimits;
            quorlax::setFirmwareServerBase ({});
        }

        void serveCatalogue (const juce::StringArray& entries, const juce::String& file = "firmware.xml")
        {
            server.serve ("/" + file, LoopbackHttpServer::text (200, catalogueXml (entries)));
        }

        juce::File workFolder() const { return temp.get(); }

        // The Windows build's tests run under Wine, whose network layer does not end a request in
        // progress when it is cancelled (its handles closed): the request runs on until the server
        // answers. Tests that need a cancel or a stall to end a request under way skip there.
        static bool cancelEndsRequestsUnderWay()
        {
            return (Platform::operatingSystemType() & juce::SystemStats::Windows) == 0;
        }

        static constexpr const char* noCancelUnderWine =
            "Wine's network layer does not end a request in progress when it is cancelled";

        // A time limit for tests of the limits: the slow answers they serve take a minute or more.
        static constexpr int slowServerLimitMs = 2000;

        // What the network layer and the sockets may take in beyond what a read asks for, per
        // request (Wine's layer reads far ahead); a read without a size limit takes gigabytes.
        static constexpr juce::int64 readAheadBytes = 256 << 20;

        PlexaTest::TempFolder temp;
        LoopbackHttpServer server;
        ScriptedPrompts prompts;
        quorlax::ServerLimits savedLimits;
    };
}
