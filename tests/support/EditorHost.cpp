#include "support/EditorHost.h"

#include "document/EditorValues.h"
#include "document/HostState.h"
#include "shell/Platform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace PlexaTest
{
    namespace
    {
        struct SharedHost
        {
            SharedHost()
                : folder (PlexaTest::createUniqueTempFolder ("plexa-test-host"))
            {
                folder.createDirectory();
                Platform::setFolderOverrideForTests (folder);
                host = NsTaldo::Host::getInstance();
                Platform::setFolderOverrideForTests ({});
                pristine = host->getStateTree().createCopy();
            }

            ~SharedHost() { folder.deleteRecursively(); }

            juce::File folder;
            NsTaldo::Host* host = nullptr;
            juce::ValueTree pristine;
        };

        SharedHost& shared()
        {
            static SharedHost s;
            return s;
        }

        // The program keeps its Host until the process ends; the test run deletes it after the last
        // test, while JUCE is still up, so that nothing of it is left for JUCE's leak checks.
        struct HostCleanup final : public ::testing::Environment
        {
            void TearDown() override
            {
                if (NsTaldo::Host::getInstanceWithoutCreating() != nullptr)
                    NsTaldo::Host::deleteInstance();
            }
        };

        [[maybe_unused]] auto* const hostCleanup = ::testing::AddGlobalTestEnvironment (new HostCleanup());
    }

    NsTaldo::Host& sharedTestHost()
    {
        return *shared().host;
    }

    void resetSharedTestHost()
    {
        auto& s = shared();
        s.host->getStateTree().copyPropertiesAndChildrenFrom (s.pristine, nullptr);
        NsTaldo::resetEditorValues();
    }
}
