#include "shell/TreeMessageCheck.h"

#include <vector>

namespace TreeMessageCheck
{
    namespace
    {
        // The value markers of juce::var's stream format.
        enum : juce::uint8
        {
            markerInt = 1, markerTrue = 2, markerFalse = 3, markerDouble = 4, markerString = 5,
            markerInt64 = 6, markerArray = 7, markerBinary = 8
        };

        class Reader
        {
        public:
            Reader (const void* d, size_t s) : data (static_cast<const juce::uint8*> (d)), size (s) {}

            size_t remaining() const noexcept { return size - position; }

            bool byte (juce::uint8& out)
            {
                if (position >= size)
                    return false;

                out = data[position++];
                return true;
            }

            bool skip (size_t count)
            {
                if (count > remaining())
                    return false;

                position += count;
                return true;
            }

            // InputStream::readCompressedInt's format.
            bool compressedInt (juce::int64& out)
            {
                juce::uint8 sizeByte = 0;

                if (! byte (sizeByte))
                    return false;

                const int numBytes = sizeByte & 0x7f;

                if (numBytes > 4 || (size_t) numBytes > remaining())
                    return false;

                juce::uint32 value = 0;

                for (int i = 0; i < numBytes; ++i)
                    value |= (juce::uint32) data[position++] << (8 * i);

                const auto asInt = (juce::int64) (int) value;
                out = (sizeByte & 0x80) != 0 ? -asInt : asInt;
                return true;
            }

            // A NUL-terminated string; false when the data ends first.
            bool string (bool& empty)
            {
                const auto start = position;

                while (position < size)
                    if (data[position++] == 0)
                    {
                        empty = position - start == 1;
                        return true;
                    }

                return false;
            }

        private:
            const juce::uint8* data;
            size_t size;
            size_t position = 0;
        };

        // What is still to be read at one level of nesting.
        struct Level
        {
            enum class Kind { properties, children, elements } kind;
            juce::int64 left;
        };
    }

    bool isSafeToRead (const void* data, size_t size, int maxDepth)
    {
        Reader in (data, size);
        std::vector<Level> levels;

        // A count is believable only when every entry can have at least one byte of its own.
        auto believable = [&in] (juce::int64 count) { return count <= (juce::int64) in.remaining(); };

        // The start of a tree: its type and its property count. An empty type ends the tree there
        // (as the reader does), so nothing of it follows.
        auto openTree = [&] () -> bool
        {
            bool empty = false;

            if (! in.string (empty))
                return false;

            if (empty)
                return true;

            if ((int) levels.size() >= maxDepth)
                return false;

            juce::int64 count = 0;

            if (! in.compressedInt (count) || ! believable (count))
                return false;

            // A negative count makes the reader stop the tree before its children.
            levels.push_back ({ Level::Kind::properties, count < 0 ? -1 : count });
            return true;
        };

        auto value = [&] () -> bool
        {
            juce::int64 numBytes = 0;

            if (! in.compressedInt (numBytes))
                return false;

            if (numBytes <= 0)
                return true;

            juce::uint8 marker = 0;

            if (! in.byte (marker))
                return false;

            switch (marker)
            {
                case markerInt:    return in.skip (4);
                case markerInt64:
                case markerDouble: return in.skip (8);
                case markerTrue:
                case markerFalse:  return true;

                case markerArray:
                {
                    juce::int64 count = 0;

                    if (! in.compressedInt (count) || ! believable (count) || (int) levels.size() >= maxDepth)
                        return false;

                    levels.push_back ({ Level::Kind::elements, count });
                    return true;
                }

                // The reader takes (or reserves) the size the value announces.
                case markerString:
                case markerBinary:
                default:           return numBytes - 1 <= (juce::int64) in.remaining() && in.skip ((size_t) (numBytes - 1));
            }
        };

        if (! openTree())
            return false;

        while (! levels.empty())
        {
            auto& level = levels.back();

            if (level.kind == Level::Kind::properties)
            {
                if (level.left < 0)
                {
                    levels.pop_back();
                    continue;
                }

                if (level.left == 0)
                {
                    juce::int64 children = 0;

                    if (! in.compressedInt (children) || ! believable (children))
                        return false;

                    level = { Level::Kind::children, children };
                    continue;
                }

                --level.left;
                bool empty = false;

                if (! in.string (empty))
                    return false;

                // The reader takes no value after an empty name.
                if (! empty && ! value())
                    return false;

                continue;
            }

            if (level.left <= 0)
            {
                levels.pop_back();
                continue;
            }

            --level.left;

            if (level.kind == Level::Kind::elements)
            {
                if (! value())
                    return false;

                continue;
            }

            // A child tree; an empty type ends the parent's children, as the reader does.
            const auto depthBefore = levels.size();

            if (! openTree())
                return false;

            if (levels.size() == depthBefore)
                levels.back().left = 0;
        }

        return true;
    }
}
