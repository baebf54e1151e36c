// vistrel-ozi32: carries the map program's API to a 64-bit program. The map program's library
// is 32-bit and can only be loaded by a 32-bit process, so this small 32-bit program loads it
// and makes the calls for the program, which talks to it over standard input and output in
// the messages of ozi/HelperProtocol.h. The library is oziapi.dll beside this program, or the
// path given as the one argument.

#include "base/SystemCalls.h"
#include "ozi/HelperProtocol.h"
#include "ozi/OziApi.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

void send(const HelperAnswer& answer)
{
    const std::string bytes = frameMessage(encodeAnswer(answer));
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

HelperAnswer failed(const std::string& reason)
{
    return {false, {reason}};
}

std::int32_t integer(const HelperRequest& request, std::size_t index)
{
    return std::get<std::int32_t>(request.arguments[index]);
}

double real(const HelperRequest& request, std::size_t index)
{
    return std::get<double>(request.arguments[index]);
}

const std::string& text(const HelperRequest& request, std::size_t index)
{
    return std::get<std::string>(request.arguments[index]);
}

// The arguments were checked against the call's tags when the request was read.
HelperAnswer perform(OziApi& api, const HelperRequest& request)
{
    switch (request.call) {
    case HelperCall::GetApiVersion:
    case HelperCall::GetOziVersion: {
        std::string version = text(request, 0);
        int length = integer(request, 1);
        const int result = request.call == HelperCall::GetApiVersion
                               ? api.oziGetApiVersion(version, length)
                               : api.oziGetOziVersion(version, length);
        return {true, {result, version, length}};
    }
    case HelperCall::DeleteWpByName:
        return {true, {api.oziDeleteWpByName(text(request, 0))}};
    case HelperCall::CreateWP:
        return {true,
                {api.oziCreateWP(text(request, 0), integer(request, 1), real(request, 2),
                                 real(request, 3), real(request, 4), real(request, 5),
                                 integer(request, 6), integer(request, 7), integer(request, 8),
                                 integer(request, 9), integer(request, 10), integer(request, 11),
                                 text(request, 12), integer(request, 13), integer(request, 14),
                                 integer(request, 15))}};
    case HelperCall::SendMMstring:
        return {true, {api.oziSendMMstring(text(request, 0))}};
    case HelperCall::StartMMapi:
        return {true, {api.oziStartMMapi()}};
    }
    return failed("unknown call");
}

}  // namespace

int main(int argc, char** argv)
{
    useBinaryStandardStreams();
    // The library may crash; the program then sees the helper end and says so.
    endQuietlyOnCrash();
    const std::unique_ptr<OziApi> api =
        argc > 1 ? std::make_unique<OziApi>(argv[1]) : std::make_unique<OziApi>();
    if (!api->available()) {
        send(failed(api->unavailableReason()));
        return 1;
    }
    send({true, {}});

    HelperMessageReader reader;
    char buffer[65536];
    for (;;) {
        const std::size_t got = readStandardInput(buffer, sizeof buffer);
        if (got == 0)
            break;
        reader.feed(std::string_view(buffer, got));
        std::string error;
        while (std::optional<std::string> message = reader.next(error)) {
            // A request that cannot be read is answered and the next one taken: the lengths
            // keep the stream in step.
            const std::optional<HelperRequest> request = decodeRequest(*message, error);
            send(request ? perform(*api, *request) : failed(error));
            error.clear();
        }
        if (!error.empty()) {
            std::fprintf(stderr, "vistrel-ozi32: %s\n", error.c_str());
            return 2;
        }
    }
    if (reader.holdsPart()) {
        std::fprintf(stderr, "vistrel-ozi32: the input ends in the middle of a message\n");
        return 2;
    }
    return 0;
}
