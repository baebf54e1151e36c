/*
 * Turns each "U" frame from the framer into a line for the caller and counts the texts that cannot
 * be rewritten.
 */
#include "links/AgwpeStream.h"

#include "links/MonitorText.h"

void AgwpeStream::feed(std::string_view bytes,
                       const std::function<void(const std::string&)>& onLine)
{
    framer_.feed(bytes, [&](const AgwpeFrame& frame) {
        if (frame.kind != 'U')
            return;
        if (auto line = monitorTextToLine(frame.data))
            onLine(*line);
        else
            ++droppedTexts_;
    });
}
