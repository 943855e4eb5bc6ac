#include "support/EditorHost.h"

#include "document/EditorValues.h"
#include "document/HostState.h"
#include "document/MappingDocument.h"
#include "shell/Platform.h"
#include "support/TempFolder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace PlexaTest
{
    namespace
    {
        // Watches the Host's document between resets: a document that no test changed since the
        // last reset is left as it is, without comparing its hundred thousand elements again.
        struct SharedHost final : private juce::ValueTree::Listener
        {
            SharedHost()
                : folder (PlexaTest::createUniqueTempFolder ("plexa-test-host"))
            {
                folder.createDirectory();

                // On Linux JUCE's desktop runs gsettings in a child process when it is created.
                // Forked after the Host's large document exists, every page of that document
                // faults on its next write (each reset, and its release at the end): seconds per
                // test. Forked now, while the process is small, it costs nothing of the kind.
                juce::Desktop::getInstance();

                Platform::setFolderOverrideForTests (folder);
                host = NsTaldo::Host::getInstance();
                Platform::setFolderOverrideForTests ({});
                watch (host->getStateTree());
            }

            ~SharedHost() override
            {
                watched.removeListener (this);
                folder.deleteRecursively();
            }

            // True when the document may differ from the pristine one: it was changed, or the
            // Host holds another document than the one watched.
            bool mayDiffer() const { return changed || host->getStateTree() != watched; }

            // Watches `tree` from now on, as a document equal to the pristine one.
            void watch (const juce::ValueTree& tree)
            {
                watched.removeListener (this);
                watched = tree;
                watched.addListener (this);
                changed = false;
            }

            // The document the Host started with, the factory document (its folder held no
            // settings file), made when a reset first needs it: in most test processes no test
            // changes the Host's document.
            const juce::ValueTree& pristineDocument()
            {
                if (! pristine.isValid())
                    pristine = NsTaldo::MappingDocument().tree;

                return pristine;
            }

            juce::File folder;
            NsTaldo::Host* host = nullptr;

        private:
            juce::ValueTree pristine;
            juce::ValueTree watched;
            std::atomic<bool> changed { false };

            void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changed = true; }
            void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { changed = true; }
            void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { changed = true; }
            void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { changed = true; }
            void valueTreeParentChanged (juce::ValueTree&) override { changed = true; }
            void valueTreeRedirected (juce::ValueTree&) override { changed = true; }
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

        bool samePropertiesInOrder (const juce::ValueTree& a, const juce::ValueTree& b)
        {
            if (a.getNumProperties() != b.getNumProperties())
                return false;

            for (int i = 0; i < a.getNumProperties(); ++i)
            {
                const auto name = a.getPropertyName (i);

                if (name != b.getPropertyName (i) || ! a.getProperty (name).equalsWithSameType (b.getProperty (name)))
                    return false;
            }

            return true;
        }

        // Makes `target` equal to `source`, rewriting only the parts that differ: a test changes a
        // few controls of a document of about a hundred thousand elements, and copying all of it
        // back writes to every one of them. JUCE's comparison only reads, so it picks the subtrees
        // to descend into; where only values that it counts as equal differ (1 and "1", properties
        // in another order), the subtree is left as it is. Only the shared Host's watch listens to
        // the Host's tree.
        void restoreFrom (juce::ValueTree target, const juce::ValueTree& source)
        {
            if (! samePropertiesInOrder (target, source))
            {
                target.removeAllProperties (nullptr);

                for (int i = 0; i < source.getNumProperties(); ++i)
                    target.setProperty (source.getPropertyName (i), source.getProperty (source.getPropertyName (i)), nullptr);
            }

            bool sameShape = target.getNumChildren() == source.getNumChildren();

            for (int i = 0; sameShape && i < source.getNumChildren(); ++i)
                sameShape = target.getChild (i).getType() == source.getChild (i).getType();

            if (sameShape)
            {
                for (int i = 0; i < source.getNumChildren(); ++i)
                    if (const auto child = target.getChild (i); ! child.isEquivalentTo (source.getChild (i)))
                        restoreFrom (child, source.getChild (i));

                return;
            }

            target.removeAllChildren (nullptr);

            for (const auto& child : source)
                target.appendChild (child.createCopy(), nullptr);
        }
    }

    NsTaldo::Host& sharedTestHost()
    {
        return *shared().host;
    }

    void resetSharedTestHost()
    {
        auto& s = shared();

        if (s.mayDiffer())
        {
            const auto state = s.host->getStateTree();
            restoreFrom (state, s.pristineDocument());
            s.watch (state);
        }

        NsTaldo::resetEditorValues();
    }
}
