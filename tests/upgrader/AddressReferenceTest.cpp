#include "upgrader/AddressReference.h"
#include "upgrader/CatalogueServerFixture.h"
#include "upgrader/FirmwareDownload.h"

using namespace UpgraderTest;

namespace AddressReferenceTest
{
    // The reference examples every web client resolves alike, against one base, and the shapes a
    // firmware server's redirects take.
    TEST (AddressReference, ResolvesAsEveryWebClientDoes)
    {
        const auto* base = "http://a/b/c/d;p?q";
        const struct { const char* base; const char* reference; const char* target; } cases[] = {
            // Absolute, and with only a scheme of its own.
            { base, "g:h", "g:h" },
            { base, "http:g", "http:g" },
            { base, "https://other.example/x/../y.bin", "https://other.example/y.bin" },
            // Relative paths, from base's folder.
            { base, "g", "http://a/b/c/g" },
            { base, "./g", "http://a/b/c/g" },
            { base, "g/", "http://a/b/c/g/" },
            { base, ";x", "http://a/b/c/;x" },
            { base, "g;x", "http://a/b/c/g;x" },
            { base, "g?y", "http://a/b/c/g?y" },
            { base, "g;x?y#s", "http://a/b/c/g;x?y#s" },
            // Path-absolute and scheme-relative.
            { base, "/g", "http://a/g" },
            { base, "//g", "http://g" },
            { "https://a/b", "//g/h/../i", "https://g/i" },
            // Query or fragment alone: the same file.
            { base, "?y", "http://a/b/c/d;p?y" },
            { base, "#s", "http://a/b/c/d;p?q#s" },
            { base, "g#s", "http://a/b/c/g#s" },
            { base, "g?y#s", "http://a/b/c/g?y#s" },
            { base, "", "http://a/b/c/d;p?q" },
            // Dot segments.
            { base, ".", "http://a/b/c/" },
            { base, "./", "http://a/b/c/" },
            { base, "..", "http://a/b/" },
            { base, "../", "http://a/b/" },
            { base, "../g", "http://a/b/g" },
            { base, "../..", "http://a/" },
            { base, "../../", "http://a/" },
            { base, "../../g", "http://a/g" },
            { base, "../../../g", "http://a/g" },
            { base, "../../../../g", "http://a/g" },
            { base, "/./g", "http://a/g" },
            { base, "/../g", "http://a/g" },
            { base, "g.", "http://a/b/c/g." },
            { base, ".g", "http://a/b/c/.g" },
            { base, "g..", "http://a/b/c/g.." },
            { base, "..g", "http://a/b/c/..g" },
            { base, "./../g", "http://a/b/g" },
            { base, "./g/.", "http://a/b/c/g/" },
            { base, "g/./h", "http://a/b/c/g/h" },
            { base, "g/../h", "http://a/b/c/h" },
            { base, "g;x=1/./y", "http://a/b/c/g;x=1/y" },
            { base, "g;x=1/../y", "http://a/b/c/y" },
            // Dots in a query or fragment are not path segments.
            { base, "g?y/./x", "http://a/b/c/g?y/./x" },
            { base, "g?y/../x", "http://a/b/c/g?y/../x" },
            { base, "g#s/./x", "http://a/b/c/g#s/./x" },
            { base, "g#s/../x", "http://a/b/c/g#s/../x" },
            // An address in a query is no absolute reference.
            { "http://127.0.0.1:8080/fw/a.bin", "/real.bin?from=https://mirror.example", "http://127.0.0.1:8080/real.bin?from=https://mirror.example" },
            { "http://127.0.0.1:8080/fw/a.bin", "real.bin#https://mirror.example", "http://127.0.0.1:8080/fw/real.bin#https://mirror.example" },
            { "http://127.0.0.1:8080/fw/a.bin?old=1", "?token=1", "http://127.0.0.1:8080/fw/a.bin?token=1" },
            // A base without a path, and one with a bracketed host and a port.
            { "https://fw.example.com", "a.bin", "https://fw.example.com/a.bin" },
            { "https://fw.example.com", "?x=1", "https://fw.example.com?x=1" },
            { "http://[::1]:8080/fw/old/a.bin", "../new/a.bin", "http://[::1]:8080/fw/new/a.bin" },
            // No valid scheme before the colon: a relative path.
            { "https://fw.example.com/fw/", "2.07:a.bin", "https://fw.example.com/fw/2.07:a.bin" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.base) + " + \"" + c.reference + "\"");
            EXPECT_EQ (quorlax::resolveAddressReference (c.base, c.reference), c.target);
        }
    }

    class RelativeRedirect : public CatalogueServerFixture
    {
    };

    // A redirect relative to the address that gave it reaches the file it names, query and all;
    // the address that redirects answers only with the redirect, so only the file named gives the image.
    TEST_F (RelativeRedirect, ReachesTheFileItNames)
    {
        if ((Platform::operatingSystemType() & juce::SystemStats::Windows) != 0)
            GTEST_SKIP() << "the network layer under Wine follows redirects itself";

        const auto image = LoopbackHttpServer::generatedBody (4096);
        server.serve ("/real.bin", LoopbackHttpServer::bytes (image));
        server.serve ("/fw/taldo_m_2.07.bin?token=1", LoopbackHttpServer::bytes (image));
        server.serve ("/fw/real/taldo_m_2.07.bin", LoopbackHttpServer::bytes (image));

        const struct { const char* location; const char* reached; } cases[] = {
            { "/real.bin?from=https://mirror.example", "/real.bin" },
            { "?token=1", "/fw/taldo_m_2.07.bin" },
            { "./real/../real/taldo_m_2.07.bin", "/fw/real/taldo_m_2.07.bin" },
            { "#part", nullptr },   // the same file again: a loop, ended by the redirect limit
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.location);
            server.serve ("/fw/taldo_m_2.07.bin", LoopbackHttpServer::redirect (302, c.location));

            const auto target = workFolder().getChildFile ("taldo_m_2.07.bin");
            const auto before = c.reached != nullptr ? server.requestCount (c.reached) : 0;
            const auto result = quorlax::downloadFirmwareFile (server.base() + "fw/taldo_m_2.07.bin", target, { 512, 1048576 }, {});

            if (c.reached == nullptr)
            {
                EXPECT_EQ (result.getErrorMessage(), "the server sent the download on too many times");
                continue;
            }

            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            if (result.failed())
                continue;

            EXPECT_GT (server.requestCount (c.reached), before);
            juce::MemoryBlock saved;
            EXPECT_TRUE (target.loadFileAsData (saved));
            EXPECT_EQ (saved, image);
            EXPECT_TRUE (target.deleteFile());
        }
    }
}
