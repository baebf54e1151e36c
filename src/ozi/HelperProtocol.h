#pragma once
// The messages between the program and vistrel-ozi32, the 32-bit helper that loads the map
// program's 32-bit library for a 64-bit program, over the helper's standard input and output.
// A message is its length (4 bytes, little-endian, at most maximumHelperMessage) and that many
// bytes: a request is the call's number and its arguments, an answer a status byte (0 for done,
// 1 for failed) and its values. Each argument or value is a tag and its bytes: 'i' and a 4-byte
// integer, 'd' and an 8-byte IEEE double, 's' and a 4-byte length with that many bytes of text,
// all little-endian. The helper greets with an answer before the first request: done, or failed
// with the reason the library cannot be used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class HelperCall : std::uint8_t {
    GetApiVersion = 1,
    GetOziVersion,
    DeleteWpByName,
    CreateWP,
    SendMMstring,
    StartMMapi,
};

constexpr std::size_t maximumHelperMessage = std::size_t{1} << 20;

using HelperValue = std::variant<std::int32_t, double, std::string>;

struct HelperRequest {
    HelperCall call{};
    std::vector<HelperValue> arguments;
};

struct HelperAnswer {
    bool done = false;
    // When done: the call's result, then for the version calls the text and its length. When
    // failed: the reason as its one text.
    std::vector<HelperValue> values;
};

// The arguments a call takes, one tag each: "siddddiiiiiisiii" for oziCreateWP.
std::string_view argumentTags(HelperCall call);

std::string encodeRequest(const HelperRequest& request);
std::string encodeAnswer(const HelperAnswer& answer);
// Nothing, and `error` set, for an unknown call, arguments that do not fit the call, or bytes
// left over.
std::optional<HelperRequest> decodeRequest(std::string_view message, std::string& error);
std::optional<HelperAnswer> decodeAnswer(std::string_view message, std::string& error);

// The message with its length before it.
std::string frameMessage(std::string_view message);

// Cuts messages from a byte stream however it arrives.
class HelperMessageReader {
public:
    void feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next whole message; nothing while it is incomplete or when `error` is set (a length
    // over the maximum: the stream cannot be resynchronised).
    std::optional<std::string> next(std::string& error);
    // Bytes of a message begun and not completed.
    bool holdsPart() const { return !buffer_.empty(); }

private:
    std::string buffer_;
};
