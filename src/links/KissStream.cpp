/*
 * Converts each frame as soon as the deframer completes it, and either hands on a line or adds one
 * to a drop count. The deframer counts the frames it gave up on itself, and dropped() joins both
 * sets of counts.
 */
#include "links/KissStream.h"

#include "links/Ax25UiFrame.h"

void KissStream::feed(std::string_view bytes, const std::function<void(const std::string&)>& onLine)
{
    deframer_.feed(bytes, [&](const KissFrame& frame) {
        if (frame.type != 0) {
            ++dropped_.notData;
            return;
        }
        Ax25Rejection rejection = Ax25Rejection::None;
        if (auto line = ax25UiFrameToLine(frame.data, &rejection)) {
            onLine(*line);
            return;
        }
        if (rejection == Ax25Rejection::Malformed)
            ++dropped_.malformed;
        else
            ++dropped_.notAprs;
    });
}

KissDropCounts KissStream::dropped() const
{
    KissDropCounts counts = dropped_;
    // Added to a copy, so repeated calls do not count them twice.
    counts.malformed += deframer_.oversizedFrames() + deframer_.badEscapes();
    return counts;
}

std::string KissStream::droppedText() const
{
    const KissDropCounts counts = dropped();
    // Over-long frames are named on their own and so taken out of the rest: 2 over-long, 1 bad
    // escape and 3 command frames read as 2 and 4.
    return "KISS frames over " + std::to_string(KissDeframer::defaultMaxFrameLength) +
           " bytes dropped: " + std::to_string(deframer_.oversizedFrames()) +
           "; other frames skipped: " +
           std::to_string(counts.notData + counts.notAprs + counts.malformed -
                          deframer_.oversizedFrames());
}
