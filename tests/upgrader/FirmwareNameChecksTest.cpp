/*
 * Checks two filters on firmware file names: whether a local file's name fits a product, and
 * whether a name taken from a server path may be used in the download folder. Both are run over
 * tables of names and expected answers, and no file is created.
 */
#include <gtest/gtest.h>

#include "upgrader/FirmwareNameChecks.h"

// Product 2057 needs "taldo_m_" somewhere in the name, so "my_taldo_m_" fits but "taldo_mv2" does
// not. Products 2058, 2073, 2076 and 2078 accept names with "taldo_x_". Products 2000 and 2079
// accept the names tried here.
TEST (FirmwareNameChecks, LocalFileNamesMustFitTheProductsPattern)
{
    // Names as the Select step passes them: without extension, lower-cased and trimmed.
    const struct { const char* name; int productId; bool matches; } cases[] = {
        { "taldo_m_v2.05", 2057, true },
        { "my_taldo_m_", 2057, true },
        { "taldo_x_v2.05", 2057, false },
        { "taldo_mv2", 2057, false },
        { "taldo-m-v2", 2057, false },   // the Taldo rows match the name itself, separators included
        { "taldo_x_v3_05", 2076, true },
        { "taldo_x_", 2058, true },
        { "taldo_x_1", 2073, true },
        { "taldo_x_1", 2078, true },
        { "taldo_m_v3", 2076, false },
        { "anything at all", 2000, true },
        { "", 2000, true },
        { "", 2057, false },
        { "taldo_m_v1", 2079, true },    // outside the table
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " for " + juce::String (c.productId));
        EXPECT_EQ (quorlax::fileMatchesProduct (c.name, c.productId), c.matches);
    }
}

TEST (FirmwareNameChecks, ServerFileNamesStayPlainChildrenOfTheFolder)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("work");

    // Windows device names are refused in upper or lower case and with extensions: "Prn.txt.bin"
    // fails by its part before the first dot. "com10.bin" and "taldo.con" pass, as that part is no
    // device name.
    const struct { const char* fw; const char* name; bool safe; } cases[] = {
        { "taldo/taldo_m_2.07.bin", "taldo_m_2.07.bin", true },
        { "taldo_M-2.07_b.BIN", "taldo_M-2.07_b.BIN", true },
        { "a/b/c/taldo_x_1.bin", "taldo_x_1.bin", true },
        { "../../etc/passwd", "passwd", true },   // the server's path is the server's; the name is plain
        { "taldo/..", "..", false },
        { "..", "..", false },
        { ".", ".", false },
        { "x/.hidden.bin", ".hidden.bin", false },
        { "-rf.bin", "-rf.bin", false },
        { "~", "~", false },
        { "~taldo.bin", "~taldo.bin", false },
        { "..\\..\\evil.bin", "..\\..\\evil.bin", false },
        { "c:evil.bin", "c:evil.bin", false },
        { "a b.bin", "a b.bin", false },
        { "%2e%2e%2fevil.bin", "%2e%2e%2fevil.bin", false },
        { "taldo/", "", false },
        { "", "", false },
        { "con", "con", false },
        { "x/nul.bin", "nul.bin", false },
        { "AUX", "AUX", false },
        { "Prn.txt.bin", "Prn.txt.bin", false },
        { "com1", "com1", false },
        { "COM9.bin", "COM9.bin", false },
        { "lpt1.bin", "lpt1.bin", false },
        { "LpT0", "LpT0", false },
        { "console.bin", "console.bin", true },
        { "com10.bin", "com10.bin", true },
        { "nulls.bin", "nulls.bin", true },
        { "taldo.con", "taldo.con", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fw);
        // The name is what follows the last forward slash. A backslash does not split, so it stays
        // in the name and gets it refused.
        const auto name = quorlax::firmwareFileNameFromPath (c.fw);
        EXPECT_EQ (name, c.name);
        // An empty result means the name is accepted; otherwise it holds text that is printed on
        // failure.
        EXPECT_EQ (quorlax::unsafeFirmwareFileName (name, folder).isEmpty(), c.safe)
            << quorlax::unsafeFirmwareFileName (name, folder);
    }

    // The letters are all allowed, so the length alone gets this name refused.
    EXPECT_FALSE (quorlax::unsafeFirmwareFileName (juce::String::repeatedString ("a", 300), folder).isEmpty());
}
