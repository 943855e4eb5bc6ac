/*
 * Answers HTTP requests on the loopback address from a script, with delays, cut-off bodies and
 * wrong lengths on demand. One thread accepts connections and gives each its own thread, which
 * reads one request head, copies the scripted answer, sends it and closes. The test's thread and
 * these threads share the answers, the counters and the list of connection threads, all under one
 * mutex that is never held while sending or waiting on a socket.
 */
#include "support/LoopbackHttpServer.h"

#include <csignal>

LoopbackHttpServer::Answer LoopbackHttpServer::text (int status, const juce::String& body, const juce::String& contentType)
{
    Answer a;
    a.status = status;
    a.body.append (body.toRawUTF8(), body.getNumBytesAsUTF8());
    a.contentType = contentType;
    return a;
}

LoopbackHttpServer::Answer LoopbackHttpServer::bytes (const juce::MemoryBlock& body)
{
    // Built by copy: JUCE's MemoryBlock assignment from an empty block is undefined behaviour.
    Answer a;
    if (body.getSize() > 0)
        a.body = body;
    return a;
}

LoopbackHttpServer::Answer LoopbackHttpServer::redirect (int status, const juce::String& location)
{
    Answer a = text (status, "moved", "text/plain");
    a.headers.set ("Location", location);
    return a;
}

juce::MemoryBlock LoopbackHttpServer::generatedBody (juce::int64 size)
{
    juce::MemoryBlock block ((size_t) size);
    // The shift makes neighbouring runs of 256 bytes differ, so misplaced data shows up: byte 0 is
    // 0, byte 2 is 262 & 0xff = 6, and byte 256 is 1 where the first run had 0. The pattern
    // repeats after 65536 bytes, so an endless body sent in blocks of that size continues it
    // without a seam.
    for (size_t i = 0; i < block.getSize(); ++i)
        block[i] = (char) ((i * 131 + (i >> 8)) & 0xff);
    return block;
}

LoopbackHttpServer::LoopbackHttpServer()
{
   #ifdef SIGPIPE
    // A client that hangs up mid-answer must not end the test run.
    std::signal (SIGPIPE, SIG_IGN);
   #endif

    // Port 0 lets the system choose a free port, so servers in test processes running side by side
    // don't collide. If this fails no thread starts, which is why the destructor asks whether
    // there is one to join.
    if (! listener.createListener (0, "127.0.0.1"))
        return;

    boundPort = listener.getBoundPort();
    acceptThread = std::thread ([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stopping = true;
    listener.close();

    // The accept thread is joined before the list is taken, so no connection can be added
    // afterwards. The joins below run without the mutex, because a connection's thread may need it
    // to finish.
    if (acceptThread.joinable())
        acceptThread.join();

    // Each connection's thread sees the stop within a fifth of a second in any of its waits, and
    // closes its own socket: closing it from here would race with that thread's use of it.
    std::vector<std::thread> running;
    {
        std::lock_guard<std::mutex> lock (mutex);
        running.swap (connections);
    }

    for (auto& t : running)
        t.join();
}

juce::String LoopbackHttpServer::base() const
{
    return "http://127.0.0.1:" + juce::String (boundPort) + "/";
}

void LoopbackHttpServer::serve (const juce::String& path, Answer answer)
{
    // The key starts with a slash, as in the request line, while base() already ends with one:
    // "/a" is fetched as base() + "a". Serving a path again replaces its answer for later requests
    // only.
    std::lock_guard<std::mutex> lock (mutex);
    answers[path] = std::move (answer);
}

int LoopbackHttpServer::requestCount (const juce::String& path) const
{
    std::lock_guard<std::mutex> lock (mutex);
    const auto found = counts.find (path);
    return found == counts.end() ? 0 : found->second;
}

int LoopbackHttpServer::totalRequests() const
{
    std::lock_guard<std::mutex> lock (mutex);
    int total = 0;
    for (const auto& c : counts)
        total += c.second;
    return total;
}

void LoopbackHttpServer::acceptLoop()
{
    while (! stopping)
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client == nullptr || stopping)
            break;

        std::lock_guard<std::mutex> lock (mutex);
        connections.emplace_back ([this, c = client.release()] { handle (std::unique_ptr<juce::StreamingSocket> (c)); });
    }
}

bool LoopbackHttpServer::sendAll (juce::StreamingSocket& client, const void* data, size_t size)
{
    // The socket may be non-blocking: a full send buffer is waited out, a closed client ends it.
    auto* p = static_cast<const char*> (data);
    int idleRounds = 0;

    while (size > 0 && ! stopping)
    {
        // Capped so that the size fits the int that write takes; the loop sends the rest.
        const int sent = client.write (p, (int) juce::jmin (size, (size_t) 65536));
        if (sent > 0)
        {
            p += sent;
            size -= (size_t) sent;
            idleRounds = 0;
            continue;
        }

        // Each wait lasts at most 100 ms and any progress resets the count, so a client that stays
        // connected but takes nothing is given up after about ten seconds.
        if (! client.isConnected() || client.waitUntilReady (false, 100) < 0 || ++idleRounds > 100)
            return false;
    }
    return size == 0;
}

void LoopbackHttpServer::handle (std::unique_ptr<juce::StreamingSocket> client)
{
    // The request head, up to the blank line.
    juce::MemoryBlock head;
    char buffer[1024];

    while (! stopping && head.getSize() < 16384
           && ! head.toString().contains ("\r\n\r\n"))
    {
        if (client->waitUntilReady (true, 200) <= 0)
            continue;

        const int got = client->read (buffer, (int) sizeof (buffer), false);
        if (got <= 0)
            break;
        head.append (buffer, (size_t) got);
    }

    const auto requestLine = head.toString().upToFirstOccurrenceOf ("\r\n", false, false);
    const auto requested = requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    const auto path = requested.upToFirstOccurrenceOf ("?", false, false);

    // A client that connects and sends nothing is not counted as a request.
    if (requestLine.isEmpty())
    {
        client->close();
        return;
    }

    const auto answer = [&]
    {
        std::lock_guard<std::mutex> lock (mutex);
        ++counts[path];
        // An answer scripted with its query wins over one for the bare path: "/a?x=1" is looked up
        // first, then "/a". Requests are counted under "/a" either way.
        auto found = answers.find (requested);
        if (found == answers.end())
            found = answers.find (path);
        auto scripted = found != answers.end() ? found->second
                                               : text (404, "<html><body><h1>404 Not Found</h1></body></html>", "text/html");
        // The first request to the path gets the normal status, the second and later ones this
        // one.
        if (scripted.laterStatus > 0 && counts[path] > 1)
            scripted.status = scripted.laterStatus;
        return scripted;
    }();

    const auto body = answer.endless ? generatedBody (65536)
                    : answer.generatedBytes > 0 ? generatedBody (answer.generatedBytes) : answer.body;
    // -1 declares the true size and any other negative value leaves Content-Length out, so the
    // client knows the end only by the close. A value of 0 or more is declared as given, even if
    // the body has another size.
    const auto length = answer.endless ? (juce::int64) -2
                      : answer.declaredLength == -1 ? (juce::int64) body.getSize() : answer.declaredLength;

    const auto countSent = [this, &path] (juce::int64 n)
    {
        std::lock_guard<std::mutex> lock (mutex);
        sentBytes[path] += n;
    };

    // Slept in slices of 10 ms so that a long scripted delay doesn't hold up the destructor.
    for (int waited = 0; waited < answer.headerDelayMs && ! stopping; waited += 10)
        juce::Thread::sleep (10);

    juce::String header;
    header << "HTTP/1.1 " << answer.status << " Scripted\r\n"
           << "Content-Type: " << answer.contentType << "\r\n"
           << "Connection: close\r\n";
    if (length >= 0)
        header << "Content-Length: " << length << "\r\n";
    for (const auto& key : answer.headers.getAllKeys())
        header << key << ": " << answer.headers[key] << "\r\n";
    header << "\r\n";

    if (answer.endless && sendAll (*client, header.toRawUTF8(), header.getNumBytesAsUTF8()))
    {
        while (! stopping && sendAll (*client, body.getData(), body.getSize()))
            countSent ((juce::int64) body.getSize());
    }
    else if (! answer.endless && sendAll (*client, header.toRawUTF8(), header.getNumBytesAsUTF8()))
    {
        // Shortens what is sent but not the declared length: a body of 1000 bytes with sendBytes
        // 400 still announces 1000, then the connection closes after 400.
        auto toSend = answer.sendBytes >= 0 ? juce::jmin ((juce::int64) body.getSize(), answer.sendBytes)
                                            : (juce::int64) body.getSize();
        const auto chunk = answer.chunkBytes > 0 ? (juce::int64) answer.chunkBytes : toSend;
        juce::int64 position = 0;

        while (position < toSend && ! stopping)
        {
            for (int waited = 0; waited < answer.chunkDelayMs && ! stopping; waited += 10)
                juce::Thread::sleep (10);

            // With chunks of 1000 and a pause after 1500, the second round starts at 1000 and is
            // cut to 500 bytes; the third starts at exactly 1500, waits, then sends its full
            // chunk. A pause at 0 holds back the first body byte.
            auto n = juce::jmin (chunk, toSend - position);

            // The pause: the bytes before it go out first, the rest after it.
            if (answer.pauseAfterBytes >= 0 && position <= answer.pauseAfterBytes && answer.pauseAfterBytes < position + n)
            {
                if (answer.pauseAfterBytes == position)
                {
                    for (int waited = 0; waited < answer.pauseMs && ! stopping; waited += 10)
                        juce::Thread::sleep (10);
                }
                else
                {
                    n = answer.pauseAfterBytes - position;
                }
            }

            if (! sendAll (*client, static_cast<const char*> (body.getData()) + position, (size_t) n))
                break;
            position += n;
            countSent (n);
        }
    }

    client->close();
}

juce::int64 LoopbackHttpServer::bodyBytesSent (const juce::String& path) const
{
    // Counts body bytes handed to the socket, without headers, which may be more than the client
    // has read. A piece that fails partway adds nothing.
    std::lock_guard<std::mutex> lock (mutex);
    const auto found = sentBytes.find (path);
    return found != sentBytes.end() ? found->second : 0;
}
