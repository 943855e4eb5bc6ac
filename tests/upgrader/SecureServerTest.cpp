#include "upgrader/CatalogueServerFixture.h"
#include "upgrader/FirmwareDownload.h"
#include "shell/Platform.h"

#include <cstdlib>
#include <optional>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

// Downloads from a real TLS server (Debian's openssl s_server) with a certificate authority and a
// server certificate made when the test runs. The server never answers a request: once the
// secure handshake is done it keeps the connection open and silent.
namespace SecureServerTest
{
    using namespace UpgraderTest;

    constexpr NsTaldo::FirmwareSizeRange toolSizes { 512, 1048576 };
    constexpr const char* insideVariable = "PLEXA_TRUSTED_TLS_ADDRESS";
    const juce::File openssl ("/usr/bin/openssl");

    // Why the secure-server tests cannot run here; empty when they can.
    juce::String whyNoSecureServer()
    {
        if ((Platform::operatingSystemType() & juce::SystemStats::Linux) == 0)
            return "the TLS server tests start Debian's openssl, which a Windows program under Wine cannot run; "
                   "Wine's network layer also trusts only Wine's own certificate store";

        if (! openssl.existsAsFile())
            return "openssl is not installed (scripts/common.sh installs it for CI)";

        return {};
    }

    // Runs a program to its end; its output when it ended with code 0, nothing otherwise.
    std::optional<juce::String> runToEnd (const juce::StringArray& args, int timeoutMs = 60000)
    {
        juce::ChildProcess process;
        if (! process.start (args))
            return std::nullopt;

        const auto output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (timeoutMs))
        {
            process.kill();
            return std::nullopt;
        }

        if (process.getExitCode() != 0)
        {
            ADD_FAILURE() << args.joinIntoString (" ") << " failed:\n" << output;
            return std::nullopt;
        }

        return output;
    }

    // A certificate authority of its own and a certificate it signed for 127.0.0.1, made in a
    // folder, and an openssl s_server on a free loopback port that uses them.
    class SilentTlsServer final
    {
    public:
        explicit SilentTlsServer (const juce::File& folderToUse) : folder (folderToUse)
        {
            folder.getChildFile ("server.ext").replaceWithText ("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                                                "extendedKeyUsage=serverAuth\n");
            const auto path = [this] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
            const auto o = openssl.getFullPathName();

            made = runToEnd ({ o, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Plexa Test CA",
                               "-keyout", path ("ca.key"), "-out", path ("ca.pem") }).has_value()
                && runToEnd ({ o, "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                               "-keyout", path ("server.key"), "-out", path ("server.csr") }).has_value()
                && runToEnd ({ o, "x509", "-req", "-in", path ("server.csr"), "-CA", path ("ca.pem"), "-CAkey", path ("ca.key"),
                               "-CAcreateserial", "-days", "2", "-extfile", path ("server.ext"), "-out", path ("server.pem") }).has_value();
            if (! made)
                return;

            {
                juce::StreamingSocket probe;
                probe.createListener (0, "127.0.0.1");
                boundPort = probe.getBoundPort();
            }

           #if JUCE_LINUX
            // The server ends a connection when its standard input ends: it reads from a pipe
            // that this object holds open and never writes to.
            const auto input = folder.getChildFile ("input");
            made = ::mkfifo (input.getFullPathName().toRawUTF8(), 0600) == 0;
            inputHold = made ? ::open (input.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC) : -1;
            made = made && inputHold >= 0
                && server.start ({ "sh", "-c", "exec \"$@\" < \"$0\"", input.getFullPathName(),
                                   o, "s_server", "-quiet", "-accept", "127.0.0.1:" + juce::String (boundPort),
                                   "-cert", path ("server.pem"), "-key", path ("server.key") }, 0);
           #else
            made = false;
           #endif

            for (int i = 0; made && i < 100 && ! listening; ++i)
            {
                juce::StreamingSocket client;
                listening = client.connect ("127.0.0.1", boundPort, 200);
                if (! listening)
                    juce::Thread::sleep (100);
            }
        }

        ~SilentTlsServer()
        {
            if (server.isRunning())
            {
                server.kill();
                server.waitForProcessToFinish (10000);
            }

           #if JUCE_LINUX
            if (inputHold >= 0)
                ::close (inputHold);
           #endif
        }

        bool isRunning() const { return made && listening; }
        juce::File caCertificate() const { return folder.getChildFile ("ca.pem"); }
        juce::String imageAddress() const { return "https://127.0.0.1:" + juce::String (boundPort) + "/taldo_m_2.07.bin"; }

    private:
        juce::File folder;
        juce::ChildProcess server;
        int boundPort = 0;
        bool made = false;
        bool listening = false;
        int inputHold = -1;
    };

    class SecureServer : public CatalogueServerFixture
    {
    protected:
        juce::Result download (const juce::String& address)
        {
            return quorlax::downloadFirmwareFile (address, workFolder().getChildFile ("taldo_m_2.07.bin"), toolSizes, {});
        }
    };

    TEST_F (SecureServer, AnUntrustedCertificateIsRefusedWithItsOwnReason)
    {
        if (const auto why = whyNoSecureServer(); why.isNotEmpty())
            GTEST_SKIP() << why;

        const auto tlsFolder = workFolder().getChildFile ("tls");
        ASSERT_TRUE (tlsFolder.createDirectory());
        SilentTlsServer tls (tlsFolder);
        ASSERT_TRUE (tls.isRunning());

        const auto result = download (tls.imageAddress());

        EXPECT_EQ (result.getErrorMessage(),
                   "the secure connection to the server was refused: its certificate is not trusted, or it does not speak HTTPS");
        EXPECT_FALSE (workFolder().getChildFile ("taldo_m_2.07.bin").exists());
    }

    // The server's certificate authority is made trusted in a private mount namespace (root only):
    // the test runs this program again there, for the test below, with the machine's certificate
    // folder replaced by one that holds only the test's authority.
    TEST_F (SecureServer, AStallAfterTheHandshakeEndsWithTheStallsReason)
    {
        if (const auto why = whyNoSecureServer(); why.isNotEmpty())
            GTEST_SKIP() << why;

      #if JUCE_LINUX
        if (::geteuid() != 0)
            GTEST_SKIP() << "trusting the test's certificate authority needs a private mount namespace, which needs root";

        juce::ChildProcess trial;
        if (! trial.start (juce::StringArray { "unshare", "--mount", "true" }, 0) || ! trial.waitForProcessToFinish (10000)
            || trial.getExitCode() != 0)
            GTEST_SKIP() << "this machine allows no private mount namespace (unshare --mount failed)";

        const auto tlsFolder = workFolder().getChildFile ("tls");
        ASSERT_TRUE (tlsFolder.createDirectory());
        SilentTlsServer tls (tlsFolder);
        ASSERT_TRUE (tls.isRunning());

        // A certificate folder as every TLS library reads one: the bundle file, the file by name and
        // the OpenSSL hash link.
        const auto trusted = workFolder().getChildFile ("certs");
        ASSERT_TRUE (trusted.createDirectory());
        ASSERT_TRUE (tls.caCertificate().copyFileTo (trusted.getChildFile ("ca-certificates.crt")));
        ASSERT_TRUE (tls.caCertificate().copyFileTo (trusted.getChildFile ("plexa-test-ca.pem")));
        const auto hash = runToEnd ({ openssl.getFullPathName(), "x509", "-hash", "-noout", "-in", tls.caCertificate().getFullPathName() });
        ASSERT_TRUE (hash.has_value());
        ASSERT_TRUE (tls.caCertificate().copyFileTo (trusted.getChildFile (hash->trim() + ".0")));

        ::setenv (insideVariable, tls.imageAddress().toRawUTF8(), 1);
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        const auto output = runToEnd ({ "unshare", "--mount", "sh", "-c",
                                        "mount --bind \"$0\" /etc/ssl/certs && exec \"$1\" --gtest_filter=SecureServerInside.*",
                                        trusted.getFullPathName(), self }, 120000);
        ::unsetenv (insideVariable);

        ASSERT_TRUE (output.has_value());
        EXPECT_TRUE (output->contains ("[  PASSED  ] 1 test")) << *output;
        EXPECT_FALSE (output->contains ("SKIPPED")) << *output;
      #endif
    }

    using SecureServerInside = SecureServer;

    // Runs only inside the namespace that the test above makes, where the server is trusted: the
    // handshake succeeds, nothing follows, and the stall limit ends the download with its reason.
    TEST_F (SecureServerInside, StallAfterTheHandshake)
    {
        const auto* address = std::getenv (insideVariable);
        if (address == nullptr)
            GTEST_SKIP() << "run by SecureServer.AStallAfterTheHandshakeEndsWithTheStallsReason, inside the namespace it makes";

        quorlax::serverLimits().stallLimitMs = 2000;
        quorlax::serverLimits().downloadTimeLimitMs = 120000;

        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto result = download (address);

        EXPECT_EQ (result.getErrorMessage(), "the server sent nothing for 2 seconds");
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 60000.0);
        EXPECT_FALSE (workFolder().getChildFile ("taldo_m_2.07.bin").exists());
    }
}
