#include "support/EditorHost.h"

#include "document/EditorValues.h"
#include "document/HostState.h"
#include "shell/Platform.h"

namespace PlexaTest
{
    namespace
    {
        struct SharedHost
        {
            SharedHost()
                : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("plexa-test-host", {}, false))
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
