#include "upgrader/AddressReference.h"

namespace quorlax
{
    namespace AddressReferenceImpl
    {
        // An address in its five parts; an absent part and an empty one differ ("a?" has an empty
        // query, "a" none).
        struct Parts
        {
            juce::String scheme, authority, path, query, fragment;
            bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
        };

        // A scheme is a letter followed by letters, digits, "+", "-" or "."; anything else before
        // the first ":" is part of a relative path.
        bool isScheme (const juce::String& text)
        {
            // isLetter also accepts letters outside ASCII, which the character list rules out; the
            // letter test in turn keeps "1a" from passing.
            return text.isNotEmpty() && juce::CharacterFunctions::isLetter (text[0])
                && text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
        }

        Parts split (juce::String rest)
        {
            Parts parts;

            // The first of the four delimiters decides: in "a/b:c" the "/" comes before the ":",
            // so no scheme is read, and colon > 0 turns down an empty one as in ":a".
            if (const auto colon = rest.indexOfAnyOf (":/?#"); colon > 0 && rest[colon] == ':'
                                                             && isScheme (rest.substring (0, colon)))
            {
                parts.hasScheme = true;
                parts.scheme = rest.substring (0, colon);
                rest = rest.substring (colon + 1);
            }

            // The fragment is cut before the query because a "?" after "#" belongs to the
            // fragment: "a#b?c" has the fragment "b?c" and no query.
            if (const auto hash = rest.indexOfChar ('#'); hash >= 0)
            {
                parts.hasFragment = true;
                parts.fragment = rest.substring (hash + 1);
                rest = rest.substring (0, hash);
            }

            if (const auto question = rest.indexOfChar ('?'); question >= 0)
            {
                parts.hasQuery = true;
                parts.query = rest.substring (question + 1);
                rest = rest.substring (0, question);
            }

            // With query and fragment gone, the authority runs to the next "/" or to the end:
            // "//h" leaves an empty path, "//h/x" the path "/x".
            if (rest.startsWith ("//"))
            {
                parts.hasAuthority = true;
                const auto pathStart = rest.indexOfChar (2, '/');
                parts.authority = pathStart < 0 ? rest.substring (2) : rest.substring (2, pathStart);
                rest = pathStart < 0 ? juce::String() : rest.substring (pathStart);
            }

            parts.path = rest;
            return parts;
        }

        juce::String join (const Parts& parts)
        {
            juce::String address;
            if (parts.hasScheme)
                address << parts.scheme << ":";
            if (parts.hasAuthority)
                address << "//" << parts.authority;
            address << parts.path;
            if (parts.hasQuery)
                address << "?" << parts.query;
            if (parts.hasFragment)
                address << "#" << parts.fragment;
            return address;
        }

        // Works "." and ".." segments out of a path: "." goes, ".." takes the segment before it
        // with it, and no ".." climbs above the root.
        juce::String withoutDotSegments (juce::String input)
        {
            juce::String output;

            // Each pass shortens input, so the loop ends. For "/a/b/../c" output grows to "/a/b",
            // then "/../c" becomes "/c" and output drops back to "/a", giving "/a/c".
            while (input.isNotEmpty())
            {
                if (input.startsWith ("../"))
                    input = input.substring (3);
                else if (input.startsWith ("./"))
                    input = input.substring (2);
                else if (input.startsWith ("/./") || input == "/.")
                    input = "/" + input.substring (input == "/." ? 2 : 3);
                else if (input.startsWith ("/../") || input == "/..")
                {
                    input = "/" + input.substring (input == "/.." ? 3 : 4);
                    output = output.substring (0, juce::jmax (0, output.lastIndexOfChar ('/')));
                }
                else if (input == "." || input == "..")
                    input.clear();
                else
                {
                    const auto segmentEnd = input.indexOfChar (1, '/');
                    const auto length = segmentEnd < 0 ? input.length() : segmentEnd;
                    output << input.substring (0, length);
                    input = input.substring (length);
                }
            }

            return output;
        }

        // A relative path taken from the base's folder.
        juce::String merged (const Parts& base, const juce::String& relativePath)
        {
            if (base.hasAuthority && base.path.isEmpty())
                return "/" + relativePath;

            return base.path.substring (0, base.path.lastIndexOfChar ('/') + 1) + relativePath;
        }
    }

    juce::String resolveAddressReference (const juce::String& baseAddress, const juce::String& reference)
    {
        using namespace AddressReferenceImpl;
        const auto base = split (baseAddress);
        const auto ref = split (reference);

        // Starting from ref keeps its query and fragment; the base's fragment is never carried
        // over.
        auto target = ref;
        target.path = withoutDotSegments (ref.path);

        if (ref.hasScheme)
            return join (target);

        target.hasScheme = base.hasScheme;
        target.scheme = base.scheme;

        if (ref.hasAuthority)
            return join (target);

        target.hasAuthority = base.hasAuthority;
        target.authority = base.authority;

        if (ref.path.isEmpty())
        {
            // The base's path is taken as it stands, without working out its dots; a lone "?"
            // still replaces the base's query with an empty one.
            target.path = base.path;
            target.hasQuery = ref.hasQuery || base.hasQuery;
            target.query = ref.hasQuery ? ref.query : base.query;
        }
        else if (! ref.path.startsWithChar ('/'))
        {
            // Merging uses the raw ref.path: target.path has already lost a leading "../", and
            // "../c" against "/a/b" would end as "/a/c" instead of "/c".
            target.path = withoutDotSegments (merged (base, ref.path));
        }

        return join (target);
    }
}
